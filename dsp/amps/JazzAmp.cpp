/*
 * Knob setters turn each value into gains and pass through one routine that sets the ramp targets
 * and the bass filter coefficient, while the sample loop reads only those derived values. A mono
 * sum goes through the tone filters, the output bank and a crossfade with the input, and then
 * through the ensemble if it is on. Filter coefficients depend on the sample rate, so setup
 * rebuilds them and applies the stored cabinet again.
 */
#include "dsp/amps/JazzAmp.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {
namespace {

constexpr float kInputHighPassHz = 116.54f;   // note 46
constexpr float kOutputLowPassHz = 4308.67f;  // note 108.5
constexpr float kTrebleHighPassHz = 2637.02f; // note 100
constexpr float kMidHighPassHz = 1975.53f;    // note 95
constexpr float kBrightHighPassHz = 2349.32f; // note 98
constexpr float kBassCornerScale = 185.0f;    // Hz, divided by the treble cut times the bass value
constexpr float kToneGain = 4.4668f;
constexpr float kBassShare = 0.335f;
constexpr float kMidDirect = 3.3113f;

} // namespace

JazzAmp::JazzAmp() {
    ramp.Reset();
}

bool JazzAmp::DoInit() {
    ramp.Reset();
    if (!ensemble.Initialize()) return false;
    ensemble.setParamVolume(0.5f);
    ensemble.setParamMix(0.5f);
    ensemble.setParamStereo(0.5f);
    ensemble.setParamBass(0.5f);
    ensemble.setParamMid(0.5f);
    ensemble.setParamTreble(0.7f);
    ensemble.setParamDelay(0.5f);
    ensemble.setParamTempoSync(false);
    ensembleSelected = false;
    setParamVolume(0.5f);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamBright(false);
    ensemble.setParamVibratoRate(0.5f);
    setParamDepth(0.5f);
    ensemble.SwitchOff(true);
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void JazzAmp::DoRelease() {
    ensemble.Release();
}

void JazzAmp::DoSetup() {
    ensemble.Prepare(sampleRate, blockSize);
    ramp.Configure(sampleRate, blockSize, 0.02f, 1);
    omega = kTwoPiApprox / sampleRate;
    firstPoles =
        Float4(OnePoleCoefficient(omega, kInputHighPassHz), OnePoleCoefficient(omega, kOutputLowPassHz), 0.0f, 0.0f);
    // Lane 2 is only a placeholder: UpdateToneNetwork fills in the bass coefficient and reads
    // omega, so it has to run after both assignments.
    secondPoles = Float4(OnePoleCoefficient(omega, kTrebleHighPassHz), OnePoleCoefficient(omega, kMidHighPassHz), 0.0f,
                         OnePoleCoefficient(omega, kBrightHighPassHz));
    UpdateToneNetwork();
    ApplySettings(cabinet.type, cabinet.Record()); // the bank's roots are mapped at the rate
}

void JazzAmp::DoReset() {
    ensemble.Reset();
    state = State{};
    bank.ResetState();
}

// The ensemble restarts only if the switch had selected it; setParamVibChorSwitch may have stored
// that choice while everything was off.
void JazzAmp::DoSwitchOn(bool smooth) {
    if (ensembleSelected) ensemble.SwitchOn(smooth);
    SwitchMix(ramp, kMix, true, smooth);
}

void JazzAmp::DoSwitchOff(bool smooth) {
    SwitchMix(ramp, kMix, false, smooth);
    ensemble.SwitchOff(smooth);
}

void JazzAmp::setParamVolume(float x) {
    if (x <= 0.0f) {
        volumeGain = brightGain = 0.0f;
    } else {
        const float b = 1.0f - x;
        const float b2 = b * b, b4 = b2 * b2;
        volumeGain = 8.1283f * x * (x + 0.4861f * b);
        brightGain = 2.21f * b * (1.0f - b4 * b4) / volumeGain;
    }
    UpdateToneNetwork();
}

void JazzAmp::setParamBass(float x) {
    bass = x * (x + 1.8318f * (1.0f - x));
    UpdateToneNetwork();
}

void JazzAmp::setParamMid(float x) {
    mid = 0.0653f * x;
    UpdateToneNetwork();
}

// trebleCut enters both the bass gain and the bass corner, so this knob moves the bass path too.
void JazzAmp::setParamTreble(float x) {
    treble = 0.912f * x;
    trebleCut = DbGain(-3.0f * x);
    UpdateToneNetwork();
}

void JazzAmp::setParamBright(bool on) {
    bright = on ? 1.0f : 0.0f;
    UpdateToneNetwork();
}

void JazzAmp::setParamRate(float x) {
    ensemble.setParamVibratoRate(x);
}

void JazzAmp::setParamDepth(float x) {
    ensemble.setParamVibratoDepth(x);
    ensemble.setParamChorusIntens(0.462f * x);
}

// With both the amplifier and the ensemble off, a selection is only remembered and DoSwitchOn acts
// on it later.
void JazzAmp::setParamVibChorSwitch(int position) {
    if (position == kVibrato) ensemble.setParamMode(true);
    if (position == kChorus) ensemble.setParamMode(false);
    ensembleSelected = position != kEnsembleOff;
    if (!ensembleSelected) {
        ensemble.SwitchOff(true);
    } else if (!IsOff() || !ensemble.IsOff()) {
        ensemble.SwitchOn(true);
    }
}

void JazzAmp::UpdateToneNetwork() {
    const float g = volumeGain * kToneGain;
    ramp.Request(kTrebleGain, treble * g);
    ramp.Request(kMidGain, mid * g);
    ramp.Request(kBassGain, trebleCut * bass * g * kBassShare);
    ramp.Request(kBrightGain, brightGain * bright);
    const float product = trebleCut * bass;
    // A smaller product raises the corner. At 48 kHz a product of 0.6 gives about 308 Hz, a
    // coefficient near 0.040. The limit of 1 makes the filter follow its input exactly and also
    // covers a zero product, which would otherwise divide by zero.
    bassCorner = product > 0.0f ? std::min(1.0f, omega * kBassCornerScale / product) : 1.0f;
    secondPoles.Set(2, bassCorner);
    // With nothing running there is no sound to glide, so the gains take their targets at once.
    if (IsOff() && ensemble.IsOff()) ramp.JumpToTarget();
}

void JazzAmp::ApplySettings(int type, const CabinetResponseRecord* record) {
    // Stored before use, since DoSetup applies the same setting again when the rate is set.
    cabinet.Store(type, record);
    bank.Apply(cabinet.type, cabinet.Record(), sampleRate, 1.0f, {});
}

void JazzAmp::ProcessControl() {
    if (!ensemble.IsOff()) {
        ensemble.ProcessControl();
        if (ensemble.IsOff()) ensemble.Reset();
    }
    FinishSwitchOffAfterRamp(ramp);
}

// Without fused multiply-adds on the wide unit: with them its feedback carries their rounding to -80.5 dB of its peak
// through its cabinet at 96 kHz; without them it gives the baseline's samples.
void JazzAmp::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void JazzAmp::Run(const float* const* in, float* const* out, int frames) {
    // The loop works on local copies, so state, bank and the ramp's current values must be written
    // back after it. The ensemble is advanced in place.
    State s = state;
    OutputBank b = bank;
    ParamRampGroup2 r = ramp;
    const Float4 c1 = firstPoles, c2 = secondPoles;
    const bool withEnsemble = !ensemble.IsOff();

    for (int n = 0; n < frames; ++n) {
        r.Advance();
        const float x = 0.5f * (in[0][n] + in[1][n]);
        s.x.Set(0, x);

        // Input high-pass and the low-pass of the tone network's output.
        const Float4 d = s.x - s.low;
        // Lane 1 filters the tone sum of the previous sample, a one-sample delay that lets both
        // filters share one vector step.
        s.low += c1 * d;
        // The high-pass is the input minus the low-pass value from before the update; the output
        // low-pass is read after it.
        const float h = d.Get<0>(), l1 = s.low.Get<1>();

        // Treble, middle, bass and bright paths.
        const Float4 gains = r.current[0];
        const Float4 p = gains * Float4(h, h, h, l1);
        const Float4 e = p - s.tone;
        s.tone += c2 * e;
        // Bass takes the low-passed value, treble and middle the high-passed remainder. Middle
        // also passes directly, so its factor rises from 3.3113 at low frequencies towards 4.3113
        // well above its corner.
        s.x.Set(1, kMidDirect * p.Get<1>() + s.tone.Get<2>() + e.Get<1>() + e.Get<0>());

        const float a = kOutputScale * b.Process(l1 + e.Get<3>());
        // The mix is lane 4, hence the first lane of the second vector.
        float left = SwitchCrossfade(x, a, r.current[1].First());
        float right = left;
        if (withEnsemble) ensemble.ProcessFrame(left, right);
        out[0][n] = left;
        out[1][n] = right;
    }

    state = s;
    bank = b;
    for (int v = 0; v < 2; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
