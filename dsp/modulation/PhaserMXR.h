#pragma once
// The JFET phaser: an LFO drives a smoothed control voltage, a fitted curve turns it into the coefficient of a chain of
// 2 to 8 first-order all-pass stages (one of them mismatched) with a feedback tap, and the phased signal is mixed with
// the dry one. Stereo, the right channel's LFO phase rotatable.

#include "dsp/base/EffectBase.h"
#include "dsp/time/SyncHelper.h"

#include <string>

namespace MV::DSP {

class PhaserMXR : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kMinStages = 2;
    static constexpr int kMaxStages = 8;

    PhaserMXR();

    int GetTimeInfoFlags() override { return lfo.GetTimeInfoFlags(); }
    void OnTempo(double beatsPerMinute) override { lfo.OnTempo(beatsPerMinute); }
    void OnPosition(double beats, bool playing) override { lfo.OnPosition(beats, playing); }

    void setParamRate(float x) { lfo.SetNormalised(x); }
    float getParamRate() const { return static_cast<float>(lfo.GetValue(SyncHelper::kPosition)); }
    void setParamSync(bool on) { lfo.SetSync(on); }
    void setParamRotate(float x);
    void setParamDepth(float x);
    void setParamFrequency(float x);
    void setParamColor(float x);
    void setParamDryWet(float x);
    void setParamInvert(bool on);
    // Counts outside 2 .. 8 are limited to that range.
    void setParamStages(int stages);
    float displayLfoLamp() const;

    void GetRateText(float x, std::u16string& out) const { lfo.GetValueText(x, out); }
    // The rate text as it reads in the given mode; it depends on nothing the audio thread changes.
    void GetRateText(float x, bool synced, std::u16string& out) const { lfo.GetValueText(x, synced, out); }
    static void GetStagesText(float x, std::u16string& out);

    // The all-pass break frequency for a control voltage, in Hz (the fitted curve).
    static float BreakFrequency(float volts);
    double GetRate() const { return lfo.GetRate(); }
    int GetStages() const { return stages; }

    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoRestart() override {
        lfo.SetPhase(0.0);
        lastPhase = 0.0f;
    }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane {
        kDry = 0,
        kWet = 1,
        kFeedback = 2,
        kFade = 3,
        kInputGainLeft = 4,
        kInputGainRight = 5,
        kDepthLeft = 6, // 2 d'
        kDepthRight = 7,
    };
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kInputGain = 1.8620871f;    // +5.4 dB
    static constexpr float kAudioCorner = 103328.5f;   // rad/s, 16.45 kHz
    static constexpr float kControlCorner = 22.91038f; // rad/s, 3.646 Hz
    static constexpr float kRestVoltage = 3.145f;

    static double CustomRate(float value, int direction);
    void UpdateDepthLanes();
    void UpdateMix();
    void UpdateFeedback();
    bool OddStages() const { return (chainStages - 2) % 2 != 0; }

    LFOHelper lfo;
    float dryWet = 0.5f, depthTerm = 0.0846f, frequencyTerm = kRestVoltage, feedbackTerm = -0.4216965f;
    bool invert = false;
    float rotate = 0.0f;
    int stages = 4, chainStages = 4;
    bool stagesPending = false;
    ParamRampGroup2 ramp;
    Float4 offset;         // 0, 0, f - d', f - d'
    Float4 inputA, inputB; // the input low-passes: y = a x + s, s = b y + a x
    Float4 inputState;
    float omega = kTwoPi;
    float allPassLeft[kMaxStages] = {}, allPassRight[kMaxStages] = {};
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    float lastPhase = 0.0f;
};

} // namespace MV::DSP
