#pragma once
// The auto-reset event that wakes worker threads: one Set releases one waiter (or the next wait), after which the
// event is non-signalled again. Unnamed; starts non-signalled.

#include <memory>

namespace MV::GP {

class SyncEvent {
public:
    SyncEvent();
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;
    ~SyncEvent();

    // True when the event exists afterwards.
    [[nodiscard]] bool Create();
    // False when there was no event. Wakes nobody: close only when no thread waits.
    bool Close() noexcept;
    [[nodiscard]] bool IsCreated() const noexcept { return state_ != nullptr; }

    // False when there is no event.
    bool Set() noexcept;
    // Waits without time limit; false when there is no event.
    bool Wait() noexcept;
    // Milliseconds; negative waits without limit, 0 polls. True when signalled, false on time-out or no event.
    [[nodiscard]] bool WaitTimeout(int milliseconds) noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace MV::GP
