/*
 * Both channels are driven into a soft saturator, and one peak level taken from their sum sets a
 * common gain, so the stereo image does not shift. Process turns that level into an overshoot in
 * decibels, smooths it, and uses it twice: for the gain reduction and for the ceiling of the
 * output saturator. Most controls reach it through the ramp, while knee, dynamic and release are
 * read once per block. After a switch-on the attack lane is held at a fixed fast value until
 * ProcessControl sees the ramp finish.
 */
#include "dsp/pedals/TubeCompressor.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

bool TubeCompressor::DoInit() {
    ramp.Reset();
    releaseFactor = 0.0f;
    // The knee and the saturator ceiling divide; they start at the values of their controls at 0 rather than at 0.
    knee = 0.5f;
    dynamicFactor = 1.0f;
    attackCoefficient = 0.0f;
    attack = release = 0.0f;
    inverseRate = 1.0f;
    omega0 = 1.0f;
    attackHandedOver = true;
    return true;
}

void TubeCompressor::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    inverseRate = 1.0f / sampleRate;
    omega0 = kTwoPiApprox / sampleRate;
    // Both setters derive per-sample coefficients from the two rates above, so those must be set
    // first.
    setAttack(attack);
    setRelease(release);
}

void TubeCompressor::DoReset() {
    peak = overshoot = lastStep = reductionDb = 0.0f;
}

void TubeCompressor::setDrive(float x) {
    Request(kDrive, DbGain(120.0f * x - 60.0f));
}
void TubeCompressor::setInputGain(float x) {
    Request(kInputGain, DbGain(96.0f * x - 48.0f));
}
void TubeCompressor::setThreshold(float x) {
    Request(kThresholdDb, 60.0f * x - 60.0f);
}
void TubeCompressor::setRatio(float x) {
    // At 0.5, 10 dB of overshoot gives 5 dB of reduction, a 2:1 slope; at 1 the whole overshoot is
    // taken off.
    Request(kRatio, -x);
}
void TubeCompressor::setOutputGain(float x) {
    Request(kOutputGainDb, 96.0f * x - 48.0f);
}
void TubeCompressor::setKnee(float x) {
    // Runs from 0.5 to 30 and stays above 0 for x in 0..1, which Process needs for its reciprocal.
    knee = (59.0f * x + 1.0f) * 0.5f;
}
void TubeCompressor::setDynamic(float x) {
    dynamicFactor = DbGain(-6.0f * x);
}

void TubeCompressor::setAttack(float x) {
    attack = x;
    const float c = omega0 * NoteHz(60.0f - 120.0f * x);
    attackCoefficient = c > kMaxAttackCoefficient ? kMaxAttackCoefficient : c;
    // A coefficient of 0 would freeze the smoothed overshoot, and with it the last reduction.
    if (attackCoefficient == 0.0f) overshoot = 0.0f;
    // During the switch-on hold the value is just stored; ProcessControl delivers it later.
    if (IsOn() && attackHandedOver) Request(kAttack, attackCoefficient);
}

void TubeCompressor::setRelease(float x) {
    release = x;
    // The fall rate per second is 1000 at x = 0 and 1 at x = 0.5. At 48 kHz, x = 0 gives a factor
    // of 1 - 1000/48000, about 0.979.
    const float c = DbGain(60.0f - 120.0f * x) * inverseRate;
    releaseFactor = c > 1.0f ? 0.0f : 1.0f - c;
}

float TubeCompressor::GetGain() const {
    return IsOff() ? 1.0f : DbGain(reductionDb);
}

void TubeCompressor::DoSwitchOn(bool smooth) {
    const float fastest = std::min(kMaxAttackCoefficient, omega0 * NoteHz(kFastestAttackNote));
    ramp.SetCurrent(kAttack, fastest);
    ramp.SetTarget(kAttack, fastest);
    // Clears any step left from an earlier glide, so the lane stands still while the mix ramps.
    ramp.step[1].Set(kAttack - 4, 0.0f);
    attackHandedOver = false;
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TubeCompressor::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TubeCompressor::ProcessControl() {
    // Read before the call below, which may change the state; the handover needs a ramp that was
    // under way and has now finished.
    const RampState before = ramp.state;
    FinishSwitchOffAfterRamp(ramp);
    if (!attackHandedOver && ramp.Finished() && (before == RampState::Running || before == RampState::Requested)) {
        ramp.Request(kAttack, attackCoefficient);
        attackHandedOver = true;
    }
}

int TubeCompressor::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0], control = ramp.current[1];
    const Float4 gainSteps = ramp.step[0], controlSteps = ramp.step[1];
    const float r = releaseFactor, k = knee, inverseKnee = 1.0f / knee, dynamic = dynamicFactor;
    float p = peak, g = overshoot, step = lastStep, reduction = reductionDb;
    for (int n = 0; n < frames; ++n) {
        gains += gainSteps;
        control += controlSteps;
        const Float4 dry(in[0][n], in[1][n], 0.0f, 0.0f);
        const float inputGain = gains.Get<kInputGain>(), drive = gains.Get<kDrive>();
        const float thresholdDb = gains.Get<kThresholdDb>();

        // The input valve stage, both channels in the lower lanes.
        const Float4 sat = Float4(inputGain) * Saturate(Float4(drive) * dry);

        // Peak detector on the sum, falling by r per sample.
        p = (p + 1e-12f) * r;
        const float sum = std::fabs(sat.Get<0>() + sat.Get<1>());
        p = std::max(p, sum);
        const float levelDb = p > 0.0f ? kDbPerOctave * std::log2(p) : kSilenceDb;

        // Soft knee: 0 below threshold - 2k, x^2 / 8k inside, the plain overshoot above threshold + 2k.
        const float x = std::clamp(levelDb - thresholdDb + 2.0f * k, 0.0f, kMaxOvershootDb);
        // With k = 10 and a level 5 dB over the threshold, x = 25, y = 2.5, Saturate(y) = 1.719
        // and o = 7.8 dB; at 30 dB over, y = 5 saturates to 2 and o = 30.
        const float y = x * inverseKnee;
        const float o = (y - Saturate(y)) * k;

        step = o - g;
        g += step * control.Get<kAttack - 4>() + 1e-12f;
        reduction = g * control.Get<kRatio - 4>();
        const float makeup = DbGain(gains.Get<kOutputGainDb>() + reduction);

        // The output stage saturates at a ceiling that follows the threshold and the detected overshoot.
        const float d = dynamic * DbGain(thresholdDb + g);
        // Dividing by d and multiplying it back makes the ceiling scale with d: quiet signals keep
        // unity slope, and the magnitude stops at 2d before makeup.
        const Float4 wet = Saturate(sat * Float4(1.0f / d)) * Float4(d * makeup);
        const Float4 result = dry + (wet - dry) * Float4(control.Get<kMix - 4>());
        out[0][n] = result.Get<0>();
        out[1][n] = result.Get<1>();
    }
    ramp.current[0] = gains;
    ramp.current[1] = control;
    peak = p;
    overshoot = g;
    lastStep = step;
    reductionDb = reduction;
    return frames;
}

} // namespace MV::DSP
