#pragma once
// Hands an event from any thread to an object on the UI thread. A target is reachable by a small id; a poster queues
// a code for an id, and the next pump of the layer calls the target's ProcessEvent on the UI thread (with null data:
// handlers act on the code alone). A code for an id that is gone by then is dropped.
//
// Registration, removal and delivery share one recursive lock, held while the target handles the event: a target
// being destroyed on another thread waits for a delivery in progress, and a handler may register or remove targets
// itself. Handlers must not wait for a thread that is blocked in registering or removing a target.

#include "uia/events/EventTarget.h"

#include <cstdint>

namespace MV::UIA {

namespace AsyncEvents {
// Ids are 1, 2, 3, ... and are never reused in the process.
std::int32_t RegisterTarget(EventTarget* target);
void UnregisterTarget(std::int32_t id);
// UI thread: calls the target under the lock; false when the id is not registered.
bool Dispatch(std::uint32_t code, std::int32_t id);
// UI thread: delivers everything posted so far, in order; returns the count delivered or dropped.
std::size_t DeliverPosted();
// Sets up and takes down the facility (layer start-up and shut-down); posts between are queued.
bool CreateFacility();
void DestroyFacility();
} // namespace AsyncEvents

// Any thread. Never waits for a delivery. False when the facility is not set up.
bool PostAsyncEvent(std::int32_t id, std::uint32_t code);

template <class Base = EventTarget>
class AsyncEventTargetT : public Base {
public:
    AsyncEventTargetT()
        : id_(AsyncEvents::RegisterTarget(this)) {}
    AsyncEventTargetT(const AsyncEventTargetT&) = delete;
    AsyncEventTargetT& operator=(const AsyncEventTargetT&) = delete;
    ~AsyncEventTargetT() override { Unregister(); }

    // Waits for a delivery in progress and ends further ones. A class whose handler uses its own members calls it
    // first in its destructor, before those members go; the base destructor alone comes too late for them.
    void Unregister() {
        if (id_ == 0) return;
        AsyncEvents::UnregisterTarget(id_);
        id_ = 0;
    }

    [[nodiscard]] std::int32_t GetId() const { return id_; }
    bool Post(std::uint32_t code) const { return PostAsyncEvent(id_, code); }

private:
    std::int32_t id_;
};

using AsyncEventTarget = AsyncEventTargetT<EventTarget>;

} // namespace MV::UIA
