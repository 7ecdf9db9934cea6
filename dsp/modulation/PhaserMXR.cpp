#include "dsp/modulation/PhaserMXR.h"

#include "dsp/modulation/ModulationCommon.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {

constexpr float kCurveKnee = 3.1929f; // volts: above it the curve is a straight line
constexpr float kMismatch = 1.2030238f;
// The highest all-pass coefficient and the lowest: stages stay stable at any rate. Neither is reached at 44.1 kHz
// and above, where the curve's highest break frequency gives about 0.75.
constexpr float kMaxCoefficient = 0.9f;
constexpr float kMinCoefficient = -0.9999f;
// The audio input low-pass keeps its corner below 0.45 of the sample rate; from 44.1 kHz up it is 16.45 kHz.
constexpr double kMaxCornerOverRate = 0.9 * std::numbers::pi;

struct OnePoleBilinear {
    float a, b;
};
OnePoleBilinear Bilinear(double omega, double rate) {
    const double w = std::min(omega, kMaxCornerOverRate * rate);
    const double k = w / std::tan(w / (2.0 * rate));
    return {static_cast<float>(w / (k + w)), static_cast<float>(-(w - k) / (k + w))};
}

} // namespace

PhaserMXR::PhaserMXR() {
    lfo.SetRange(0.033333335f, 9.756098f);
    lfo.SetNoteRange(13, 37);
    lfo.SetCurve(SyncHelper::kCustom, 2.0f);
    lfo.SetCustomCurve(&PhaserMXR::CustomRate);
}

// Period in seconds, three straight pieces: 30 s at 0, 7 s at 0.1, 1.1 s at 0.4, 0.1025 s at 1.
double PhaserMXR::CustomRate(float value, int direction) {
    if (direction == 0) {
        const double x = value;
        const double period = x < 0.1 ? 30.0 - 230.0 * x : x < 0.4 ? 8.966666 - 19.666666 * x : 1.765 - 1.6625 * x;
        return 1.0 / period;
    }
    const double period = 1.0 / value;
    if (period > 7.0 && period <= 30.0) return -0.004347826 * (period - 30.0);
    if (period > 1.1 && period <= 7.0) return -0.05084746 * (period - 8.966666);
    return -0.60150373 * (period - 1.765);
}

float PhaserMXR::BreakFrequency(float v) {
    if (v >= kCurveKnee) return 12652.6f * v - 37689.5f;
    return ((49157.8f * v - 417070.0f) * v + 1179910.0f) * v - 1112860.0f;
}

bool PhaserMXR::DoInit() {
    ramp.Reset();
    ramp.SetCurrent(kInputGainLeft, kInputGain);
    ramp.SetCurrent(kInputGainRight, kInputGain);
    ramp.SetTarget(kInputGainLeft, kInputGain);
    ramp.SetTarget(kInputGainRight, kInputGain);
    dryWet = 0.5f;
    depthTerm = 0.0846f;
    frequencyTerm = kRestVoltage;
    feedbackTerm = -0.4216965f;
    invert = false;
    rotate = 0.0f;
    stages = chainStages = 4;
    stagesPending = false;
    UpdateDepthLanes();
    ramp.JumpToTarget();
    UpdateMix();
    ramp.SetCurrent(kFeedback, feedbackTerm);
    ramp.SetTarget(kFeedback, feedbackTerm);
    ramp.SetCurrent(kFade, 1.0f);
    ramp.SetTarget(kFade, 1.0f);
    DoReset();
    return true;
}

void PhaserMXR::DoSetup() {
    lfo.SetSampleRate(sampleRate, blockSize);
    lfo.SetSync(lfo.IsSync()); // refreshes the phase step for the new rate
    ramp.Configure(sampleRate, blockSize);
    const OnePoleBilinear audio = Bilinear(kAudioCorner, sampleRate);
    const OnePoleBilinear control = Bilinear(kControlCorner, sampleRate);
    inputA = Float4(audio.a, audio.a, control.a, control.a);
    inputB = Float4(audio.b, audio.b, control.b, control.b);
    omega = kTwoPi / sampleRate;
}

void PhaserMXR::DoReset() {
    std::fill(std::begin(allPassLeft), std::end(allPassLeft), 0.0f);
    std::fill(std::begin(allPassRight), std::end(allPassRight), 0.0f);
    feedbackLeft = feedbackRight = 0.0f;
    // The control low-passes rest at the centre voltage, so the sweep starts there.
    inputState = Float4(0.0f, 0.0f, kRestVoltage, kRestVoltage);
}

void PhaserMXR::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kInputGainLeft, kInputGain);
    ramp.SetTarget(kInputGainRight, kInputGain);
    ramp.SetTarget(kFade, 1.0f);
    UpdateMix();
    if (!smooth) ramp.JumpToTarget();
}

void PhaserMXR::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kInputGainLeft, 1.0f);
    ramp.SetTarget(kInputGainRight, 1.0f);
    ramp.SetTarget(kDry, 1.0f);
    ramp.SetTarget(kWet, 0.0f);
    ramp.SetTarget(kFade, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void PhaserMXR::setParamRotate(float x) {
    rotate = x >= 0.5f ? 2.0f * x - 1.0f : 2.0f * x + 1.0f;
}

void PhaserMXR::setParamDepth(float x) {
    depthTerm = 0.1692f * x;
    UpdateDepthLanes();
}

void PhaserMXR::setParamFrequency(float x) {
    frequencyTerm = 0.3f * (x - 0.5f) + kRestVoltage;
    UpdateDepthLanes();
}

void PhaserMXR::UpdateDepthLanes() {
    ramp.Request(kDepthLeft, 2.0f * depthTerm, IsOff());
    ramp.Request(kDepthRight, 2.0f * depthTerm, IsOff());
    const float base = frequencyTerm - depthTerm;
    offset = Float4(0.0f, 0.0f, base, base);
}

void PhaserMXR::setParamColor(float x) {
    feedbackTerm = -0.95f * x;
    UpdateFeedback();
    if (IsOff()) ramp.JumpToTarget();
}

// Odd chains invert the phased signal; the feedback and the wet sign follow, so that notches stay notches.
void PhaserMXR::UpdateFeedback() {
    ramp.Request(kFeedback, OddStages() ? -feedbackTerm : feedbackTerm);
}

void PhaserMXR::setParamDryWet(float x) {
    dryWet = x;
    if (IsOn()) UpdateMix();
}

void PhaserMXR::setParamInvert(bool on) {
    invert = on;
    if (IsOn()) UpdateMix();
}

void PhaserMXR::UpdateMix() {
    ramp.Request(kDry, 1.0f - dryWet);
    ramp.Request(kWet, invert != OddStages() ? -dryWet : dryWet);
}

void PhaserMXR::setParamStages(int s) {
    s = std::clamp(s, kMinStages, kMaxStages);
    if (s == stages) return;
    stages = s;
    stagesPending = true;
    if (IsOn()) ramp.Request(kWet, 0.0f);
}

void PhaserMXR::ProcessControl() {
    ramp.Tick();
    if (!ramp.Finished()) return;
    CompleteSwitchOffIfFinished(ramp);
    if (stagesPending) {
        // The wet path is silent now: change the chain, start it from rest and fade it back in.
        stagesPending = false;
        chainStages = stages;
        std::fill(std::begin(allPassLeft), std::end(allPassLeft), 0.0f);
        std::fill(std::begin(allPassRight), std::end(allPassRight), 0.0f);
        feedbackLeft = feedbackRight = 0.0f;
        UpdateFeedback();
        if (IsOn()) UpdateMix();
    }
}

float PhaserMXR::displayLfoLamp() const {
    if (IsOff()) return 0.0f;
    return LfoLamp(lastPhase > 0.0f, static_cast<float>(lfo.GetRate()));
}

void PhaserMXR::GetStagesText(float x, std::u16string& out) {
    const int count = std::clamp(static_cast<int>(x * 7.0f), 0, 6) + kMinStages;
    out = GP::FormatInt(u"%d", count);
}

int PhaserMXR::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes0 = ramp.current[0], lanes1 = ramp.current[1];
    const Float4 steps0 = ramp.step[0], steps1 = ramp.step[1];
    const Float4 a = inputA, b = inputB, base = offset;
    Float4 state = inputState;
    const float w = omega, rot = rotate;
    const int extra = chainStages - 2;
    float fbl = feedbackLeft, fbr = feedbackRight;
    float p = lastPhase;
    LfoBlock sweep(lfo, sampleRate, frames);
    float zl[kMaxStages], zr[kMaxStages];
    std::copy(std::begin(allPassLeft), std::end(allPassLeft), zl);
    std::copy(std::begin(allPassRight), std::end(allPassRight), zr);

    for (int n = 0; n < frames; ++n) {
        lanes0 += steps0;
        lanes1 += steps1;

        // Control voltages: a triangle of f +- d' per channel, the right one rotated.
        p = sweep.Next();
        float q = p + rot;
        if (q > 1.0f) q -= 2.0f;
        const float xl = inL[n], xr = inR[n];
        const Float4 x = lanes1 * Float4(xl, xr, std::fabs(p), std::fabs(q)) + base;

        // Input section: 16.45 kHz on the audio, 3.6 Hz on the control voltages.
        const Float4 y = a * x + state;
        state = b * y + a * x;

        // The JFETs: control voltage to break frequency to all-pass coefficient.
        const float rl = std::clamp(w * BreakFrequency(y.Get<2>()) - 1.0f, kMinCoefficient, kMaxCoefficient);
        const float rr = std::clamp(w * BreakFrequency(y.Get<3>()) - 1.0f, kMinCoefficient, kMaxCoefficient);

        auto chain = [&](float input, float r, float* z, float& fb) {
            // Stage 1, then the mismatched stage 2.
            const float a1 = r * input + z[0];
            z[0] = input - r * a1;
            const float a2 = (kMismatch * r - (kMismatch - 1.0f)) * a1 + z[1];
            z[1] = (kMismatch - (kMismatch - 1.0f) * r) * a1 - r * a2;
            float e = a2 + fb;
            for (int s = 0; s < extra; ++s) {
                const float o = r * e + z[2 + s];
                z[2 + s] = e - r * o;
                e = o;
            }
            fb = lanes0.Get<kFeedback>() * e;
            return e;
        };
        const float yl = y.Get<0>(), yr = y.Get<1>();
        const float lastL = chain(yl, rl, zl, fbl);
        const float lastR = chain(yr, rr, zr, fbr);

        const float dry = lanes0.Get<kDry>(), wet = lanes0.Get<kWet>(), fade = lanes0.Get<kFade>();
        const float il = lanes1.Get<0>() * xl, ir = lanes1.Get<1>() * xr;
        outL[n] = il + fade * (dry * yl + wet * lastL - il);
        outR[n] = ir + fade * (dry * yr + wet * lastR - ir);
    }

    std::copy(zl, zl + kMaxStages, allPassLeft);
    std::copy(zr, zr + kMaxStages, allPassRight);
    ramp.current[0] = lanes0;
    ramp.current[1] = lanes1;
    inputState = state;
    feedbackLeft = fbl;
    feedbackRight = fbr;
    lastPhase = p;
    return frames;
}

} // namespace MV::DSP
