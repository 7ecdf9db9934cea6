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

// Four two-integrator state-variable sections: high = x - low - d*band; band += k*high; low += k*band.
// k is the (2 pi / fs) * f coefficient, d the damping (1/Q).
struct StateVariable4 {
    Float4 band;
    Float4 low;

    // Returns the high-pass output; band and low are read from the members afterwards.
    Float4 Step(Float4 x, Float4 k, Float4 d) {
        const Float4 high = x - low - d * band;
        band += k * high;
        low += k * band;
        return high;
    }
    // As Step, with the low feedback only in the lanes where `lowFeedback` is 1; where it is 0 the low state stays
    // 0 and the band output is a resonant low-pass of x (with d = 1, a one-pole low-pass at k).
    Float4 Step(Float4 x, Float4 k, Float4 d, Float4 lowFeedback) {
        const Float4 high = x - low - d * band;
        band += k * high;
        low += k * band * lowFeedback;
        return high;
    }
    void Reset() { band = low = Float4(0.0f); }
};

// Normalised second-order coefficients: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct BiquadCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// The bilinear transform without pre-warping of (p2 s^2 + p1 s + p0) / (q2 s^2 + q1 s + q0), with T = 2 fs (or the
// constant a filter calls for): s = T (1 - z^-1) / (1 + z^-1).
BiquadCoefficients BilinearBiquad(double p2, double p1, double p0, double q2, double q1, double q0, double T);

// Four biquad sections in the lanes of one vector, transposed direct form II:
// y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
struct Biquad4 {
    Float4 b0{1.0f}, b1, b2, a1, a2;
    Float4 s1, s2;

    void SetLane(int lane, const BiquadCoefficients& c) {
        b0.Set(lane, c.b0);
        b1.Set(lane, c.b1);
        b2.Set(lane, c.b2);
        a1.Set(lane, c.a1);
        a2.Set(lane, c.a2);
    }
    void SetAll(const BiquadCoefficients& c) { b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2; }
    Float4 Process(Float4 x) {
        const Float4 y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
    void Reset() { s1 = s2 = Float4(0.0f); }
};

} // namespace MV::DSP
