#pragma once
// Program-dependent downward expander with an optional hiss filter. The detector follows the program above about
// 312 Hz relative to the threshold; below it the gain falls along a release that speeds up the further the gain
// stood above the envelope. The hiss filter is a low-pass that closes from 20 kHz towards 1 kHz when the band above
// 2 kHz falls below the hiss threshold. The threshold can be learned from the incoming noise.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class NoiseReduction : public EffectBase {
public:
    // -80 .. +10 dB.
    void setParamThreshold(float x);
    // The threshold as a parameter value; clears the new-threshold mark.
    float getParamThreshold() { return TakeThreshold(); }
    float TakeThreshold();
    void setParamRelease(float x);
    void setParamHissFilter(float x);
    // The gain reduction 0..1, for the meter.
    float getGain() const { return 1.0f - lastGain; }
    void StartThresholdLearn();
    bool IsLearning() const { return learning; }
    bool HasNewThreshold() const { return newThreshold; }

    float ReleaseFactor() const { return releaseFactor; }

    void Process(const float* const* in, float* const* out, int frames);
    // Counts the learn down, once per block.
    void ProcessControl();

    // The fast forms the expander works in.
    static float FastLog2(float x);
    static float FastExp2(float y);

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override {}
    void DoSwitchOn(bool /*smooth*/) override {}
    void DoSwitchOff(bool smooth) override;

private:
    struct State {
        float detectorLeft = 0.0f, detectorRight = 0.0f;
        float envelope = 0.0f;
        float gain = 0.0f, gainOverEnvelope = 0.0f;
        float hissLowPass = 0.0f, hissBand1 = 0.0f, hissBand2 = 0.0f, hissEnvelope = 0.0f;
        float hissLeft = 0.0f, hissRight = 0.0f;
    };

    void ComputeCoefficients(float rate);
    void UpdateDerived();
    void ProcessSilentFrame();

    float threshold = 0.0f, release = 0.0f, hiss = 0.0f;
    bool learning = false, newThreshold = false;
    int learnCountdown = -1, learnLength = 0;
    float thresholdGain = 1.0f, thresholdLevel = 1.0f, hissOffset = 0.0f;
    float releaseFactor = 1.0f;
    float rate = 1.0f;
    float detectorCoefficient = 0.0f, hissBandCoefficient = 0.0f, hissOmega0 = 0.0f, hissDecay = 0.0f;
    State state;
    float lastGain = 1.0f;
};

} // namespace MV::DSP
