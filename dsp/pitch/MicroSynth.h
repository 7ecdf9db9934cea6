#pragma once
// The monophonic guitar synthesizer: from the mono input it derives a track-and-hold sub voice, the dry signal, a
// full-wave-rectified octave-up voice and a clipped square voice, mixes them, and runs the mix through a resonant
// low-pass whose cutoff glides from a start to a stop frequency after every pick attack, under a gate envelope. Mono
// sum in; both outputs take the voice, each crossfaded with its own input. The component runs two in a stereo pair.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"

#include <string>

namespace MV::DSP {

class MicroSynth : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamSub(float x);
    void setParamDry(float x);
    void setParamOctave(float x);
    void setParamSquare(float x);
    void setParamTrig(float x) { triggerSensitivity = x; }
    void setParamThreshold(float x) { gateThreshold = 0.01f * x; }
    void setParamStartFreq(float x) { startNote = 78.0f * x + 42.0f; }
    void setParamStopFreq(float x) { stopNote = 78.0f * x + 42.0f; }
    void setParamResonance(float x) { resonance = 1.12f - 0.967f * x; }
    void setParamDelay(float x);
    void setParamRate(float x);
    void setParamBass(bool on);

    static void GetDelayText(float x, std::u16string& out);
    static void GetFrequencyText(float x, std::u16string& out);
    static void GetRateText(float x, std::u16string& out);
    static void GetThresholdText(float x, std::u16string& out);

    // The sweep filter's note now.
    float GetSweepNote() const { return sweepNote; }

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
    enum Lane { kSub = 0, kDryLevel = 1, kOctave = 2, kSquare = 3, kFade = 4 };
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kOff = 1e-15f; // the low level of the gate and the flip-flop

    void UpdateBass();

    ParamRampGroup2 ramp;
    float triggerSensitivity = 0.5f, gateThreshold = 0.005f;
    float startNote = 85.0f, stopNote = 85.0f, resonance = 0.6365f;
    bool bass = false;
    float delayValue = 0.0f, rateValue = 0.0f, octaveValue = 0.0f;
    float w = 1.0f;
    float fast = 0.0f, medium = 0.0f, slow = 0.0f, attack = 0.0f, glideStep = 0.0f, flipLevel = 0.0f;
    Float4 aK, fK, fQ, rK, qK;
    Float4 a, fBand, fLow, r, q;
    float sweepNote = 85.0f;
    float upper = 0.0f, lower = 0.0f;
    bool comparator = false;
    float flipFlop = kOff, gate = kOff;
    bool trigger = false;
    float mono[3] = {}, low0[3] = {};
    float previousH1 = 0.0f, previousMix = 0.0f;
};

} // namespace MV::DSP
