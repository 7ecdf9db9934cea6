#pragma once
// The events that reach the audio thread: the seven kinds that the host, the editor, the controller assignments and
// the foot controllers send. Each is a small value that fits a pre-allocated stack node, so a producer on any thread
// queues one without allocating.

#include <algorithm>
#include <cstdint>
#include <variant>

namespace MV::TAV::AUDIO {

// A channel message, status below 0xF0.
struct MidiEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    // 1 .. 16.
    [[nodiscard]] int Channel() const { return (status & 0x0F) + 1; }
};

// A host automation value for one automation slot, normalised 0..1.
struct AutomationEvent {
    std::int32_t slot = 0;
    float value = 0.0f;
};

// A remote-control value for an assignment of the controller layer.
struct RemoteEvent {
    std::int32_t control = 0;
    float value = 0.0f;
};

// A switch or pedal of the first-generation foot controller, read from a tone on the audio input.
struct StompelEvent {
    std::int32_t control = 0;
    float value = 0.0f;
};

// A switch or pedal of the third-generation foot controller.
struct Stompel3Event {
    static constexpr int kTypeId = 25;
    std::int32_t control = 0;
    float value = 0.0f;

    void Set(std::int32_t controlNumber, float v) {
        control = controlNumber;
        value = std::clamp(v, 0.0f, 1.0f);
    }
};

// A key of the computer keyboard in live mode.
struct KeyboardEvent {
    std::int32_t key = 0;
    bool pressed = false;
};

// Anything else: a code and two words the receiver interprets.
struct AbstractEvent {
    std::int32_t code = 0;
    std::int64_t a = 0;
    std::int64_t b = 0;
};

using EventVariant =
    std::variant<MidiEvent, AutomationEvent, RemoteEvent, StompelEvent, Stompel3Event, KeyboardEvent, AbstractEvent>;

// What the audio class hands its events to, on the audio thread, one at a time in their order. Never waits.
class EventHandler {
public:
    virtual void HandleEvent(const EventVariant& event) = 0;

protected:
    ~EventHandler() = default;
};

} // namespace MV::TAV::AUDIO
