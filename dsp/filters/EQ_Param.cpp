/*
 * Filters a stereo signal through two peaking bands, band 2 first and band 1 one sample later, in
 * one four-lane stage. Each band setter stores its value and calls DesignBand, which requests the
 * ramp targets and refreshes the prototype behind the response curve. ProcessControl starts the
 * glide and sets `recompute`; while that flag is up, Process steps the ramp and calls Recompute
 * for each sample.
 */
#include "dsp/filters/EQ_Param.h"

#include "dsp/base/GainTable.h"

#include <cmath>
#include <numbers>

namespace MV::DSP {

float EQ_Param::Frequency(float f) {
    // Equal steps of f are equal musical intervals: f = 0.5 is note 75.28, about 632 Hz, the
    // geometric middle of 20 Hz and 20 kHz.
    return NoteHz(119.5894f * f + 15.4868f);
}

bool EQ_Param::DoInit() {
    coefficientsValid = 1;
    // A default band has gain 1 and ratio 1, so w is 0 and numerator equals denominator: it is
    // flat until set.
    bands[0] = bands[1] = Band{};
    ramp.Reset();
    ramp.SetCurrent(kFade, 1.0f);
    ramp.SetTarget(kFade, 1.0f);
    recompute = false;
    setVolume(0.0f);
    DoReset();
    return true;
}

void EQ_Param::DoSetup() {
    // The ramp is configured before the designs request targets on it; both bands are redone
    // because K depends on the sample rate.
    ramp.Configure(sampleRate, blockSize);
    DesignBand(0);
    DesignBand(1);
}

void EQ_Param::DoReset() {
    pipeline = Float4(0.0f);
    stage.Reset();
}

void EQ_Param::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void EQ_Param::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void EQ_Param::setVolume(float v) {
    const float volume = DbGain(40.0f * v - 20.0f);
    ramp.Request(kVolumeLeft, volume, IsOff());
    ramp.Request(kVolumeRight, volume, IsOff());
}

void EQ_Param::SetFrequency(int band, float f) {
    bands[band].hz = Frequency(f);
    DesignBand(band);
}
void EQ_Param::SetGain(int band, float g) {
    bands[band].gain = DbGain(40.0f * g - 20.0f);
    DesignBand(band);
}
void EQ_Param::SetBandwidth(int band, float b) {
    // The decibel table serves here as an exponential map: b = 0.5 gives 3.05 dB, a ratio of about
    // 1.42. The 0.1 offset keeps the ratio above 1, and so the width above zero.
    bands[band].ratio = DbGain(5.9f * b + 0.1f);
    DesignBand(band);
}

void EQ_Param::DesignBand(int band) {
    Band& b = bands[band];
    const float hz = LimitBandFrequency(b.hz, sampleRate);
    const bool jump = IsOff();
    ramp.Request(kK1 + band, std::numbers::pi_v<float> * hz / sampleRate, jump);
    ramp.Request(kW1 + band, PeakingWidth(b.ratio, b.gain), jump);
    ramp.Request(kG1 + band, b.gain, jump);
    b.prototype = PeakingPrototype(hz, b.gain, b.ratio);
    // Raised by each design and lowered by ComputeResponse with `clear`, so a caller can poll
    // whether a band has been redesigned since.
    coefficientsValid = 1;
}

float EQ_Param::ResponseMagnitude(float hz) const {
    return ramp.Target(kVolumeLeft) * bands[0].prototype.Magnitude(hz) * bands[1].prototype.Magnitude(hz);
}

void EQ_Param::ComputeResponse(int* values, int n, int height, bool clear) {
    if (clear) coefficientsValid = 0;
    for (int k = 0; k < n; ++k)
        values[k] = ResponseRow(ResponseMagnitude(NoteHz(ResponseNote(k, n))), height);
}

void EQ_Param::ProcessControl() {
    const bool started = ramp.pending;
    ramp.Tick();
    if (started) recompute = true;
    CompleteSwitchOffIfFinished(ramp);
}

void EQ_Param::Recompute(Float4 vector0, Float4 vector1) {
    // [K1, K1, K2, K2] and so on: band 1 in the lanes of the older sample, band 2 in those of the new input.
    const Float4 K = PairBroadcast<0>(vector0, vector0.Broadcast<1>());
    const Float4 w = PairBroadcast<2>(vector0, vector0.Broadcast<3>());
    const Float4 G = PairBroadcast<2>(vector1, vector1.Broadcast<3>());
    const Float4 sectionGain = stage.Design(K, w, G);
    // Only lanes 0 and 1 are meaningful, where vector1 holds the volumes; its upper lanes hold G
    // and never reach the output.
    overallGain = sectionGain * HighHalves(sectionGain, sectionGain) * vector1;
}

void EQ_Param::Process(const float* const* in, float* const* out, int frames) {
    PeakingStage4 s = stage;
    Float4 e = pipeline;
    Float4 v0 = ramp.current[0], v1 = ramp.current[1], v2 = ramp.current[2];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1], d2 = ramp.step[2];
    for (int n = 0; n < frames; ++n) {
        if (recompute) {
            v0 += d0, v1 += d1, v2 += d2;
            stage = s;
            Recompute(v0, v1);
            // Just the coefficients are copied; the states s1 and s2 in `s` carry the signal
            // history across the redesign.
            s.b1 = stage.b1, s.b2 = stage.b2, s.a1 = stage.a1, s.a2 = stage.a2;
        }
        const Float4 x(in[0][n], in[1][n], 0.0f, 0.0f);
        // The new input enters band 2 in lanes 2 and 3; last sample's band-2 output crosses band 1 in lanes 0, 1.
        e = LowHalves(e, x);
        const Float4 g = s.Process(e);
        e = HighHalves(g, g);
        const Float4 y = x + v2.Broadcast<0>() * (g * overallGain - x);
        out[0][n] = y.Get<0>();
        out[1][n] = y.Get<1>();
    }
    // Cleared only at a block's end, once the ramp no longer runs; after that the last
    // coefficients and overallGain stay in use.
    if (recompute) recompute = ramp.running;
    ramp.current[0] = v0, ramp.current[1] = v1, ramp.current[2] = v2;
    stage = s;
    pipeline = e;
}

} // namespace MV::DSP
