#pragma once
// The high-gain amplifier with three voicings: four preamplifier triodes in a pipeline with a tone network between
// them, a stack of one-poles with ramped weights, presence and negative feedback, a phase inverter, push-pull power
// valves, the output transformer and a supply whose reservoir feeds a second-order filter and a two-node ladder.
// Runs at four times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavRectifier : public ValveAmpFrame<ParamRampGroup3> {
public:
    TavRectifier();

    // 0 the modern voicing with its presence-dependent master, 1 vintage, 2 clean; any other value the raw voicing.
    void setParamMode(int mode);
    void setParamGain(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamMaster(float x);
    void setParamPresence(float x);
    void setParamBias(float x);
    void setParamSag(float x);
    void setParamResponse(float x);
    void setParamHz(bool sixty);

    // The reservoir capacitor's voltage: for meters and tests.
    float SupplyVoltage() const { return state.supply.voltage; }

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
    void RestAtVariac(float ratio) override;
    void UpdateResponse() override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    // Everything it calls is inlined, so that the loop's states stay in registers.
    [[gnu::flatten]] void Run(const float* const* in, float* const* out, int frames);
    template <class Bank>
    void RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames);

    // Ramp lanes: drive, middle, second shelf, treble; bright, bass path, presence share of the master, master; the
    // switch mix.
    enum Lane { kDrive, kMiddle, kShelf, kTreble, kBright, kBassPath, kPresenceMaster, kMaster, kMix };

    static constexpr float kModeLevelBase = 0.0014192548f;
    static constexpr float kBankSumHz = 8692.2f; // the feedback's low-pass of the output
    static constexpr float kSupplyDrive = 0.14f, kSignalDrive = 1.5f;
    static constexpr float kSettleSeconds = 0.5f;

    void ApplyMode();
    void ApplyTone();
    void UpdateCharge();
    void LoadStageRest();
    void SettleSupply();

    std::unique_ptr<WaveShapingTables::RectifierA2btoA3a> firstValve;
    std::unique_ptr<WaveShapingTables::RectifierR_G2atoA2a> secondValve;
    std::unique_ptr<WaveShapingTables::RectifierG2btoA2b> thirdValve;
    std::unique_ptr<WaveShapingTables::RectifierA2btoA3a> fourthValve;
    std::unique_ptr<WaveShapingTables::RectifierG5batoA5b> inverterP;
    std::unique_ptr<WaveShapingTables::RectifierG5batoA5a> inverterN;
    std::unique_ptr<WaveShapingTables::RectifierR_G7toI67> powerValves;
    ValveLaneTables stages;   // the four triodes, read without their operating fractions
    ValveLaneTables inverter; // halves P and N in lanes 0 and 1
    ValveLaneTables power;

    int internalMode = 3;
    float bass = 0.5f, sag = 0.5f, middle = 0.24f, treble = 0.73f, master = 0.0f;
    float presence = 0.5f, presenceSquare = 0.0f, presenceReciprocal = 1.0f, presenceCube = 0.125f;
    float modeGain = 1.0f, gainLevel = 0.0f, bright = 0.0f;
    float modeLevel = kModeLevelBase, outputMultiplier = 1.0f, feedbackFactor = 0.0f;
    float kCharge = 0.0f;

    Float4 coupling, stageLowPass, cathode, secondCoupling, tone;
    float feedbackHigh = 0.0f, feedbackLow = 0.0f, bankSum = 0.0f;
    float inverterCouplingP = 0.0f, inverterCouplingN = 0.0f, inverterLowPass = 0.0f, inverterHighPass = 0.0f;
    float transformer = 0.0f;
    float supplyRate[3] = {};

    struct State {
        Float4 coupling, stageOut, cathode, secondCoupling;
        Float4 couplingTone;                              // the tone filters on the second couplings, lanes 0 and 1
        float registerTone2 = 0.0f, registerTone3 = 0.0f; // the tone filters on the registers
        float w0 = 0.0f, w1 = 0.0f, w2 = 0.0f, w3 = 0.0f; // the registers into the next triodes and tone filters
        float bankSum = 0.0f, feedbackHigh = 0.0f, feedbackLow = 0.0f;
        Float4 inverterCoupling, inverterLow, inverterHigh; // the inverter's halves P and N in lanes 0 and 1
        Reservoir supply;
        float band = 0.0f, low = 0.0f, node1 = 0.0f, node2 = 0.0f, transformer = 0.0f;
        float firstSupply = 0.0f; // the first stage's own fixed supply
    } state;
};

} // namespace MV::DSP
