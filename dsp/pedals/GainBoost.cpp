/*
 * Each output is a gained, clamped copy of its input plus the dry input, weighted by four ramp
 * lanes that the gain setter and the switches aim and Process steps once per frame.
 */
#include "dsp/pedals/GainBoost.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {

bool GainBoost::DoInit() {
    ramp.Reset();
    setParamGain(0.0f);
    return true;
}

void GainBoost::setParamGain(float x) {
    gain = x;
    if (IsOn()) ApplyGain();
}

void GainBoost::ApplyGain() {
    const float g = DbGain(kMaxBoostDb * gain);
    ramp.SetTarget(kBoostLeft, g);
    ramp.SetTarget(kBoostRight, g);
    ramp.MarkPending();
}

void GainBoost::DoSwitchOn(bool smooth) {
    ApplyGain();
    ramp.SetTarget(kDryLeft, 0.0f);
    ramp.SetTarget(kDryRight, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void GainBoost::DoSwitchOff(bool smooth) {
    // Sets all four lanes at once and leaves the stored gain alone for the next switch-on.
    ramp.target[0] = Float4(0.0f, 0.0f, 1.0f, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

int GainBoost::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0];
    const Float4 steps = ramp.step[0];
    for (int n = 0; n < frames; ++n) {
        gains += steps;
        const float l = in[0][n], r = in[1][n];
        // Only the boosted part is clamped: at 30 dB, about 31.6 times, inputs above 0.316 reach
        // the limit.
        out[0][n] = std::clamp(gains.Get<kBoostLeft>() * l, -kLimit, kLimit) + gains.Get<kDryLeft>() * l;
        out[1][n] = std::clamp(gains.Get<kBoostRight>() * r, -kLimit, kLimit) + gains.Get<kDryRight>() * r;
    }
    ramp.current[0] = gains;
    return frames;
}

} // namespace MV::DSP
