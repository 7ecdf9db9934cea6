#pragma once
// The small sections every effect is built from. Coefficients of one-pole sections are (2 pi / fs) * f, limited to
// 1; a lane whose coefficient is 0 passes its input through.

#include "dsp/base/Float4.h"

#include <algorithm>

namespace MV::DSP {

// 6.283 / fs: the coefficient scale of the effects' one-pole and state-variable sections.
inline constexpr float kTwoPiApprox = 6.283f;
inline float OnePoleCoefficient(float omega0, float hz, float ceiling = 1.0f) {
    return std::min(ceiling, omega0 * hz);
}

// Four one-pole sections in the lanes of one vector.
struct OnePole4 {
    Float4 state;

    Float4 LowPass(Float4 x, Float4 a) {
        state += a * (x - state);
        return state;
    }
    // The high-pass output is taken before the state moves.
    Float4 HighPass(Float4 x, Float4 a) {
        const Float4 y = x - state;
        state += a * (x - state);
        return y;
    }
    void Reset() { state = Float4(0.0f); }
};

// One mono one-pole section.
struct OnePole {
    float state = 0.0f;

    float LowPass(float x, float a) {
        state += a * (x - state);
        return state;
    }
    float HighPass(float x, float a) {
        const float y = x - state;
        state += a * (x - state);
        return y;
    }
    void Reset() { state = 0.0f; }
};

} // namespace MV::DSP
