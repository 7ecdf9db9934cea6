#pragma once
// The single-channel lead amplifier: a cascaded preamplifier whose pre-volume has a bright path and a high-gain
// switch, a second triode fed with part of the first stage's highs removed, the passive bass/middle/treble stack with
// master, presence in the negative feedback loop, a long-tail phase splitter, push-pull power valves and a supply with
// mains ripple and sag. Runs at four times the host rate; mono in (the mean of both inputs), the same result on both
// outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavJCM : public ValveAmpFrame<ParamRampGroup3> {
public:
    TavJCM();

    void setParamPreVolume(float x);
    void setParamHiGain(bool on);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamMaster(float x);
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
    // One block: the sample loop that Process runs on the wide vector unit, and the one it runs on the baseline, whose
    // build runs the cabinet's section faster with the sub-samples one after the other.
    void Run(const float* const* in, float* const* out, int frames);
    void RunBaseline(const float* const* in, float* const* out, int frames);
    // Run with the output bank as `Bank`: the bank itself, or a lighter form of it that gives the same samples; its
    // sub-samples overlapped or one after the other.
    template <bool kOverlapped, class Bank>
    void RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames);

    // Ramp lanes: direct feedback share, middle tap, treble tap, bass low-pass coefficient; low-passed feedback share,
    // bass tap, pre-volume gain, bright gain; the switch mix.
    enum Lane { kB0, kB1, kB2, kBassLowPass, kC0, kC1, kC2, kC3, kMix };

    static constexpr float kInputGain = 1.47f;
    static constexpr float kOutputLevel = 0.354813397f * 0.00125577988f;
    static constexpr float kPresenceShare = 0.00389367f;
    static constexpr float kSplitterDrive = 0.5623f;
    static constexpr float kFilterCapDrive = 0.12f;
    static constexpr float kBrightFeedback = 0.369f;
    static constexpr float kDenormalGuard = 1e-12f;
    // The feedback low-pass corner: the same in hertz at every rate.
    static constexpr float kFeedbackHz = 8.0f; // times note 65
    static constexpr float kHiGainHz = 117.0f; // first coupling with the high-gain switch on
    static constexpr float kLowGainHz = 4.86f; // and off

    void UpdatePreVolume();
    void UpdateBass();
    void UpdateTone();
    void UpdateHiGainCoupling();
    void ScaleSupply(float ratio);
    void LoadStageRest();

    std::unique_ptr<WaveShapingTables::PlexiInItoA1B> inputValve;
    std::unique_ptr<WaveShapingTables::TwinG7atoA7a> secondValve;
    std::unique_ptr<WaveShapingTables::SVTIntoV16> thirdValve;
    std::unique_ptr<WaveShapingTables::PlexiG3AtoA3A> splitterA;
    std::unique_ptr<WaveShapingTables::PlexiG3AtoA3B> splitterB;
    std::unique_ptr<WaveShapingTables::PlexiG4toIA4> powerValves;
    ValveStage input;
    ValveLaneTables stages; // second stage, third stage, splitter A, splitter B
    ValveLaneTables power;  // the two push-pull halves in lanes 0 and 1

    float preVolume = 0.5f, bass = 0.5f, middle = 0.0f, treble = 0.5f, master = 0.0f, bassGain = 0.0f;
    float hiGain = 1.0f;

    // Coefficients.
    float inputHighPass = 0.0f, inputLowPass = 0.0f, inputCathode = 0.0f, feedbackLowPass = 0.0f;
    Float4 toneInput;  // E: feedback high-pass, bass, treble high-pass, bright low-pass
    Float4 toneSecond; // L: presence low-pass, (bass, from the ramp), pre-volume high-pass, bright corner
    Float4 coupling;   // H
    Float4 stageLowPass;
    Float4 splitterCoupling;
    float ladderRate[4] = {};

    struct State {
        float inputCoupling = 0.0f, inputOut = 0.0f, inputCathode = 0.0f, feedback = 0.0f;
        // The stack's filters: the feedback high-pass and the presence low-pass after it, the bass low-pass, the
        // bass, treble high-pass and bright low-pass inputs (lanes 1 to 3), the pre-volume's high-pass and bright
        // corner (lanes 2 and 3).
        float feedbackHighPass = 0.0f, presenceLowPass = 0.0f, bassSecond = 0.0f;
        Float4 toneInput, preVolume, coupling, stageOut, splitter;
        LadderSupply supply;
    } state;
};

} // namespace MV::DSP
