#pragma once
// The octave divider: it tracks the peaks and valleys of the filtered input, toggles one flip-flop per input cycle
// (an octave down) and a second one every other toggle of the first (two octaves down), multiplies enveloped copies of
// the signal by them, filters each voice with its own resonant low-pass and mixes them with the direct signal. Mono:
// the mean of both inputs, the same result on both outputs. The component runs two in a stereo pair.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"

namespace MV::DSP {

class TavOctaver : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamCutoff1(float x);
    void setParamReso1(float x);
    void setParamCutoff2(float x);
    void setParamReso2(float x);
    void setParamOct1Amp(float x);
    void setParamOct2Amp(float x);
    void setParamDirect(float x);

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kOctave1 = 0, kOctave2 = 1, kDirect = 2, kFade = 3 };
    static constexpr float kTwoPi = 6.283f;

    void UpdateVoiceFilters();

    ParamRamp ramp;
    float omega = kTwoPi;
    float cutoff1 = 0.5f, cutoff2 = 0.5f, reso1 = 0.5f, reso2 = 0.5f;
    Float4 peakDecay, peak;
    Float4 voiceGain; // 1, octave 1, octave 2
    float flip1 = 1.0f, flip2 = 1.0f;
    float lastDistance = -1.0f;
    Float4 preCoefficients, pre;
    Float4 voiceK, voiceDamping, voiceBand, voiceLow;
    float shelfGainA = 1.0f, shelfGainB = 1.0f, shelfKA = 0.0f, shelfKB = 0.0f;
    float shelfA = 0.0f, shelfB = 0.0f;
    float trackFast = 0.0f, trackSlow = 0.0f;
    Float4 trackerK, tracker;
    bool upperRising = false, lowerRising = false, belowPeak = false, aboveValley = false, armed = false;
};

} // namespace MV::DSP
