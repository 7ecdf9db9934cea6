#include "dsp/base/TransportInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MV::DSP {

void TransportInfo::SplitBeats(double beats, std::int32_t& whole, std::int32_t& ticks) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max() - 1);
    if (!std::isfinite(beats)) beats = 0.0;
    beats = std::clamp(beats, -kLimit, kLimit);
    // Floor and round half away from zero by integer conversion, exact within the clamp: a clock's record is split
    // every block, and the library calls would cost more than the rest together.
    auto w = static_cast<std::int64_t>(beats);
    if (static_cast<double>(w) > beats) --w;
    const double x = (beats - static_cast<double>(w)) * kTicksPerBeat; // 0 .. kTicksPerBeat
    auto t = static_cast<std::int64_t>(x);
    if (x - static_cast<double>(t) >= 0.5) ++t;
    if (t >= kTicksPerBeat) {
        t -= kTicksPerBeat;
        ++w;
    }
    whole = static_cast<std::int32_t>(w);
    ticks = static_cast<std::int32_t>(t);
}

} // namespace MV::DSP
