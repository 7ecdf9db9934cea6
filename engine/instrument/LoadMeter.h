#pragma once
// The host's measure of an instrument's load: the render time of a stretch of blocks over the host time the stretch
// stands for, times 110 (so that a render taking 91 % of its time already reads full), smoothed as 0.7 of the old
// value plus 0.3 of the new and capped at 100. A reading stands for kWindowSeconds of host time at least: a host
// that calls with a frame or two at a time has a cost per call that a single call's time would blow up into an
// overload, though the stretch renders faster than real time. The instrument reads it before each block to decide
// whether it is overloaded.
//
// Blocks are timed with the processor's time-stamp count, which costs a fraction of a clock call; the count becomes
// seconds once a stretch, at the rate it rose against the performance counter since the stretch before, so the clock
// is read once a stretch rather than twice a block.
//
// Threads: the audio thread only.

#include "gp/threads/Timing.h"

#include <algorithm>
#include <cstdint>

namespace MV::AB {

class LoadMeter {
public:
    static constexpr double kScale = 110.0;
    static constexpr double kKeep = 0.7;
    static constexpr double kWindowSeconds = 0.02;

    [[nodiscard]] float Percent() const { return load; }
    void BlockStarts() {
        start = GP::ReadTimeStampCounter();
        if (calibratedWall == 0) {
            calibratedWall = GP::ReadPerformanceCounter();
            calibratedStamp = start;
        }
    }
    // The block of `frames` at `sampleRate` that began at the last BlockStarts has ended.
    void BlockEnded(int frames, double sampleRate) {
        const std::uint64_t end = GP::ReadTimeStampCounter();
        if (frames <= 0 || !(sampleRate > 0.0)) return;
        // A thread moved to a core whose count lags gives a block no time rather than an overload.
        if (end > start) stampsBusy += end - start;
        framesTimed += frames;
        if (static_cast<double>(framesTimed) < kWindowSeconds * sampleRate) return;
        const std::int64_t wall = GP::ReadPerformanceCounter();
        if (wall > calibratedWall && end > calibratedStamp)
            secondsPerStamp = static_cast<double>(wall - calibratedWall) / GP::kPerformanceFrequency /
                              static_cast<double>(end - calibratedStamp);
        calibratedWall = wall;
        calibratedStamp = end;
        if (secondsPerStamp > 0.0) Add(static_cast<double>(stampsBusy) * secondsPerStamp, framesTimed, sampleRate);
        stampsBusy = 0;
        framesTimed = 0;
    }
    // A stretch of `frames` at `sampleRate` that took `renderSeconds` to render.
    void Add(double renderSeconds, int frames, double sampleRate) {
        if (frames <= 0 || !(sampleRate > 0.0)) return;
        busy += renderSeconds;
        span += frames / sampleRate;
        if (span < kWindowSeconds) return;
        load = static_cast<float>(std::min(100.0, kKeep * load + (1.0 - kKeep) * (busy / span * kScale)));
        busy = span = 0.0;
    }

private:
    float load = 0.0f;
    double busy = 0.0; // seconds rendered in the current window
    double span = 0.0; // seconds of host time it stands for
    // The timed blocks of the stretch not yet read: their time-stamp counts and their frames.
    std::uint64_t start = 0;
    std::uint64_t stampsBusy = 0;
    int framesTimed = 0;
    // The last pairing of the two counts, and the rate between them it gave.
    std::int64_t calibratedWall = 0;
    std::uint64_t calibratedStamp = 0;
    double secondsPerStamp = 0.0;
};

} // namespace MV::AB
