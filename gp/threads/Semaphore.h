#pragma once
// A counting semaphore for the inter-process message ports: Release adds one, a wait takes one. Its count never
// exceeds kMaxCount.

#include <cstdint>
#include <memory>

namespace MV::GP {

class Semaphore {
public:
    static constexpr std::int32_t kMaxCount = 1000000;

    Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    ~Semaphore();

    // False for a negative or too large initial count. An existing semaphore is kept.
    [[nodiscard]] bool Create(std::int32_t initialCount);
    void Close() noexcept;
    // False when there is no semaphore or the count is already at its maximum.
    bool Release() noexcept;
    bool Wait() noexcept;
    // Milliseconds; negative waits without limit, 0 polls. True when a count was taken.
    [[nodiscard]] bool WaitTimeout(int milliseconds) noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace MV::GP
