/*
 * Turns the LFO phase into a smoothed two-level gain and crossfades the modulated signal with the
 * plain input when the effect is switched. The edge setters store factors relative to the LFO
 * rate, and UpdateEdges turns them into coefficients, so a change of rate, tempo or sync has to
 * end there. Process carries the gain, the ramp lanes and the last phase from block to block, and
 * the lamp reads that phase.
 */
#include "dsp/modulation/TavTremolo.h"

#include "dsp/base/GainTable.h"
#include "dsp/modulation/ModulationCommon.h"

#include <algorithm>

namespace MV::DSP {

TavTremolo::TavTremolo() {
    lfo.SetRange(0.2554937f, 16.351597f);
    lfo.SetNoteRange(13, 31);
    lfo.SetCurve(SyncHelper::kPitchLinear, 2.0f);
}

bool TavTremolo::DoInit() {
    ramp.Reset();
    ramp.SetCurrent(kOnGain, 1.0f);
    ramp.SetTarget(kOnGain, 1.0f);
    ratePosition = 0.0f;
    width = 0.0f;
    stereo = false;
    // Zero factors give zero coefficients, so the gain hardly moves until setParamUp and
    // setParamDown have been called.
    upFactor = downFactor = upCoefficient = downCoefficient = 0.0f;
    lfo.SetRange(0.2554937f, 16.351597f);
    lfo.SetNoteRange(13, 31);
    lfo.SetCurve(SyncHelper::kPitchLinear, 2.0f);
    DoReset();
    return true;
}

void TavTremolo::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    lfo.SetSampleRate(sampleRate, blockSize);
    // Both values must be in place before setParamRate, because its call to UpdateEdges uses them.
    omega = kTwoPi / sampleRate;
    edgeLimit = kEdgeLimitHz * omega;
    setParamRate(ratePosition);
}

void TavTremolo::DoSwitchOn(bool smooth) {
    ramp.SetTarget(kOnGain, 1.0f);
    ramp.SetTarget(kOffGain, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void TavTremolo::DoSwitchOff(bool smooth) {
    // The two targets sum to 1, so at the end of the fade the input passes at unity gain whatever
    // the LFO does.
    ramp.SetTarget(kOnGain, 0.0f);
    ramp.SetTarget(kOffGain, 1.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void TavTremolo::OnTempo(double beatsPerMinute) {
    lfo.OnTempo(beatsPerMinute);
    UpdateEdges(); // a synced rate follows the tempo, and the edges follow the rate
}

void TavTremolo::setParamRate(float x) {
    lfo.SetNormalised(x);
    ratePosition = static_cast<float>(lfo.GetValue(SyncHelper::kPosition));
    UpdateEdges();
}

void TavTremolo::setParamTempoSync(bool on) {
    lfo.SetSync(on);
    UpdateEdges();
}

// 2^((60 - 95 x) / 12): the edge smoother's corner as a multiple of the LFO rate, 32 at 0 down to 0.13 at 1.
float TavTremolo::EdgeFactor(float x) {
    return ExpTableLookup(5.0f * (60.0f - 95.0f * x) + 1200.0f);
}

void TavTremolo::setParamUp(float x) {
    upFactor = EdgeFactor(x);
    UpdateEdges();
}

void TavTremolo::setParamDown(float x) {
    downFactor = EdgeFactor(x);
    UpdateEdges();
}

void TavTremolo::UpdateEdges() {
    const auto rate = static_cast<float>(lfo.GetValue(SyncHelper::kRate));
    // The corner is the rate times the factor, held to 150 Hz: 8 Hz with factor 32 would give 256
    // Hz and is limited.
    upCoefficient = std::min(edgeLimit, omega * rate * upFactor);
    downCoefficient = std::min(edgeLimit, omega * rate * downFactor);
}

void TavTremolo::setParamIntens(float x) {
    // Intensity 0.25 gives a low level of 0.75; intensity 0 leaves both halves at full level.
    ramp.Request(kLowLevel, 1.0f - x, IsOff());
}

float TavTremolo::displayLfoLamp() const {
    if (IsOff()) return 0.0f;
    return LfoLamp(lastPhase - width > 0.0f, static_cast<float>(lfo.GetRate()));
}

int TavTremolo::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    float g = gain, p = lastPhase;
    LfoBlock sweep(lfo, sampleRate, frames);
    const float w = width, up = upCoefficient, down = downCoefficient;
    const bool mirrored = stereo;

    for (int n = 0; n < frames; ++n) {
        lanes += steps;
        const float offGain = lanes.Get<kOffGain>(), onGain = lanes.Get<kOnGain>(), low = lanes.Get<kLowLevel>();
        // The square: the low level before the switching point, full level after it; the edges smoothed.
        p = sweep.Next();
        const bool lowHalf = p - w < 0.0f;
        // With g = 1, low = 0.2 and down = 0.01, one step gives 0.992. The tiny constant keeps a
        // gain decaying towards zero out of the denormal range.
        g += (lowHalf ? down : up) * ((lowHalf ? low : 1.0f) - g) + 1e-12f;
        const float right = g;
        // Mirrored about the middle of the two levels: the left is at low when g is 1, and at 1
        // when g is at low.
        const float left = mirrored ? low + 1.0f - g : g;
        outL[n] = (left * onGain + offGain) * inL[n];
        outR[n] = (right * onGain + offGain) * inR[n];
    }

    ramp.current[0] = lanes;
    gain = g;
    lastPhase = p;
    return frames;
}

} // namespace MV::DSP
