#pragma once
// The stereo flanger: a tempo-syncable triangle sweeps a linearly interpolated stereo delay line, the right channel's
// phase can be rotated, regeneration (Color) carries a fixed high-frequency emphasis, Static mode stops the sweep and
// turns Depth into a fixed delay, and the wet path can be inverted. Stereo, in place.

#include "dsp/base/EffectBase.h"
#include "dsp/time/SyncHelper.h"

#include <memory>
#include <string>

namespace MV::DSP {

class RididoRurodiza : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    RididoRurodiza();

    int GetTimeInfoFlags() override { return lfo.GetTimeInfoFlags(); }
    void OnTempo(double beatsPerMinute) override { lfo.OnTempo(beatsPerMinute); }
    void OnPosition(double beats, bool playing) override { lfo.OnPosition(beats, playing); }

    void setParamRate(float x) { lfo.SetNormalised(x); }
    float getParamRate() const { return static_cast<float>(lfo.GetValue(SyncHelper::kPosition)); }
    void setParamSync(int on) { lfo.SetSync(on != 0); }
    void setParamRotate(float x);
    void setParamDepth(float x);
    void setParamStatic(bool on);
    void setParamColor(float x);
    void setParamInvert(bool on);
    void setParamDryWet(float x);
    float displayLfoLamp() const;

    void GetRateText(float x, std::u16string& out) const { lfo.GetValueText(x, out); }
    // The rate text as it reads in the given mode; it depends on nothing the audio thread changes.
    void GetRateText(float x, bool synced, std::u16string& out) const { lfo.GetValueText(x, synced, out); }
    static void GetRotateText(float x, std::u16string& out);

    // The centre delay and the sweep's peak-to-peak amplitude, in samples.
    float GetCentreDelay() const { return centreDelay; }
    float GetSweep() const { return sweep; }
    double GetRate() const { return lfo.GetRate(); }

    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoRestart() override {
        lfo.SetPhase(0.0);
        lastPhase = 0.0f;
    }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kRegeneration = 0, kDry = 1, kWet = 2, kColorGain = 3 };
    static constexpr float kTwoPi = 6.283f;
    static constexpr float kMixGain = 1.2589254f; // +2 dB
    static constexpr float kBufferSeconds = 0.007739893f;
    static constexpr float kDelaySmootherHz = 2.3f;
    static constexpr float kEmphasisHz = 146.83238f;
    static constexpr float kEmphasis = 1.51188648f; // +8 dB above the emphasis corner

    void UpdateDepth();
    void UpdateMix();
    void UpdateColor();

    LFOHelper lfo;
    float rotate = 0.0f, depth = 0.0f, dryWet = 0.0f, color = 0.0f;
    bool staticMode = false, invert = false;
    float centreDelay = 0.0f, sweep = 0.0f;
    ParamRamp ramp;
    Float4 smoothing;                // delay left, delay right, feedback low-passes
    Float4 coefficients;             // delay smoothing twice, emphasis corner twice
    Float4 feedback;                 // the mixed output pair of the previous frame, in lanes 2 and 3
    std::unique_ptr<float[]> buffer; // interleaved left, right
    int frames = 0;
    int writeIndex = 0;
    float lastPhase = 0.0f;
};

} // namespace MV::DSP
