#pragma once
// The square-wave tremolo: a tempo-syncable LFO switches the gain between full level and a lower level set by the
// intensity, a one-pole smoother with its own rise and fall speeds shapes the edges, the width moves the switching
// point, and in stereo the left channel takes the mirrored gain.

#include "dsp/base/EffectBase.h"
#include "dsp/time/SyncHelper.h"

#include <string>

namespace MV::DSP {

class TavTremolo : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    TavTremolo();

    int GetTimeInfoFlags() override { return lfo.GetTimeInfoFlags(); }
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override { lfo.OnPosition(beats, playing); }

    void setParamRate(float x);
    float getParamRate() const { return static_cast<float>(lfo.GetValue(SyncHelper::kPosition)); }
    void setParamTempoSync(bool on);
    void setParamWidth(float x) { width = 1.6f * x - 0.8f; }
    void setParamUp(float x);
    void setParamDown(float x);
    void setParamIntens(float x);
    void setParamStereo(bool on) { stereo = on; }
    float displayLfoLamp() const;

    void GetRateText(float x, std::u16string& out) const { lfo.GetValueText(x, out); }
    // The rate text as it reads in the given mode; it depends on nothing the audio thread changes.
    void GetRateText(float x, bool synced, std::u16string& out) const { lfo.GetValueText(x, synced, out); }
    double GetRate() const { return lfo.GetRate(); }

    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override { gain = 0.0f; }
    void DoRestart() override {
        lfo.SetPhase(0.0);
        lastPhase = 0.0f;
    }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kOffGain = 0, kOnGain = 1, kLowLevel = 2 };
    static constexpr float kTwoPi = 6.283f;
    static constexpr float kEdgeLimitHz = 150.0f;

    static float EdgeFactor(float x);
    void UpdateEdges();

    LFOHelper lfo;
    ParamRamp ramp;
    float ratePosition = 0.0f;
    float omega = kTwoPi, edgeLimit = kEdgeLimitHz * kTwoPi;
    float width = 0.0f;
    bool stereo = false;
    float upFactor = 0.0f, downFactor = 0.0f;
    float upCoefficient = 0.0f, downCoefficient = 0.0f;
    float gain = 0.0f;
    float lastPhase = 0.0f;
};

} // namespace MV::DSP
