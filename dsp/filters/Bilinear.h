#pragma once
// The bilinear constant of the circuit models: K = w cot(w / (2 fs)) maps the analog frequency w (rad/s) onto
// itself. The half-angle is kept below 0.45 pi: a corner near or above Nyquist at a low rate would otherwise turn K
// negative and the section unstable. The wahs' corners stay below that limit from 44.1 kHz up.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {

inline constexpr float kMaxBilinearHalfAngle = 0.45f * std::numbers::pi_v<float>;

inline float MatchedBilinearConstant(float omega, float sampleRate) {
    const double half = std::min(static_cast<double>(omega) / (2.0 * sampleRate), double{kMaxBilinearHalfAngle});
    return static_cast<float>(omega / std::tan(half));
}

} // namespace MV::DSP
