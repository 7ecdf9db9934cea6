#pragma once
// The performance counter and sleeps. The counter is the monotonic clock in ticks of 100 ns; reading it allocates
// nothing and never waits, so the audio thread may use it.

#include <cstdint>

namespace MV::GP {

constexpr std::uint32_t kPerformanceFrequency = 10'000'000; // ticks per second

[[nodiscard]] std::int64_t ReadPerformanceCounter() noexcept;
[[nodiscard]] constexpr std::uint32_t GetPerformanceFrequency() noexcept {
    return kPerformanceFrequency;
}

// The processor's time-stamp count, for timing short stretches often (the audio thread's load): a few cycles to
// read, where the performance counter is a call into the clock. It rises at a constant rate that only a comparison
// with the performance counter over a stretch tells; where there is no such count it is the performance counter.
[[nodiscard]] inline std::uint64_t ReadTimeStampCounter() noexcept {
#if defined(__x86_64__)
    return __builtin_ia32_rdtsc();
#else
    return static_cast<std::uint64_t>(ReadPerformanceCounter());
#endif
}

// ticks × 1000 / frequency, truncated toward zero, exact over the whole 64-bit range.
[[nodiscard]] constexpr std::int64_t TicksToMilliseconds(std::int64_t ticks) noexcept {
    const std::int64_t f = GetPerformanceFrequency();
    return ticks / f * 1000 + ticks % f * 1000 / f;
}
// (end − start) in milliseconds; negative when end is before start.
[[nodiscard]] constexpr std::int64_t CounterTicksToMilliseconds(std::int64_t start, std::int64_t end) noexcept {
    return TicksToMilliseconds(end - start);
}

// A stopwatch of two counter readings.
struct PerformanceTimer {
    std::int64_t start = 0;
    std::int64_t stop = 0;

    std::int64_t Start() noexcept { return start = ReadPerformanceCounter(); }
    std::int64_t Stop() noexcept { return stop = ReadPerformanceCounter(); }
    [[nodiscard]] std::int64_t ElapsedMilliseconds() const noexcept { return CounterTicksToMilliseconds(start, stop); }
    // The low 32 bits of stop − start: enough for about seven minutes.
    [[nodiscard]] static constexpr std::uint32_t ElapsedTicks(std::int64_t start, std::int64_t stop) noexcept {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(stop) - static_cast<std::uint64_t>(start));
    }
};

// Gives up the rest of the time slice.
void YieldThread() noexcept;
// Sleeps at least the given milliseconds (0 yields); signals do not cut it short.
void SleepMilliseconds(int milliseconds) noexcept;

} // namespace MV::GP
