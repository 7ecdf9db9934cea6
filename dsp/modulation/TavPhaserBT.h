#pragma once
// The notch-cascade phaser: second-order sections, redesigned every sample from the swept frequency, place the notches;
// the sweep runs between two frequencies along an exponential curve; the colour feedback is built into the section
// design and fed back through a fixed analog-modelled tone filter. The notch count and the feedback change only while
// the wet path is muted. Stereo.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/time/SyncHelper.h"

#include <string>

namespace MV::DSP {

class TavPhaserBT : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kMaxSections = 20;

    TavPhaserBT();

    int GetTimeInfoFlags() override { return lfo.GetTimeInfoFlags(); }
    void OnTempo(double beatsPerMinute) override { lfo.OnTempo(beatsPerMinute); }
    void OnPosition(double beats, bool playing) override { lfo.OnPosition(beats, playing); }

    void setParamRate(float x) { lfo.SetNormalised(x); }
    float getParamRate() const { return static_cast<float>(lfo.GetValue(SyncHelper::kPosition)); }
    void setParamFreq1(float x);
    void setParamFreq2(float x);
    void setParamColor(bool on);
    void setParamInvert(bool on);
    void setParamDryWet(float x);
    float getLFOLamp() const;
    void setColorStrength(float x);
    void setRotate(float x);
    // The colour feedback of the four strength steps, and a step 0 .. 3 (rounded and limited) set as its feedback.
    static constexpr float kColorStrengths[] = {0.15f, 0.40f, 0.74f, 0.85f};
    static constexpr int kLastColorStep = 3;
    void setColorStrengthStep(float step);
    // The rotation as -1 .. 1, a half turn either way.
    void setRotation(float r) { setRotate((r + 1.0f) * 0.5f); }
    // Counts outside 1 .. 20 are limited to that range.
    void setParamNotches(int count);
    void setSync(int on) { lfo.SetSync(on != 0); }

    void GetRateText(float x, std::u16string& out) const { lfo.GetValueText(x, out); }
    // The rate text as it reads in the given mode; it depends on nothing the audio thread changes.
    void GetRateText(float x, bool synced, std::u16string& out) const { lfo.GetValueText(x, synced, out); }
    static void GetNotchesText(float x, std::u16string& out);

    // The sweep's ends in Hz and the sections' feedback, as designed.
    float GetLowFrequency() const { return lowHz; }
    float GetHighFrequency() const { return highHz; }
    int GetSections() const { return sections; }
    float GetFeedback() const { return feedback; }
    // The sweep curve, lane by lane: close to 32^z, exactly 32 at 1 and 1/32 at -1.
    Float4 SweepExponential(Float4 z) const;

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
    enum Lane { kCentre = 0, kRange = 1, kWet = 2, kRotate = 3 };
    static constexpr float kMaxFeedback = 0.85f;

    struct Section {
        double w, c1, c2;
        double z1[2], z2[2];
    };

    void Design();
    void UpdateRange();
    void UpdateFeedback();
    void UpdateWet();

    LFOHelper lfo;
    float lowBase = 307.0f, highBase = 8500.0f;
    float lowFactor = 1.0f, highFactor = 1.0f;
    float lowHz = 307.0f, highHz = 8500.0f;
    float strength = 0.74f, colour = 0.0f, invertSign = 1.0f;
    float feedback = 0.0f, pendingFeedback = 0.0f;
    int sections = 2, pendingSections = 2;
    bool changePending = false;
    float dryWet = 0.5f, bend = 0.5f, wet = 0.5f;
    ParamRamp ramp;
    Section section[kMaxSections] = {};
    Biquad4 tone; // input left, input right, feedback left, feedback right
    Float4 toneGains;
    float inputGain = 1.0f;
    float previousOut[2] = {};
    float previousExponent[2] = {};
    // Sweep-curve constants.
    float e32 = 0.0f, e32Offset = 0.0f, e32Scale = 0.0f;
    float e07 = 0.0f, e07Offset = 0.0f, e07Scale = 0.0f;
    float piOverRate = 0.0f;
    float lastPhase = 0.0f;
};

} // namespace MV::DSP
