#pragma once
// The loud and clean two-channel amplifier: a normal and a brilliant input triode with their own volumes, mixed into
// a second and a third triode, a tone network of one-poles and state-variable filters fitted to the bass, middle and
// treble controls, master, presence on a treble shelf and in the negative feedback, a phase splitter, push-pull
// power valves whose grids carry a signal-dependent bias shift, and a supply with mains ripple and sag. Runs at four
// times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavHiWatt : public ValveAmpFrame<ParamRampGroup7> {
public:
    TavHiWatt();

    void setParamVolNorm(float x);
    void setParamVolBril(float x);
    void setParamBass(float x);
    void setParamMiddle(float x);
    void setParamTreble(float x);
    void setParamMaster(float x);
    void setParamPresence(float x);

    // The reservoir capacitor's voltage: for meters and tests.
    float SupplyVoltage() const { return state.reservoir.voltage; }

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

    // Ramp lanes, four per vector: volumes and direct shares; shaping shares and the presence shelf; the filter gains
    // and the switch mix; feedback shares and bias-shift weights; then the coefficients the filters follow: feedback
    // low-pass, tone one-poles, presence shelf; filter frequencies and third-stage low-pass; filter dampings.
    enum Lane {
        kVolNorm,
        kVolBril,
        kTrebleDirect,
        kBassDirect,
        kTrebleHigh,
        kBassLow,
        kSecondLow,
        kPresenceShelf,
        kFilterGain0,
        kFilterGain1,
        kFilterGain2,
        kMix,
        kFastFeedback,
        kSlowFeedback,
        kBiasShiftA,
        kBiasShiftB,
        kFeedbackCoefficient,
        kToneQ1,
        kToneQ2,
        kShelfQ3,
        kFilterF0,
        kFilterF1,
        kFilterF2,
        kThirdLowPass,
        kFilterD0,
        kFilterD1,
        kFilterD2,
        kUnusedD3,
    };

    static constexpr float kOutputLevel = 0.354813397f * 0.0918522924f * 0.00676083006f;
    static constexpr float kFeedbackShare = 22.1309471f;
    static constexpr float kGridShelf = -0.42456007f;
    static constexpr float kBiasShiftLimit = 100.0f;
    static constexpr float kScreenDrive = 0.12f;
    static constexpr float kPowerNormalisation = 0.00185873604f; // 1/538
    static constexpr float kPowerScale = 1076.0f;

    void UpdateTone();
    void UpdatePresence();
    void UpdateBiasShift();
    void ScaleSupply(float ratio);

    std::unique_ptr<WaveShapingTables::HiWattStage1Norm> normalValve;
    std::unique_ptr<WaveShapingTables::HiWattStage1Bril> brilliantValve;
    std::unique_ptr<WaveShapingTables::HiWattStage2> secondValve;
    std::unique_ptr<WaveShapingTables::HiWattStage3> thirdValve;
    std::unique_ptr<WaveShapingTables::HiWattSplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::HiWattSplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::HiWattPowerTube> powerValves;
    ValveLaneTables stages; // normal, brilliant, second, third
    ValveLaneTables power;  // splitter P, splitter N, the two power valves

    float bass = 0.5f, middle = 0.5f, treble = 0.5f, master = 0.5f, presence = 0.5f;

    Float4 coupling, cathode, stageHighPass, stageLowPass, toneOnePole, envelope;
    float ladderRate[4] = {};

    struct State {
        // The next inputs of the second and third triodes and of the power grids' couplings.
        float secondIn = 0.0f, thirdIn = 0.0f, splitterP = 0.0f, splitterN = 0.0f;
        Float4 cathodeValue, coupling, cathode, stageHighPass, stageOut, tone;
        float tone0 = 0.0f, tone1 = 0.0f, lastOut = 0.0f;
        Float4 band, low, envelope;
        Reservoir reservoir;
        Float4 node, nodeInverse; // V0 .. V3
    } state;
};

} // namespace MV::DSP
