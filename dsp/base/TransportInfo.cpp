#include "dsp/base/TransportInfo.h"

#include <cmath>
#include <limits>

namespace MV::DSP {

void TransportInfo::SplitBeats(double beats, std::int32_t& whole, std::int32_t& ticks) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max() - 1);
    if (!std::isfinite(beats)) beats = 0.0;
    beats = std::fmax(-kLimit, std::fmin(kLimit, beats));
    double w = std::floor(beats);
    auto t = static_cast<std::int64_t>(std::llround((beats - w) * kTicksPerBeat));
    if (t >= kTicksPerBeat) {
        t -= kTicksPerBeat;
        w += 1.0;
    }
    whole = static_cast<std::int32_t>(w);
    ticks = static_cast<std::int32_t>(t);
}

} // namespace MV::DSP
