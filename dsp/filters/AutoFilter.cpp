/*
 * Filters stereo audio with a cutoff steered by the level of that same audio. The setters and
 * DoSetup reduce the parameters to coefficients, and the mix levels travel through ramps. Process
 * computes the audio filter and the envelope control side by side in the same vectors: lanes 0 and
 * 1 carry left and right, lanes 2 and 3 the detector and control. The control therefore acts with
 * a short delay, the detector reading the previous frame's input and the filter the previous
 * frame's control.
 */
#include "dsp/filters/AutoFilter.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

bool AutoFilter::DoInit() {
    ramp.Reset();
    damping = 1.0f;
    wet = mode = range = attack = release = 0.0f;
    direction = 0.0f;
    sensGain = bias = rangeFactor = mapSlope = mapOffset = frequencyLimit = 0.0f;
    DoReset();
    return true;
}

void AutoFilter::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    // Set before the setters below, since the attack and range coefficients are computed from
    // omega0.
    omega0 = kTwoPiApprox / sampleRate;
    inputCoefficient = OnePoleCoefficient(omega0, NoteHz(11.0f));     // 15.43 Hz
    detectorCoefficient = OnePoleCoefficient(omega0, NoteHz(119.0f)); // 7902 Hz
    setParamAttack(attack);
    setParamRelease(release);
    setParamRange(range);
    if (!IsOff()) ramp.Request(kInputHighPass, inputCoefficient);
}

void AutoFilter::DoReset() {
    // Everything that carries signal: the filter states too, so that a reset leaves no ringing of old audio.
    input = inputLowPass = band = low = Float4(0.0f);
}

void AutoFilter::DoSwitchOn(bool smooth) {
    ramp.Request(kInputHighPass, inputCoefficient);
    UpdateMix();
    if (!smooth) ramp.JumpToTarget();
}

void AutoFilter::DoSwitchOff(bool smooth) {
    ramp.Request(kInputHighPass, 0.0f);
    ramp.Request(kDry, 1.0f);
    ramp.Request(kLowPass, 0.0f);
    ramp.Request(kBandPass, 0.0f);
    ramp.Request(kHighPass, 0.0f);
    if (!smooth) {
        ramp.current[0] = Float4(1.0f, 0.0f, 0.0f, 0.0f);
        ramp.JumpToTarget();
    }
}

void AutoFilter::setParamSens(float x) {
    sensGain = DbGain(21.1f * x + 17.5f);
}

void AutoFilter::setParamBias(float x) {
    bias = 5.0f * x;
}

void AutoFilter::setParamAttack(float x) {
    attack = x;
    // The span of 48 semitones divides the corner frequency by 16: about 31.8 Hz (a 5 ms time
    // constant) at 0, about 2 Hz (80 ms) at 1.
    attackCoefficient = OnePoleCoefficient(omega0, NoteHz(23.532f - 48.0f * x));
}

void AutoFilter::setParamRelease(float x) {
    release = x;
    // The decay rate runs from 20 per second at 0 to about 1.25 at 1, time constants of 50 ms and
    // 0.8 s. Above 1 the coefficient would carry the envelope past zero in one step.
    releaseCoefficient = std::min(1.0f, DbGain(26.0206f - 24.082397f * x) / sampleRate);
}

void AutoFilter::setParamRange(float x) {
    range = x;
    // The square root is undone when the control is squared. For low cutoffs the coefficient is
    // about omega0 times the frequency, so at x = 0.25 (0 dB), sweeping up, the envelope limits
    // 1.53 and 5.4 give roughly 59 Hz and 1335 Hz.
    rangeFactor = std::sqrt(omega0 * DbGain(12.0f * x - 3.0f) * 55.6f);
    UpdateMapping();
}

void AutoFilter::setParamUpDown(bool up) {
    direction = up ? 1.0f : 0.0f;
    UpdateMapping();
}

void AutoFilter::UpdateMapping() {
    // The cutoff coefficient is the square of the smoothed control: (E - 0.5)^2 up, (7.2 - E)^2 down.
    if (direction > 0.0f) {
        mapSlope = rangeFactor;
        mapOffset = -0.5f * rangeFactor;
    } else {
        mapSlope = -rangeFactor;
        mapOffset = 7.2f * rangeFactor;
    }
}

void AutoFilter::setParamPeak(float x) {
    // From x = 0 to 1 the damping falls from about 1.0 to 0.18, and the coefficient limit rises
    // from about 1.0 to 1.33.
    const float c = 1.0f - DbGain(-6.0f - 15.0f * x);
    damping = 2.0f - 2.0f * c;
    // The highest coefficient at which the filter stays stable for this resonance.
    frequencyLimit = (c + 1.3075f) * c * 0.293f + 0.7352f;
}

void AutoFilter::setParamWet(float x) {
    wet = x;
    UpdateMix();
}

void AutoFilter::setParamMode(float x) {
    mode = x;
    UpdateMix();
}

void AutoFilter::UpdateMix() {
    if (!IsOn()) return;
    // Mode crossfades low-pass to band-pass up to 0.5, then band-pass to high-pass: with wet 1 and
    // mode 0.25, low and band each get about 0.71 and high gets 0.
    const float a = 1.4191f * wet, b = 2.0f * mode;
    ramp.Request(kDry, 1.0f - wet);
    if (b <= 1.0f) {
        ramp.Request(kLowPass, (1.0f - b) * a);
        ramp.Request(kBandPass, b * a);
        ramp.Request(kHighPass, 0.0f);
    } else {
        ramp.Request(kLowPass, 0.0f);
        ramp.Request(kBandPass, (2.0f - b) * a);
        ramp.Request(kHighPass, (b - 1.0f) * a);
    }
}

float AutoFilter::CutoffCoefficient() const {
    const float u = band.Get<3>();
    return std::min(u * u, frequencyLimit);
}

void AutoFilter::Process(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1];
    Float4 x = input, s1 = inputLowPass, s2 = band, s3 = low;
    const float sens = sensGain, offset = bias, slope = mapSlope, base = mapOffset, limit = frequencyLimit;
    const float q = damping;
    // Damping 1 in lanes 2 and 3 turns the filter equations there into plain one-pole smoothers;
    // audioLanes keeps their low state at 0, which that depends on.
    const Float4 dampings(q, q, 1.0f, 1.0f);
    const Float4 audioLanes(1.0f, 1.0f, 0.0f, 0.0f);
    for (int n = 0; n < frames; ++n) {
        v0 += d0;
        v1 += d1;
        // Lanes 0, 1: the input; lanes 2, 3: last frame's high-passed input, for the detector.
        x = LowHalves(Float4(in[0][n], in[1][n], 0.0f, 0.0f), x);
        const float inputHp = v1.Get<kInputHighPass - 4>();
        // The high-passed input is what remains after subtracting the slow low-pass; it is also
        // the dry signal in the mix.
        const Float4 e = x - s1;
        s1 += Float4(inputHp, inputHp, detectorCoefficient, detectorCoefficient) * e;

        // Peak detector on the detector low-pass, clamped and held.
        const float peak = std::max(std::fabs(s1.Get<2>()), std::fabs(s1.Get<3>()));
        const float g = std::clamp(sens * peak + offset, kEnvelopeMin, kEnvelopeMax);
        // A louder peak takes over at once; otherwise the decaying envelope stands. The attack
        // setting acts later, on the control.
        const float envelope = std::max(g, s2.Get<2>());
        const float control = slope * envelope + base;
        const float u = s2.Get<3>();
        const float k = std::min(u * u, limit);
        // Keeps the high-passed input in the low lanes, from where the next frame moves it to the
        // detector lanes.
        x = LowHalves(e, e);

        // Lanes 0, 1: the state-variable filter; lane 2: the envelope's release; lane 3: the control's attack.
        s2 = Float4(s2.Get<0>(), s2.Get<1>(), envelope, u);
        const Float4 y(e.Get<0>(), e.Get<1>(), 0.0f, control);
        // In lane 2 this is minus the envelope, so the next line decays it: 4 with a release
        // coefficient of 0.001 becomes 3.996. In lane 3 it is the distance from the smoothed
        // control to its target.
        const Float4 high = y - s3 - dampings * s2;
        s2 += Float4(k, k, releaseCoefficient, attackCoefficient) * high;
        // Integrates the band value just updated, not the previous one; the filter's stability
        // depends on this order.
        s3 += Float4(k) * audioLanes * s2;

        const Float4 mix = v0.Broadcast<kDry>() * e + v0.Broadcast<kLowPass>() * s3 + v0.Broadcast<kBandPass>() * s2 +
                           v0.Broadcast<kHighPass>() * high;
        out[0][n] = mix.Get<0>();
        out[1][n] = mix.Get<1>();
    }
    ramp.current[0] = v0, ramp.current[1] = v1;
    input = x, inputLowPass = s1, band = s2, low = s3;
}

} // namespace MV::DSP
