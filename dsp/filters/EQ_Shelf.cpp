/*
 * Applies a low shelf and a high shelf to a stereo signal as one second-order section. The setters
 * store corner or gain and call UpdateCoefficients, which places the analog roots, converts them
 * to digital ones and requests both the coefficients and the output gain. Process glides those
 * values sample by sample, with no redesign in the audio loop. The response curve is computed from
 * the analog roots and so shows the target at once.
 */
#include "dsp/filters/EQ_Shelf.h"

#include "dsp/base/GainTable.h"

#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
float PlusMinus20Db(float x) {
    return DbGain(40.0f * x - 20.0f);
}
} // namespace

float EQ_Shelf::Frequency1(float f) {
    // Both corners span a frequency ratio of 50, which is 12 log2(50) = 67.7263 notes; only the
    // starting note differs, 40 Hz here and 200 Hz below.
    return NoteHz(67.7263f * f + 27.4868f);
}
float EQ_Shelf::Frequency2(float f) {
    return NoteHz(67.7263f * f + 55.35f);
}
bool EQ_Shelf::DoInit() {
    coefficientsValid = true;
    volume = 1.0f;
    normalisation = 1.0f;
    frequency1 = frequency2 = 0.0f;
    gain1 = gain2 = 1.0f;
    poles[0] = poles[1] = zeros[0] = zeros[1] = AnalogRoot();
    ramp.Reset();
    ramp.SetCurrent(kFade, 1.0f);
    ramp.SetTarget(kFade, 1.0f);
    DoReset();
    return true;
}

void EQ_Shelf::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    UpdateCoefficients();
}

void EQ_Shelf::DoReset() {
    s1 = s2 = Float4(0.0f);
}

void EQ_Shelf::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void EQ_Shelf::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void EQ_Shelf::setVolume(float v) {
    volume = PlusMinus20Db(v);
    UpdateOutputGain();
}
void EQ_Shelf::setFreq_1(float f) {
    frequency1 = Frequency1(f);
    UpdateCoefficients();
}
void EQ_Shelf::setFreq_2(float f) {
    frequency2 = Frequency2(f);
    UpdateCoefficients();
}
void EQ_Shelf::setGain_1(float g) {
    gain1 = PlusMinus20Db(g);
    UpdateCoefficients();
}
void EQ_Shelf::setGain_2(float g) {
    gain2 = PlusMinus20Db(g);
    UpdateCoefficients();
}

void EQ_Shelf::UpdateCoefficients() {
    // Low shelf: gain g1 below f1; high shelf: gain g2 above f2 (roots in Hz, negative real).
    const float root1 = std::sqrt(gain1), root2 = std::sqrt(gain2);
    // With f1 = 100 and g1 = 4 the zero is at -200 and the pole at -50: gain 4 at DC, falling to 1
    // far above the corner.
    const float z1 = -frequency1 * root1, p1 = -frequency1 / root1;
    const float z2 = -frequency2 / root2, p2 = -frequency2 * root2;
    zeros[0] = kTwoPi * z1, zeros[1] = kTwoPi * z2;
    poles[0] = kTwoPi * p1, poles[1] = kTwoPi * p2;

    // Bilinear transform: an analog root r (Hz) becomes (h + r) / (h - r) with h = fs / pi.
    const float h = sampleRate / std::numbers::pi_v<float>;
    // Each analog factor (s - r) leaves a leading (h - r) after the transform. The ratio of these,
    // times gain2, restores the level that the normalised digital section lacks.
    normalisation = gain2 * (h - z2) * (h - z1) / ((h - p2) * (h - p1));
    auto digital = [h](float r) { return (h + r) / (h - r); };
    // For negative r the result lies inside the unit circle: at 44.1 kHz h is about 14037, and r =
    // -50 becomes 0.9929.
    const float p1d = digital(p1), p2d = digital(p2), z1d = digital(z1), z2d = digital(z2);
    const bool jump = IsOff();
    // Sum and product glide in straight lines. The stable region of a second-order section is a
    // triangle in these two values, so the path between two stable designs stays stable.
    ramp.Request(0, p1d + p2d, jump);
    ramp.Request(1, -p1d * p2d, jump);
    ramp.Request(2, -(z1d + z2d), jump);
    ramp.Request(3, z1d * z2d, jump);
    coefficientsValid = true;
    // The normalisation has just changed with the roots, so the output gain must be requested
    // along with them.
    UpdateOutputGain();
}

void EQ_Shelf::UpdateOutputGain() {
    const bool jump = IsOff();
    ramp.Request(kGainLeft, normalisation * volume, jump);
    ramp.Request(kGainRight, normalisation * volume, jump);
}

float EQ_Shelf::ResponseMagnitude(float hz) const {
    const AnalogSection shelves{{poles[0], poles[1]}, {zeros[0], zeros[1]}};
    // The bare root ratio tends to 1 at high frequencies and to gain1 / gain2 at DC; multiplying
    // by gain2 gives gain2 and gain1 there.
    return gain2 * volume * shelves.Magnitude(hz);
}

void EQ_Shelf::ComputeResponse(int* values, int n, int height, bool clear) {
    if (clear) coefficientsValid = false;
    for (int k = 0; k < n; ++k)
        values[k] = ResponseRow(ResponseMagnitude(NoteHz(ResponseNote(k, n))), height);
}

void EQ_Shelf::Process(const float* const* in, float* const* out, int frames) {
    Float4 coefficients = ramp.current[0], gains = ramp.current[1];
    const Float4 coefficientSteps = ramp.step[0], gainSteps = ramp.step[1];
    Float4 state1 = s1, state2 = s2;
    for (int n = 0; n < frames; ++n) {
        coefficients += coefficientSteps;
        gains += gainSteps;
        const Float4 x(in[0][n], in[1][n], 0.0f, 0.0f);
        // Direct form with the poles first: e = x + s1 carries the recursion, the zeros feed the states.
        const Float4 e = x + state1;
        // Uses the old state2, which is why state2 is replaced only on the next line.
        state1 = coefficients.Broadcast<0>() * e + coefficients.Broadcast<2>() * x + state2;
        state2 = coefficients.Broadcast<1>() * e + coefficients.Broadcast<3>() * x;
        // The fade is lane 2 of vector 1: at 0 the output is x alone, at 1 the filtered signal
        // alone.
        const Float4 y = x + gains.Broadcast<kFade - 4>() * (gains * e - x);
        out[0][n] = y.Get<0>();
        out[1][n] = y.Get<1>();
    }
    ramp.current[0] = coefficients;
    ramp.current[1] = gains;
    s1 = state1;
    s2 = state2;
}

} // namespace MV::DSP
