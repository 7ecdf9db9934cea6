/*
 * Runs the input's mono mean through a fixed shelf, a swept band-pass and a low-pass, one lane
 * each, and fades between dry and wet. The pedal only sets ramp targets; while refresh is set,
 * Process rebuilds the two moving sections from the ramped values at every frame.
 */
#include "dsp/filters/WahQuillo.h"

#include "dsp/base/GainTable.h"
#include "dsp/filters/Bilinear.h"

#include <numbers>

namespace MV::DSP {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

bool WahQuillo::DoInit() {
    ramp.Reset();
    pedal = 0.0f;
    sections = Biquad4{};
    sections.b0 = Float4(0.0f);
    refresh = false;
    DoReset();
    return true;
}

void WahQuillo::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    const float K1 = MatchedBilinearConstant(kShelfPole, sampleRate);
    // Section 1, (s + 2529.4) / (s + 1304.7): fixed.
    const float a0 = K1 + kShelfPole;
    sections.SetLane(0, {(K1 + kShelfZero) / a0, (kShelfZero - K1) / a0, 0.0f, -(K1 - kShelfPole) / a0, 0.0f});
    K2 = MatchedBilinearConstant(kBandOmega, sampleRate);
    K3 = MatchedBilinearConstant(kLowPassZero, sampleRate);
    // The low-pass numerator 1 + s / 62555.8 after the bilinear step, which depends on the rate
    // alone.
    A = 1.0f + K3 * 1.598573e-5f;
    B = 1.0f - K3 * 1.598573e-5f;
    // The pedal keeps its position over a change of rate.
    setParamPedal(pedal);
    // K2 and K3 have changed even if the pedal has not, so the next control step must set refresh.
    ramp.MarkPending();
}

void WahQuillo::setParamPedal(float x) {
    pedal = x;
    const bool jump = IsOff();
    // The two pieces meet at 0.83, both giving about 8.897.
    const float g = x <= 0.83f ? (5.1714f * x + 0.19084f) * x + 5.1764f : 14.813285f * x - 3.3976517f;
    ramp.Request(kSweepOmega, kTwoPi * NoteHz(28.59f * x * x + 68.76f), jump);
    ramp.Request(kQ, (((16.553f * x - 26.426f) * x + 7.0731f) * x - 2.3922f) * x + 9.3394f, jump);
    // The target already contains K2, so K2 must be set before this runs.
    ramp.Request(kGainTerm, K2 * g, jump);
    ramp.Request(kCornerOmega, kTwoPi * NoteHz(227.33395f - 94.85055f * x), jump);
}

void WahQuillo::UpdateSections(Float4 v0) {
    // Section 2: g wc s / (Q (s^2 + wc^2) + wc s), the pedal's band-pass with peak gain g.
    const float wc = v0.Get<kSweepOmega>(), Q = v0.Get<kQ>(), G = v0.Get<kGainTerm>();
    const float KK = K2 * K2;
    const float a0 = Q * (KK + wc * wc) + wc * K2;
    const float b0 = wc * G / a0;
    sections.SetLane(1, {b0, 0.0f, -b0, -2.0f * Q * (KK - wc * wc) / a0, -(wc * K2 - Q * (KK + wc * wc)) / a0});
    // Section 3: wh (1 + s / 62555.8) / (s + wh), a low-pass with a zero at 9956 Hz.
    const float wh = v0.Get<kCornerOmega>();
    // Gain at DC is 1 wherever the corner lies, since A + B = 2.
    const float d = K3 + wh;
    sections.SetLane(2, {wh * A / d, wh * B / d, 0.0f, -(K3 - wh) / d, 0.0f});
}

void WahQuillo::Process(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1];
    Biquad4 s = sections;
    Float4 chain = pipeline;
    for (int n = 0; n < frames; ++n) {
        v0 += d0;
        v1 += d1;
        if (refresh) {
            // The local copy holds the running filter states; storing it first keeps them from
            // falling back to those of the block's start.
            sections = s;
            UpdateSections(v0);
            s = sections;
        }
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        // A sample moves up one lane per frame, so lane 2 lags the dry x by two frames.
        chain = s.Process(ShiftIn(chain, x));
        const float y = x + v1.Get<kFade - 4>() * (chain.Get<2>() - x);
        out[0][n] = y;
        out[1][n] = y;
    }
    if (refresh) refresh = ramp.running;
    ramp.current[0] = v0, ramp.current[1] = v1;
    sections = s;
    pipeline = chain;
}

} // namespace MV::DSP
