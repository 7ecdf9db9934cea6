/*
 * Both channels are scaled by a shared gain of 1 - g, and the louder scaled channel then decides
 * how g moves for the next sample. The setters turn knobs into lane targets or one-pole
 * coefficients, with sustain, volume and threshold meeting in ApplyMix because their products
 * share lanes. Process steps the lanes per sample and carries g between calls in reduction, while
 * ProcessControl completes what the switch handlers started once their ramp has ended.
 */
#include "dsp/pedals/CompressorPedal.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

bool CompressorPedal::DoInit() {
    ramp.Reset();
    attack = release = 0.0f;
    sustainGain = volume = thresholdGain = 0.0f;
    attackCoefficient = releaseCoefficient = 0.0f;
    reduction = 0.0f;
    omega0 = 1.0f;
    attackHandedOver = true;
    return true;
}

void CompressorPedal::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    setParamAttack(attack);
    setParamRelease(release);
}

// The range runs from note 44.3756 (about 106 Hz) at 0 down to -28.3312 (about 1.6 Hz) at 1, where
// the release range begins. While the pedal is off or its switch-on ramp still runs, the
// coefficient is only stored, and ProcessControl requests it later.
void CompressorPedal::setParamAttack(float x) {
    attack = x;
    attackCoefficient = OnePoleCoefficient(omega0, NoteHz(44.3756f - 72.7068f * x));
    if (IsOn() && attackHandedOver) ramp.Request(kAttack, attackCoefficient);
}

void CompressorPedal::setParamRelease(float x) {
    release = x;
    releaseCoefficient = OnePoleCoefficient(omega0, NoteHz(-28.3312f - 91.726204f * x));
}

void CompressorPedal::setParamSustain(float x) {
    sustainGain = (7.8f * x * x + 0.44f) * 10.2f;
    ApplyMix();
}

void CompressorPedal::setParamVolume(float x) {
    volume = 0.813f * x;
    ApplyMix();
}

void CompressorPedal::setParamThreshold(float x) {
    thresholdGain = DbGain(20.0f - 40.0f * x) * 17.18162f;
    ApplyMix();
}

void CompressorPedal::ApplyMix() {
    ramp.SetTarget(kDetectorLeft, thresholdGain * sustainGain);
    ramp.SetTarget(kDetectorRight, thresholdGain * sustainGain);
    // Unless the pedal is on, the output lanes keep the unity target set by DoSwitchOff, so a knob
    // moved during the fade-out cannot pull them away.
    if (IsOn()) {
        ramp.SetTarget(kOutputLeft, volume * sustainGain);
        ramp.SetTarget(kOutputRight, volume * sustainGain);
    }
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void CompressorPedal::DoSwitchOn(bool smooth) {
    const float fastest = OnePoleCoefficient(omega0, NoteHz(kFastestAttackNote));
    ramp.SetCurrent(kAttack, fastest);
    ramp.SetTarget(kAttack, fastest);
    ramp.step[1].Set(kAttack - 4, 0.0f);
    attackHandedOver = false;
    ramp.SetTarget(kMix, 1.0f);
    ApplyMix();
    if (!smooth) ramp.JumpToTarget();
}

void CompressorPedal::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kMix, 0.0f);
    ramp.SetTarget(kOutputLeft, 1.0f);
    ramp.SetTarget(kOutputRight, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void CompressorPedal::ProcessControl() {
    // Captured before FinishSwitchOffAfterRamp works on the ramp, so that the test below knows
    // whether a ramp was under way on entry.
    const RampState before = ramp.state;
    FinishSwitchOffAfterRamp(ramp);
    if (!attackHandedOver && ramp.Finished() && (before == RampState::Running || before == RampState::Requested)) {
        ramp.Request(kAttack, attackCoefficient);
        attackHandedOver = true;
    }
}

int CompressorPedal::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0], control = ramp.current[1];
    const Float4 gainSteps = ramp.step[0], controlSteps = ramp.step[1];
    const float releaseC = releaseCoefficient;
    float g = reduction;
    for (int n = 0; n < frames; ++n) {
        gains += gainSteps;
        control += controlSteps;
        const float l = in[0][n], r = in[1][n];
        // The gain cell comes before the detector: the detector hears the compressed signal.
        const Float4 k(1.0f - g);
        const Float4 scaled = gains * Float4(l, r, l, r) * k;
        const float level = std::max(std::fabs(scaled.Get<kDetectorLeft>()), std::fabs(scaled.Get<kDetectorRight>()));
        // A level of 4.426 gives an excess of 0.5 and e2 of 0.25, so a level held there draws g
        // towards 0.25 and the gain towards 0.75. The clamp at 1 keeps g from going past full
        // reduction.
        const float excess = std::clamp(level - kThreshold, 0.0f, 1.0f);
        const float e2 = excess * excess;
        const float c = e2 > g ? control.Get<kAttack - 4>() : releaseC;
        // The tiny constant keeps g out of the denormal range as it decays in silence.
        g += (e2 - g) * c + 1e-12f;
        const float mix = control.Get<kMix - 4>();
        out[0][n] = l + (scaled.Get<kOutputLeft>() - l) * mix;
        out[1][n] = r + (scaled.Get<kOutputRight>() - r) * mix;
    }
    ramp.current[0] = gains;
    ramp.current[1] = control;
    reduction = g;
    return frames;
}

} // namespace MV::DSP
