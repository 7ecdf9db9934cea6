#pragma once
// The host's measure of an instrument's load: the time a block took over the time it stands for, times 110 (so that
// a render taking 91 % of its block already reads full), smoothed as 0.7 of the old value plus 0.3 of the new and
// capped at 100. The instrument reads it before each block to decide whether it is overloaded.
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

    [[nodiscard]] float Percent() const { return load; }
    void BlockStarts() { start = GP::ReadPerformanceCounter(); }
    // The block of `frames` at `sampleRate` that began at the last BlockStarts has ended.
    void BlockEnded(int frames, double sampleRate) {
        if (frames <= 0 || !(sampleRate > 0.0)) return;
        const double elapsed = static_cast<double>(GP::ReadPerformanceCounter() - start) / GP::kPerformanceFrequency;
        const double blockTime = frames / sampleRate;
        load = static_cast<float>(std::min(100.0, kKeep * load + (1.0 - kKeep) * (elapsed / blockTime * kScale)));
    }

private:
    float load = 0.0f;
    std::int64_t start = 0;
};

} // namespace MV::AB
