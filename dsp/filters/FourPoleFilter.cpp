#include "dsp/filters/FourPoleFilter.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {
constexpr float kMaxOmega = kTwoPiApprox * 10000.0f / 44100.0f;
}

bool FourPoleFilter::DoInit() {
    ramp.Reset();
    q1 = q2 = Float4(-2.0f);
    cutoff = 0.5f;
    resonance = 0.725f;
    UpdateFilter();
    crossFadeLBH = crossFade24 = 0.5f;
    ramp.Request(kDryLeft, 0.0f, true);
    ramp.Request(kDryRight, 0.0f, true);
    UpdateMix();
    DoReset();
    return true;
}

void FourPoleFilter::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    UpdateFilter();
}

void FourPoleFilter::DoReset() {
    sa = sb = sc = sd = Float4(0.0f);
}

void FourPoleFilter::DoSwitchOn(bool smooth) {
    ramp.Request(kDryLeft, 0.0f);
    ramp.Request(kDryRight, 0.0f);
    UpdateMix();
    UpdateFilter();
    if (!smooth) ramp.JumpToTarget();
}

void FourPoleFilter::DoSwitchOff(bool smooth) {
    for (int lane : {kLP12, kLP24, kBP12, kBP24, kHP12, kHP24})
        ramp.Request(lane, 0.0f);
    ramp.Request(kDryLeft, 1.0f);
    ramp.Request(kDryRight, 1.0f);
    if (!smooth) {
        ramp.current[0] = ramp.target[0];
        ramp.current[2] = ramp.target[2];
        ramp.current[1] = Float4(0.0f);
    }
}

void FourPoleFilter::setParamCutOff(float x) {
    cutoff = x;
    UpdateFilter();
}

void FourPoleFilter::setParamResonance(float x) {
    if (x < 0.3f)
        resonance = 2.0f * x;
    else if (x < 0.75f)
        resonance = 0.625f * x + 0.4125f;
    else
        resonance = 0.3f * x + 0.64f;
    UpdateFilter();
}

void FourPoleFilter::setParamCrossFadeLBH(float x) {
    crossFadeLBH = x;
    UpdateMix();
}

void FourPoleFilter::setParamCrossFade24(float x) {
    crossFade24 = x;
    UpdateMix();
}

void FourPoleFilter::UpdateFilter() {
    const float fc = NoteHz(91.7263f * cutoff + 31.35f);
    // Below 44.1 kHz the top of the range would leave the span where the resonance correction holds (it turns
    // the feedback negative and the filter unstable): the corner stops where 10 kHz sits at 44.1 kHz.
    const float w = std::min(fc * omega0, kMaxOmega);
    // The resonance is corrected for the cutoff so that the peak keeps its height across the range.
    feedback =
        resonance *
        (1.0f +
         w * w * (0.01839338149708f + w * (-0.11267675854269f + w * (0.14204804810454f - 0.05904548667827f * w))));
    const float k = feedback;
    const float g = std::sqrt(2.0f * (1.0f - std::cos(w)));
    // Above these limits the sections would leave the stable range for this resonance.
    const float limit1 = 0.293f * k * (k + 1.3075f) + 0.7352f;
    const float limit2 = 0.2344f * k * (0.8f * k + 1.3075f) + 0.7352f;
    const bool jump = IsOff();
    ramp.Request(kG1, std::min(g, limit1), jump);
    if (ramp.Current(kG1) < limit1) {
        q1.Set(0, 2.0f * k - 2.0f);
        q1.Set(1, 2.0f * k - 2.0f);
    }
    ramp.Request(kG2, std::min(g, limit2), jump);
    if (ramp.Current(kG2) < limit2) {
        q1.Set(2, 1.6f * k - 2.0f);
        q1.Set(3, 1.6f * k - 2.0f);
        q2 = Float4(1.6f * k - 2.0f);
    }
}

void FourPoleFilter::SetDamping() {
    const float k = feedback;
    q1 = Float4(2.0f * k - 2.0f, 2.0f * k - 2.0f, 1.6f * k - 2.0f, 1.6f * k - 2.0f);
}

void FourPoleFilter::UpdateMix() {
    // Crossfades made while off take effect at the next switch-on.
    if (!IsOn()) return;
    const float a = crossFadeLBH, b = 2.0f * a, c = crossFade24;
    float lp12 = 0.0f, lp24 = 0.0f, bp12, bp24, hp12 = 0.0f, hp24 = 0.0f;
    if (a < 0.5f) {
        lp12 = 0.316f * (1.0f - b) * (1.0f - c);
        lp24 = 0.316f * (1.0f - b) * c;
        bp12 = -0.632f * a * (1.0f - c);
        bp24 = -0.632f * a * c;
    } else {
        bp12 = -0.316f * (2.0f - b) * (1.0f - c);
        bp24 = -0.316f * (2.0f - b) * c;
        hp12 = 0.316f * (b - 1.0f) * (1.0f - c);
        hp24 = 0.316f * (b - 1.0f) * c;
    }
    ramp.Request(kLP12, lp12);
    ramp.Request(kLP24, lp24);
    ramp.Request(kBP12, bp12);
    ramp.Request(kBP24, bp24);
    ramp.Request(kHP12, hp12);
    ramp.Request(kHP24, hp24);
}

void FourPoleFilter::ProcessControl() {
    ramp.Tick();
    if (ramp.Finished()) SetDamping();
    CompleteSwitchOffIfFinished(ramp);
}

void FourPoleFilter::Process(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1], v2 = ramp.current[2];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1], d2 = ramp.step[2];
    Float4 a = sa, b = sb, c = sc, d = sd;
    const Float4 damping1 = q1, damping2 = q2;
    const Float4 damping2High = HighHalves(damping2, damping2);
    const Float4 antiDenormal(1e-7f, 1e-7f, 0.0f, 0.0f);
    for (int n = 0; n < frames; ++n) {
        v0 += d0, v1 += d1, v2 += d2;
        const Float4 u1 = PairBroadcast<kG1>(v0, v0.Broadcast<kG2>());
        const Float4 u2 = v0.Broadcast<kG2>();
        const Float4 x(in[0][n], in[1][n], 0.0f, 0.0f);

        // Resonance feedback from the second pair's low-pass, clamped and softly saturated.
        const Float4 y = Clamp(HighHalves(b, Float4(0.0f)), Float4(-4.0f), Float4(4.0f));
        Float4 h = damping1 * a - b + (Float4(0.13335f) - Float4(0.01666875f) * Abs(y)) * y + Float4(kInputGain) * x;
        // The second pair takes the first pair's high-pass, scaled by its damping.
        h -= LowHalves(Float4(0.0f), h) * damping2High;
        a += u1 * h;
        b += u1 * a + antiDenormal;
        // The 24 dB pair: lanes 0, 1 follow the first low-pass, lanes 2, 3 the first band-pass.
        c += u2 * (damping2 * (c - LowHalves(b, a)) - d);
        d += u2 * c;

        const Float4 dry = v2 * x;
        const Float4 mix = dry + b * v0.Broadcast<kLP12>() + a * v1.Broadcast<kBP12 - 4>() +
                           h * v1.Broadcast<kHP12 - 4>() + d * v0.Broadcast<kLP24>() +
                           HighHalves(c, c) * v1.Broadcast<kBP24 - 4>() + HighHalves(h, h) * v1.Broadcast<kHP24 - 4>();
        out[0][n] = mix.Get<0>();
        out[1][n] = mix.Get<1>();
    }
    ramp.current[0] = v0, ramp.current[1] = v1, ramp.current[2] = v2;
    sa = a, sb = b, sc = c, sd = d;
}

} // namespace MV::DSP
