/*
 * Turns parameters and the sample rate into the loop gains, delays and filter coefficients that
 * the header's per-frame step consumes. Setters keep the raw value and aim a ramp at the result;
 * high damping alone has no ramp and acts at once. As the coefficients depend on the rate, DoSetup
 * sizes the rings first and then replays the stored damping, bass, time and length values.
 */
#include "dsp/reverbs/SpringReverb.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

// Per spring: loop-length ratio, resonance note, resonator damping, first all-pass (ms). Springs 2 and 3 are the
// right channel's near-twins of 0 and 1, with the same all-passes (the tank reads them in pairs).
struct SpringConfig {
    float lengthRatio;
    float note;
    float damping;
    float firstAllPassMs;
};
constexpr SpringConfig kSpringTable[SpringTank::kSprings] = {
    {1.0f, 120.0f, 0.9f, 1.15f},
    {1.29f, 116.0f, 0.9f, 1.5f},
    {1.01f, 120.0f, 0.9f, 1.15f},
    {1.28f, 116.0f, 0.9f, 1.5f},
};

} // namespace

bool SpringTank::DoInit() {
    ramp.Reset();
    timeValue = 40.0f;
    springLength = 1.0f;
    amount = 0.0f;
    inputMute = false;
    state = State{};
    DoReset();
    setParamHighDamping(0.0f);
    setParamLowDamping(0.0f);
    setParamBass(0.0f);
    if (IsOn()) ramp.Request(kInputGain, 1.0f);
    return true;
}

void SpringTank::DoRelease() {
    lineA.Release();
    lineB.Release();
    for (auto& a : allPass)
        a.Release();
}

void SpringTank::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    // The longest loop is 1.29 * 110 = 141.9 ms, and half of it, 70.95 ms, just fits the 71 ms
    // line. The longest all-pass is 1.5 ms * 1.135^7, about 3.64 ms, against a limit of 3.65 ms. A
    // larger ratio or length range needs larger limits, or the clamps may cut delays short.
    const std::size_t lineLength = PowerOfTwoAbove(kLongestLineSeconds * sampleRate);
    const std::size_t allPassLength = PowerOfTwoAbove(kLongestAllPassSeconds * sampleRate);
    lineA.Allocate(lineLength);
    lineB.Allocate(lineLength);
    for (auto& a : allPass)
        a.Allocate(allPassLength);
    lineMask = lineA.Mask();
    allPassMask = allPass[0].Mask();

    const float samplesPerMs = sampleRate * 0.001f;
    alignas(16) float frequency[kSprings], damping[kSprings];
    for (int k = 0; k < kSprings; ++k) {
        const SpringConfig& c = kSpringTable[k];
        frequency[k] = std::max(0.0f, 2.0f * NoteHz(c.note) / sampleRate);
        damping[k] = 2.0f - 2.0f * c.damping;
        float ms = c.firstAllPassMs;
        for (int i = 0; i < kAllPasses; ++i, ms *= kAllPassRatio) {
            const float samples = ms * samplesPerMs;
            const int whole = std::min(allPassMask, static_cast<int>(samples));
            allPassDelay[i][k] = whole;
            allPassFraction[i].Set(k, samples - std::floor(samples));
        }
    }
    resonatorFrequency = Float4::Load(frequency);
    resonatorDamping = Float4::Load(damping);

    // omega0 and lineMask must be up to date by now: the setters scale their corners with the one,
    // and UpdateLoops clamps delays to the other.
    setParamHighDamping(highDampingValue);
    setParamLowDamping(lowDampingValue);
    setParamBass(bassValue);
    UpdateLoops();
    // Values for another rate are not glided to: the tank starts afresh at the new one.
    ramp.JumpToTarget();
}

void SpringTank::DoReset() {
    lineA.Clear();
    lineB.Clear();
    for (auto& a : allPass)
        a.Clear();
    state = State{};
}

// Takes both gains from the stored values, because their setters leave the targets alone while the
// tank is not on.
void SpringTank::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kInputGain, inputMute ? 0.0f : 1.0f);
    ramp.SetTarget(kLevel, amount * amount);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

// At level 0 the stereo frame step returns its dry input, while the closed input gain keeps new
// signal out of the springs.
void SpringTank::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kInputGain, 0.0f);
    ramp.SetTarget(kLevel, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void SpringTank::ApplyRamp() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

// Loop gains for a decay of 60 dB in R = 10^(T/20) ms, and the two line delays of half a loop each.
void SpringTank::UpdateLoops() {
    // With T = 40, R is 100 ms and perMs is 0.01, so a 1 ms loop loses 0.6 dB per pass, a gain of
    // about 0.933.
    const float perMs = DbGain(-timeValue);
    const float samplesPerMs = sampleRate * 0.001f;
    for (int k = 0; k < kSprings; ++k) {
        const float loopMs = kSpringTable[k].lengthRatio * springLength;
        ramp.SetTarget(kFeedbackRamp * 4 + k, DbGain(-60.0f * loopMs * perMs));
        // The clamp keeps the read index in Run, which subtracts the delay from the write position
        // plus the ring size, from going negative.
        ramp.SetTarget(kDelayRamp * 4 + k, std::min(0.5f * loopMs * samplesPerMs, static_cast<float>(lineMask)));
    }
    ApplyRamp();
}

void SpringTank::setParamReverbTime(float x) {
    timeValue = 40.0f + 60.0f * x;
    UpdateLoops();
}

void SpringTank::setParamSpringLength(float x) {
    springLength = 1.0f + 109.0f * x;
    UpdateLoops();
}

void SpringTank::setParamReverb(float x) {
    amount = x;
    // Returning here keeps a parameter change from undoing the zero target that DoSwitchOff has
    // set.
    if (!IsOn()) return;
    ramp.SetTarget(kLevel, x * x);
    ApplyRamp();
}

void SpringTank::setParamInputMute(bool on) {
    inputMute = on;
    if (!IsOn()) return;
    ramp.SetTarget(kInputGain, on ? 0.0f : 1.0f);
    ApplyRamp();
}

void SpringTank::setParamHighDamping(float x) {
    highDampingValue = x;
    highDamping = OnePoleCoefficient(omega0, NoteHz(140.0f - 40.0f * x), 0.99f);
}

void SpringTank::setParamLowDamping(float x) {
    lowDampingValue = x;
    ramp.SetTarget(kLowDamping, OnePoleCoefficient(omega0, NoteHz(80.0f * x), 0.99f));
    ApplyRamp();
}

// The scale is inverted: x = 1 puts the input high-pass at note 20 and lets the most bass in, x =
// 0 at note 130.
void SpringTank::setParamBass(float x) {
    bassValue = x;
    ramp.SetTarget(kBass, OnePoleCoefficient(omega0, NoteHz(20.0f + 110.0f * (1.0f - x)), 0.99f));
    ApplyRamp();
}

namespace TAV_SPRINGREVERB_STEREO {

int SpringReverb::Process(const float* const* in, float* const* out, int frames) {
    State s = state;
    const float* inLeft = in[0];
    const float* inRight = in[1];
    float* outLeft = out[0];
    float* outRight = out[1];
    for (int n = 0; n < frames; ++n) {
        float l, r;
        Frame(s, inLeft[n], inRight[n], l, r);
        outLeft[n] = l;
        outRight[n] = r;
    }
    state = s;
    return frames;
}

} // namespace TAV_SPRINGREVERB_STEREO

} // namespace MV::DSP
