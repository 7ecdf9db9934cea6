/*
 * Both channels run through a one-pole high-pass and then a one-pole low-pass, and Process sums
 * that filtered signal at the boost gain with the input at the dry gain. The setters store a
 * control and pass it to the ramp while the pedal is on; switching on applies whatever was stored.
 * Gains and corners alike reach Process through the ramp, which it steps once per frame, and the
 * filter states carry over from block to block.
 */
#include "dsp/pedals/TavTrebleBooster.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

namespace MV::DSP {

bool TavTrebleBooster::DoInit() {
    ramp.Reset();
    boost = 0.0f;
    bright = 1.0f;
    omega0 = 0.0f;
    return true;
}

void TavTrebleBooster::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    // These come after omega0 because both corners are computed from it. While the pedal is off
    // they only store, and DoSwitchOn picks up the new omega0.
    setParamBoost(boost);
    setParamBright(bright);
}

void TavTrebleBooster::DoReset() {
    for (int c = 0; c < 2; ++c)
        highPassState[c] = previousHigh[c] = brightState[c] = 0.0f;
}

void TavTrebleBooster::setParamBoost(float x) {
    boost = x;
    if (IsOn()) ApplyBoost();
}

void TavTrebleBooster::setParamBright(float x) {
    bright = x;
    if (IsOn()) ApplyBright();
}

// More boost also thins the bass: 0 gives note 20 (about 26 Hz) at gain 1, 1 gives note 100 (about
// 2637 Hz) at a gain of 100.
void TavTrebleBooster::ApplyBoost() {
    const float corner = OnePoleCoefficient(omega0, NoteHz(80.0f * boost + 20.0f));
    const float gain = DbGain(kMaxBoostDb * boost);
    for (int c = 0; c < 2; ++c) {
        ramp.SetTarget(kBoostCorner + c, corner);
        ramp.SetTarget(kBoostGain + c, gain);
    }
    ramp.MarkPending();
}

void TavTrebleBooster::ApplyBright() {
    const float corner = OnePoleCoefficient(omega0, NoteHz(50.0f * bright + 80.0f));
    for (int c = 0; c < 2; ++c)
        ramp.SetTarget(kBrightCorner + c, corner);
    ramp.MarkPending();
}

void TavTrebleBooster::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kDry, 0.0f);
    ramp.SetTarget(kDry + 1, 0.0f);
    ramp.MarkPending();
    // Called directly, since the setters leave the ramp alone while the pedal is off.
    ApplyBoost();
    ApplyBright();
    if (!smooth) ramp.JumpToTarget();
}

void TavTrebleBooster::DoSwitchOff(bool smooth) {
    // The corner lanes move as well, the high-pass to 0 and the low-pass to 1; DoSwitchOn sets all
    // eight targets again.
    ramp.target[0] = Float4(1.0f, 1.0f, 0.0f, 0.0f);
    ramp.target[1] = Float4(0.0f, 0.0f, 1.0f, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

int TavTrebleBooster::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0], corners = ramp.current[1];
    const Float4 gainSteps = ramp.step[0], cornerSteps = ramp.step[1];
    float s[2] = {highPassState[0], highPassState[1]};
    float h[2] = {previousHigh[0], previousHigh[1]};
    float t[2] = {brightState[0], brightState[1]};
    for (int n = 0; n < frames; ++n) {
        gains += gainSteps;
        corners += cornerSteps;
        const float dry[2] = {gains.Get<0>(), gains.Get<1>()};
        const float boostGain[2] = {gains.Get<2>(), gains.Get<3>()};
        const float boostCorner[2] = {corners.Get<0>(), corners.Get<1>()};
        const float brightCorner[2] = {corners.Get<2>(), corners.Get<3>()};
        for (int c = 0; c < 2; ++c) {
            const float x = in[c][n];
            // The input coupling: a high-pass at the boost corner.
            const float high = x - s[c];
            s[c] += boostCorner[c] * (x - s[c]);
            // The transistor stage's roll-off at the bright corner, fed one sample late.
            t[c] += brightCorner[c] * (h[c] - t[c]);
            // Stored after the low-pass has used the old value; the other order would drop the
            // one-sample delay.
            h[c] = high;
            out[c][n] = x * dry[c] + t[c] * boostGain[c];
        }
    }
    ramp.current[0] = gains;
    ramp.current[1] = corners;
    for (int c = 0; c < 2; ++c) {
        highPassState[c] = s[c];
        previousHigh[c] = h[c];
        brightState[c] = t[c];
    }
    return frames;
}

} // namespace MV::DSP
