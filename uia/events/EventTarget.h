#pragma once
// Everything that reacts to input or window notifications receives it as an event: a 32-bit code and a pointer to a
// record whose layout the code fixes (Events.h). The record belongs to the sender and lives for the call only.

#include <cstdint>

namespace MV::UIA {

class EventTarget {
public:
    EventTarget() = default;
    EventTarget(const EventTarget&) = default;
    EventTarget& operator=(const EventTarget&) = default;
    virtual ~EventTarget() = default;

    // The entry point senders call; classes override it to pre-route an event before their own HandleEvent.
    virtual bool ProcessEvent(std::uint32_t code, void* data) { return HandleEvent(code, data); }
    // Where a class reacts. True when the event was consumed.
    virtual bool HandleEvent(std::uint32_t code, void* data) {
        (void)code;
        (void)data;
        return false;
    }
};

} // namespace MV::UIA
