#pragma once
// A stereo room reverb: eight parallel low-pass-feedback combs per channel into four all-passes per channel, with a
// pre-delay, an input stereo mix, a two-pole low-pass on the reverb input, and ramped wet, dry and input gains.
// The combs of both channels run side by side in four vectors; each comb writes its length ahead of one shared read
// position, so that every comb and all-pass is one aligned vector read per frame.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/FrameRing.h"
#include "dsp/base/VectorUnit.h"

namespace MV::DSP {

class TavFreeverb : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kCombs = 8;
    static constexpr int kAllPasses = 4;

    void setWet(float x);
    void setPreDelay(float x);
    void setRoomSize(float x);
    void setDamping(float x);
    void setLowPassFilter(float x);
    void setStereoSens(float x);
    void setParamInputMute(bool on);

    // Length of comb k (0..7) of a channel (0 left, 1 right), in samples.
    int CombLength(int comb, int channel) const { return combLength[2 * comb + channel]; }
    int PreDelayFrames() const { return preDelayFrames; }

    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane : int { kWet = 0, kInputGain = 1, kDry = 2 };
    struct alignas(16) CombFrame {
        Float4 lanes[kCombs / 2];
    };
    struct alignas(16) AllPassFrame {
        Float4 lanes[kAllPasses / 2];
    };
    struct PreDelayFrame {
        float left, right;
    };

    void UpdateGains();
    // The whole block, built once for each vector unit.
    void Run(const float* const* in, float* const* out, int frames);
    friend struct VectorDispatch;

    float wet = 0.5f, preDelay = 0.0f, damping = 0.5f, lowPass = 0.5f;
    bool inputMute = false;
    float feedback = 0.8f, dampingCoefficient = 1.0f, stereo = 0.25f;
    ParamRamp ramp;
    Biquad4 inputLowPass;
    FrameRing<PreDelayFrame> preDelayRing;
    int preDelayFrames = 0, preDelayPosition = 0;
    FrameRing<CombFrame> combRing;
    FrameRing<AllPassFrame> allPassRing;
    int combLength[2 * kCombs] = {};
    int allPassLength[2 * kAllPasses] = {};
    int readPosition = 0;
    Float4 combStore[kCombs / 2];
    Float4 pipeline; // all-pass 2's output, the input of all-pass 1 in the next frame
};

} // namespace MV::DSP
