/*
 * Applies a ramped volume, then a gain that drops at once on peaks and climbs back by a constant
 * factor per sample. Limit runs the sample loop and re-arms the hold; ProcessControl counts that
 * hold down and then hands the loop its release factor. Gain, hold counter and active release
 * factor are shared between the two and carry over from block to block. When everything rests at
 * unity and the input stays within the knee, Process merely copies.
 */
#include "dsp/dynamics/TavLimiter.h"

#include "dsp/base/GainTable.h"
#include "dsp/base/Peak.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {
constexpr float kKneeRatio = 0.7f;
// The release multiplies the gain, so a gain of 0 could never climb back. An infinite peak, for
// one, would make the quotient in Limit 0.
constexpr float kGainFloor = 1e-6f;
} // namespace

bool TavLimiter::DoInit() {
    holdLength = -1;
    releaseFactor = 1.0f;
    blocksPerSecond = 1.0f;
    release = volume = limit = hold = 0.5f;
    limitGain = 0.5f;
    knee = 0.35f;
    ramp.Reset();
    DoReset();
    return true;
}

void TavLimiter::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    blocksPerSecond = sampleRate / static_cast<float>(blockSize);
    // Both setters derive from the sample rate and blocksPerSecond, so they run again here, after
    // those are known.
    setParamHold(hold);
    setParamRelease(release);
}

void TavLimiter::DoReset() {
    holdCounter = 0;
    gain = 1.0f;
    activeReleaseFactor = 1.0f;
}

void TavLimiter::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kFade, 1.0f);
    ramp.SetTarget(kVolumeLeft, DbGain(40.0f * volume - 20.0f));
    ramp.SetTarget(kVolumeRight, DbGain(40.0f * volume - 20.0f));
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void TavLimiter::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kVolumeLeft, 1.0f);
    ramp.SetTarget(kVolumeRight, 1.0f);
    ramp.SetTarget(kFade, 0.0f);
    ramp.MarkPending();
    // Ending the hold lets the next ProcessControl load the release, so the gain can recover
    // during the fade.
    holdCounter = 0;
    if (!smooth) ramp.JumpToTarget();
}

void TavLimiter::setParamLimit(float x) {
    limit = x;
    limitGain = DbGain(80.0f * x - 40.0f);
    knee = kKneeRatio * limitGain;
}

void TavLimiter::setParamRelease(float r) {
    release = r;
    // A factor of 1 + k / sampleRate grows the gain by about e^k per second: r = 0.5 gives k = 1,
    // about 8.7 dB/s.
    releaseFactor = 1.0f + DbGain(20.0f - 40.0f * r) / sampleRate;
    // During a hold the active factor must stay 1, or the gain would start rising early;
    // ProcessControl loads the new value when the hold ends.
    if (holdCounter < 0) activeReleaseFactor = releaseFactor;
}

void TavLimiter::setParamHold(float x) {
    hold = x;
    // The hold is counted in blocks and is at least one: 750 blocks per second at x = 0 give 75.
    holdLength = std::max(1, static_cast<int>(blocksPerSecond * DbGain(49.542423f * x - 20.0f) + 0.5f));
    holdCounter = holdLength;
}

void TavLimiter::setParamVolume(float x) {
    volume = x;
    if (!IsOn()) return;
    ramp.Request(kVolumeLeft, DbGain(40.0f * x - 20.0f));
    ramp.Request(kVolumeRight, DbGain(40.0f * x - 20.0f));
}

float TavLimiter::displayLimitingLamp() const {
    return !IsOff() && gain < 1.0f ? 1.0f : 0.0f;
}

void TavLimiter::ProcessControl() {
    ramp.Tick();
    // Tested before the countdown: a counter of 1 falls to 0 in this call, and the release factor
    // is loaded in the next.
    if (holdCounter == 0) activeReleaseFactor = releaseFactor;
    // Counts on below 0 while releasing; stops there so that it can never wrap.
    if (holdCounter > -1) --holdCounter;
    CompleteSwitchOffIfFinished(ramp);
}

void TavLimiter::Process(const float* const* in, float* const* out, int frames) {
    // A peak equal to the knee also passes, matching the strict comparison in Limit, which would
    // leave a gain of 1 at 1.
    if (Settled() && !(std::max(PeakOf(in[0], frames), PeakOf(in[1], frames)) > knee)) {
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::copy_n(in[c], frames, out[c]);
        return;
    }
    Limit(in, out, frames);
}

void TavLimiter::Process(const float* const* in, float* const* out, int frames, float inputPeak) {
    if (LeavesUnchanged(inputPeak)) {
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::copy_n(in[c], frames, out[c]);
        return;
    }
    Limit(in, out, frames);
}

void TavLimiter::Limit(const float* const* in, float* const* out, int frames) {
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    float g = gain, factor = activeReleaseFactor;
    int counter = holdCounter;
    const float ceiling = limitGain, threshold = knee;
    for (int n = 0; n < frames; ++n) {
        lanes += steps;
        const Float4 x(in[0][n], in[1][n], 0.0f, 0.0f);
        const Float4 v = x * lanes;
        const float peak = std::max(std::fabs(g * v.Get<0>()), std::fabs(g * v.Get<1>()));
        // The knee lies at 0.7 of the limit. With limit 1 and g = 1, a peak of 0.8 keeps the gain
        // but restarts the hold, while a peak of 2 also sets g to 0.5.
        if (peak > threshold) {
            // Above the limit the gain drops at once so that this sample's peak sits on it; the release waits for
            // the hold.
            if (peak > ceiling) g = std::max(g * ceiling / peak, kGainFloor);
            counter = holdLength;
            factor = 1.0f;
        } else {
            // Clamping lands the gain on exactly 1, which Settled tests by equality.
            g = std::min(1.0f, g * factor);
        }
        // Fade 0 gives the dry input and fade 1 the limited signal.
        const Float4 y = x + lanes.Broadcast<kFade>() * (Float4(g) * v - x);
        out[0][n] = y.Get<0>();
        out[1][n] = y.Get<1>();
    }
    ramp.current[0] = lanes;
    gain = g;
    activeReleaseFactor = factor;
    holdCounter = counter;
}

} // namespace MV::DSP
