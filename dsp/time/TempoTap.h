#pragma once
// Tap tempo: the tempo of a series of taps, from the average interval between the first and the last. A tap that
// comes too late (slower than the limit for the second tap, later than 1.05 intervals afterwards) starts a new
// series. Times are whole milliseconds of a monotonic clock.

#include <cstdint>

namespace MV::DSP {

class TempoTap {
public:
    explicit TempoTap(int tempoLimit)
        : tempoLimit(tempoLimit) {}
    virtual ~TempoTap() = default;

    void Tap() { TapAt(NowMilliseconds()); }
    void TapAt(std::uint64_t milliseconds);

    bool HasTempo() const { return tapCount >= 2; }
    // 0 until two taps have been made, or when they came at the same millisecond.
    double GetTempo() const;
    std::uint32_t GetAverageInterval() const;
    double GetTapWindow() const;
    static double GetTolerance() { return kTolerance; }
    bool IsSeriesContinuing() const { return IsSeriesContinuingAt(NowMilliseconds()); }
    bool IsSeriesContinuingAt(std::uint64_t milliseconds) const;
    int TapCount() const { return tapCount; }

    static std::uint64_t NowMilliseconds();

private:
    static constexpr double kTolerance = 1.05;

    std::uint64_t firstTap = 0;
    std::uint64_t lastTap = 0;
    int tapCount = 0;
    int tempoLimit;
};

} // namespace MV::DSP
