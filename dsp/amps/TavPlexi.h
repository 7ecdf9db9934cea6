#pragma once
// The two-volume amplifier: a first triode feeding a bright volume and a darker second volume into a
// second triode, the passive bass/middle/treble stack, presence in the negative feedback loop, a long-tail phase
// splitter, push-pull power valves and a supply with mains ripple and sag. Runs at four times the host rate; mono in
// (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavPlexi : public ValveAmpFrame<ParamRampGroup3> {
public:
    TavPlexi();

    void setParamVolume1(float x);
    void setParamVolume2(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamPresence(float x);

    // The reservoir capacitor's voltage: for meters and tests.
    float SupplyVoltage() const { return state.supply.reservoir.voltage; }

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    void Process(const float* const* in, float* const* out, int frames);

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void MapCabinet() override;
    void RestAtVariac(float ratio) override { ScaleSupply(ratio); }
    void UpdateResponse() override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    void Run(const float* const* in, float* const* out, int frames);

    // Ramp lanes: direct feedback share, middle tap, bright share of volume 1, treble tap; low-passed feedback share,
    // bass tap, volume 1, volume 2; the switch mix.
    enum Lane { kB0, kB1, kB2, kB3, kC0, kC1, kC2, kC3, kMix };

    static constexpr float kOutputLevel = 0.354813397f * 0.00183641154f;
    static constexpr float kPresenceShare = 0.00389367f;
    static constexpr float kSplitterDrive = 0.5623f;
    static constexpr float kFilterCapDrive = 0.12f;
    static constexpr float kFeedbackHz = 8.0f; // times note 65: the same corner at every rate

    void UpdateBass();
    void UpdateBassShare();
    void ScaleSupply(float ratio);
    // 0 at 0, 2 at 1.
    static float VolumeGain(float x);

    std::unique_ptr<WaveShapingTables::PlexiInItoA1B> firstValve;
    std::unique_ptr<WaveShapingTables::PlexiA1BtoK2B> secondValve;
    std::unique_ptr<WaveShapingTables::PlexiG3AtoA3A> splitterA;
    std::unique_ptr<WaveShapingTables::PlexiG3AtoA3B> splitterB;
    std::unique_ptr<WaveShapingTables::PlexiG4toIA4> powerValves;
    ValveLaneTables stages; // first triode, second triode, splitter A, splitter B
    ValveLaneTables power;  // the two push-pull halves in lanes 0 and 1

    float bass = 0.5f, middle = 0.0f, bassGain = 0.0f;

    Float4 coupling, cathode, stageLowPass;
    Float4 toneInput;  // E: feedback high-pass, bass, bright high-pass of volume 1, treble high-pass
    Float4 toneSecond; // L: presence low-pass, bass, first-triode coupling, dark low-pass of volume 2
    Float4 splitterCoupling;
    float feedbackLowPass = 0.0f;
    float ladderRate[4] = {};

    struct State {
        Float4 coupling, cathode, stageOut, toneInput, toneSecond, splitter; // toneInput and toneSecond: lanes 1 to 3
        float feedbackHighPass = 0.0f, presenceLowPass = 0.0f;               // lane 0 of the tone inputs: E0 and L0
        Float4 carry;                                                        // lane 2: the coupled first-triode output
        float feedback = 0.0f;
        LadderSupply supply;
    } state;
};

} // namespace MV::DSP
