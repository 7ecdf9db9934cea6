#pragma once
// What the two circuit-model wahs share: three bilinear sections pipelined through the lanes of one vector, a ramp
// group whose lanes carry the pedal's coefficients and the on/off fade, and the pedal position, re-applied on a
// switch-on and over a change of rate. Model supplies setParamPedal, its own sections and Process.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"

#include <numbers>

namespace MV::DSP {

template <class Model, int FadeLane, int SweepOmegaLane>
class PipelinedWah : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // The pedal's band-pass centre in Hz.
    float SweepHz() const { return ramp.Target(SweepOmegaLane) / (2.0f * std::numbers::pi_v<float>); }

    void ProcessControl() {
        const bool started = ramp.pending;
        ramp.Tick();
        if (started) refresh = true;
        CompleteSwitchOffIfFinished(ramp);
    }

protected:
    void DoReset() override {
        sections.Reset();
        pipeline = Float4(0.0f);
    }
    void DoSwitchOn(bool smooth) override {
        ramp.Request(FadeLane, 1.0f);
        static_cast<Model*>(this)->setParamPedal(pedal);
        if (!smooth) ramp.JumpToTarget();
    }
    void DoSwitchOff(bool smooth) override {
        ramp.Request(FadeLane, 0.0f);
        if (!smooth) ramp.JumpToTarget();
    }

    ParamRampGroup2 ramp;
    float pedal = 0.0f;
    Biquad4 sections;
    Float4 pipeline; // each section's output of the last frame, shifted one lane up
    bool refresh = false;
};

} // namespace MV::DSP
