#pragma once
// Vowel filter: three parallel state-variable resonators whose centres follow a path through four vowel shapes as
// the mouth pedal travels, with a shift of the first formant (size), a common level and an optional treble
// pre-emphasis. Mono in, the same signal on both outputs.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class TalkWah : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kFormants = 3;

    void setParamMouth(float x);
    // The first formant moves by -10 .. +10 semitones.
    void setParamSize(float x);
    // 0 .. +30 dB on all three formants.
    void setParamLevel(float x);
    void setParamTrbl(bool on);

    // The current formant note (with its size shift) and the frequency coefficient asked for.
    float FormantNote(int k) const { return notes[k] + shifts[k]; }
    float FormantCoefficient(int k) const { return ramp.Target(k); }
    float FormantGain(int k) const { return ramp.Target(4 + k); }

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    // Vector 0: [f1, f2, f3, input scale]; vector 1: [g1, g2, g3, treble flag]; vector 2: [dry, -, -, -].
    enum Lane { kInputScale = 3, kGain1 = 4, kTrebleFlag = 7, kDry = 8 };
    static constexpr float kMaxCoefficient = 1.0f;

    void UpdateGains();
    void UpdateFrequencies();

    float mouth = 0.0f, size = 0.496f, level30 = 15.0f;
    float offsets[kFormants] = {0.0f, -7.0f, -12.0f};
    bool firstFormantOnly = true;
    bool treble = false;
    float tilt = 0.0f;
    float trebleGain = 0.0f;
    float kiloRate = 0.0f;
    float omega0 = 0.0f;
    float notes[kFormants] = {};
    float shifts[kFormants] = {};
    ParamRampGroup3 ramp;
    Float4 damping;
    Float4 band, low;
    float previousInput = 0.0f;
};

} // namespace MV::DSP
