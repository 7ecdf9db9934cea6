#pragma once
// A resonant, glassy reverb for one pair of channels: the mono sum passes two cascaded resonant band-passes
// ("Color" their centre, "Ice" their sharpness) and then six Schroeder all-passes around a main delay with
// feedback. The left output is taken after the fifth all-pass, the right one from the main delay, so the wet signal
// is stereo although the engine is mono. All lengths scale together with "Size". Parameters are smoothed at a
// control rate of about 8.8 kHz.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"

namespace MV::DSP {

class IceVerb : public EffectBase {
public:
    void setParamColor(float x);
    void setParamIce(float x);
    void setParamSize(float x);
    void setParamMix(float x);
    void setParamInputMute(bool on);

    // Loop gain, and the length in samples of the main delay and of the four all-passes inside the loop, as the
    // smoothers are heading for them.
    double FeedbackTarget() const { return smoothers[kFeedback].target; }
    int MainLength() const;
    int LoopAllPassLength() const;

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
    enum Smoother : int {
        kInputGain,
        kCentre,
        kDamping,
        kFeedback,
        kScale,
        kMainMultiplier,
        kDry,
        kWet,
        kSmootherCount
    };
    struct Smoothed {
        double target = 0.0, value = 0.0, coefficient = 1.0;
    };
    static constexpr int kAllPasses = 6;
    static constexpr float kWetBase = 1.41254f; // +3 dB
    static constexpr double kSmoothingMs = 100.0;

    void Set(Smoother s, double target);
    void UpdateInputGain();
    void UpdateDerived();
    void Recompute();

    // Parameter values as last set; they outlive a change of rate or block size.
    float color = 0.0f, ice = 0.0f, size = 0.0f, mix = 0.0f;
    bool inputMute = false;
    float colorLevel = 0.0f, iceFactor = 1.12f;

    ParamRamp ramp;
    Smoothed smoothers[kSmootherCount];
    unsigned active = 0;
    bool stale = false; // a smoothed value moved outside a control tick: lengths and coefficients follow it
    int controlPeriod = 1, tick = 0;
    float b0 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float stage1[4] = {}, stage2[4] = {}; // x1, x2, y1, y2
    int allPassLength[kAllPasses] = {};
    int mainLength = 0;
    float taps[kAllPasses + 1] = {}; // the all-passes' reads, then the main delay's, for the next frame
    FrameRing<float> lines[kAllPasses + 1];
    int write = 0;
};

} // namespace MV::DSP
