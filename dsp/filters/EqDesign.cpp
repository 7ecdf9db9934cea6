/*
 * Provides the maths the equalisers share, in two matching forms: complex analog roots for drawing
 * curves, and four-lane digital biquads for the sound. PeakingPrototype and PeakingWidth use the
 * same damping, so a change to one needs the same change in the other. ResponseNote and
 * ResponseRow map curve points to pitches and magnitudes to rows.
 */
#include "dsp/filters/EqDesign.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kAxisLowestNote = 15.4868f; // 20 Hz
constexpr float kAxisSpan = 119.589432f;    // notes from 20 Hz to 20 kHz
} // namespace

float AnalogSection::Magnitude(float hz) const {
    const AnalogRoot s(0.0f, kTwoPi * hz);
    const float num = std::abs((s - zeros[0]) * (s - zeros[1]));
    const float den = std::abs((s - poles[0]) * (s - poles[1]));
    // A pole exactly at the probed frequency, such as roots at 0 with hz = 0, yields 1 instead of
    // a division by zero.
    return den > 0.0f ? num / den : 1.0f;
}

AnalogSection PeakingPrototype(float hz, float gain, float ratio) {
    const float w1 = kTwoPi * hz / ratio;
    const float w2 = kTwoPi * hz * ratio;
    const float w0Squared = w1 * w2;
    const float l = (w2 - w1) / (2.0f * std::sqrt(gain));
    // The complex root also covers l > w0, where the poles turn real: at 1000 Hz, ratio 2 and gain
    // 0.1, l is about 2.37 w0. Gain must be positive.
    const AnalogRoot poleImag = std::sqrt(AnalogRoot(w0Squared - l * l, 0.0f));
    const AnalogRoot zeroImag = std::sqrt(AnalogRoot(w0Squared - gain * gain * l * l, 0.0f));
    const AnalogRoot j(0.0f, 1.0f);
    AnalogSection a;
    a.poles[0] = -l + j * poleImag;
    a.poles[1] = -l - j * poleImag;
    a.zeros[0] = -gain * l + j * zeroImag;
    a.zeros[1] = -gain * l - j * zeroImag;
    return a;
}

float ResponseNote(int k, int n) {
    // Samples the middle of each of the n steps: n = 1 gives note 75.28, the centre of the axis.
    return kAxisLowestNote + static_cast<float>(2 * k + 1) * kAxisSpan / static_cast<float>(2 * n);
}

int ResponseRow(float magnitude, int height) {
    if (magnitude == 0.0f) magnitude = 1e-7f;
    const float row = static_cast<float>(height) * (0.5f * std::log10(magnitude) + 0.5f);
    // The negated test also sends NaN to row 0. At height 100, magnitude 1 gives row 50 and
    // magnitude 10 is held at 99.
    if (!(row >= 0.0f)) return 0;
    return std::min(static_cast<int>(row), height - 1);
}

float LimitBandFrequency(float hz, float sampleRate) {
    if (sampleRate > 192000.0f) return std::max(hz, 50.0f);
    if (sampleRate > 96000.0f) return std::max(hz, 25.0f);
    return hz;
}

float PeakingWidth(float ratio, float gain) {
    return (ratio - 1.0f / ratio) / std::sqrt(gain);
}

Float4 PeakingStage4::Design(Float4 K, Float4 w, Float4 G) {
    const Float4 one(1.0f);
    const Float4 KK = K * K;
    const Float4 num = one + KK + G * w * K;
    const Float4 den = one + KK + w * K;
    const Float4 twoKKMinusOne = Float4(2.0f) * (KK - one);
    a1 = twoKKMinusOne / den;
    a2 = (one + KK - w * K) / den;
    // Dividing by num rather than den makes the leading coefficient 1. For G = 4, K = 0.1, w =
    // 0.75, num is 1.31 and den 1.085, so the caller must apply a gain of 1.207.
    b1 = twoKKMinusOne / num;
    b2 = (one + KK - G * w * K) / num;
    return num / den;
}

} // namespace MV::DSP
