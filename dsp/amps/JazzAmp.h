#pragma once
// The solid-state clean amplifier: an input high-pass, a tone network of treble, middle and bass paths with a
// bright path after it, the output bank that carries the cabinet, and a built-in chorus and vibrato. Linear and at
// the host rate. Mono in (the mean of both inputs); the two outputs differ only while the chorus or vibrato runs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/ParamRamp.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/modulation/TavEnsemble.h"

namespace MV::DSP {

class JazzAmp : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // The positions of the chorus and vibrato switch.
    enum SwitchPosition : int { kVibrato = 0, kEnsembleOff = 1, kChorus = 2 };

    JazzAmp();

    void setParamVolume(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamBright(bool on);
    void setParamRate(float x);
    void setParamDepth(float x);
    void setParamVibChorSwitch(int position);

    // `type` is the cabinet number; kNoCabinet or a null record restore the plain output gain.
    void ApplySettings(int type, const CabinetResponseRecord* record);

    const TavEnsemble& Ensemble() const { return ensemble; }
    // The tone network's ramp targets: treble, middle, bass and bright gains; and the bass corner in hertz.
    float ToneGain(int path) const { return ramp.Target(path); }
    float BassCornerHz() const { return bassCorner / omega; }

    static constexpr float kOutputScale = 0.354813397f;

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    void Run(const float* const* in, float* const* out, int frames);

    // Ramp lanes.
    enum Lane { kTrebleGain = 0, kMidGain, kBassGain, kBrightGain, kMix };

    void UpdateToneNetwork();

    TavEnsemble ensemble;
    bool ensembleSelected = false;
    float omega = kTwoPiApprox;
    float volumeGain = 0.0f, bass = 0.0f, mid = 0.0f, trebleCut = 1.0f, treble = 0.0f, bright = 0.0f, brightGain = 0.0f;
    float bassCorner = 1.0f;
    ParamRampGroup2 ramp;
    Float4 firstPoles;  // input low-pass, output low-pass
    Float4 secondPoles; // treble, middle, bass and bright paths
    OutputBank bank;
    CabinetSetting cabinet;

    struct State {
        Float4 x;    // lane 0 the input, lane 1 the tone network's output of the previous sample
        Float4 low;  // the input and output low-passes
        Float4 tone; // the four paths' filters
    } state;
};

} // namespace MV::DSP
