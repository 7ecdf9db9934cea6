/*
 * Turns four stored parameters into one decibel gain and multiplies both channels by it. The
 * setters pass through UpdateGain, which requests the new target on two ramp lanes that Process
 * then steps along; switching off heads for unity instead.
 */
#include "dsp/dynamics/SmoothVolume.h"

#include "dsp/base/GainTable.h"

namespace MV::DSP {

bool SmoothVolume::DoInit() {
    ramp.Reset();
    pedal = 1.0f;
    volumeDb = 0.0f;
    minimumDb = -80.0f;
    bend = 0.0f;
    return true;
}

void SmoothVolume::DoSwitchOn(bool smooth) {
    UpdateGain();
    if (!smooth) ramp.JumpToTarget();
}

void SmoothVolume::DoSwitchOff(bool smooth) {
    ramp.Request(0, 1.0f);
    ramp.Request(1, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void SmoothVolume::setParamPedal(float x) {
    pedal = x;
    UpdateGain();
}
void SmoothVolume::setParamVolume(float x) {
    volumeDb = 40.0f * x - 20.0f;
    UpdateGain();
}
void SmoothVolume::setParamMin(float x) {
    minimumDb = 80.0f * x - 80.0f;
    UpdateGain();
}
void SmoothVolume::setParamMid(float x) {
    bend = x - 0.5f;
    UpdateGain();
}

// The parabola is 0 at both ends of the travel and 1 at x = 0.5, so bend leaves heel and toe
// alone: with volume 0 dB, minimum -80 dB and bend 0.25, half travel gives u = 0.75, hence -20 dB.
float SmoothVolume::GainDb(float x) const {
    const float u = x + bend * (1.0f - 4.0f * (x - 0.5f) * (x - 0.5f));
    return volumeDb + minimumDb * (1.0f - u);
}

void SmoothVolume::UpdateGain() {
    // While not on, the setters only store their values; DoSwitchOn calls this again to pick them
    // up.
    if (!IsOn()) return;
    const float g = DbGain(GainDb(pedal));
    ramp.Request(0, g);
    ramp.Request(1, g);
}

void SmoothVolume::Process(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0];
    const Float4 steps = ramp.step[0];
    for (int n = 0; n < frames; ++n) {
        gains += steps;
        out[0][n] = gains.Get<0>() * in[0][n];
        out[1][n] = gains.Get<1>() * in[1][n];
    }
    ramp.current[0] = gains;
}

} // namespace MV::DSP
