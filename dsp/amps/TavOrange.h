#pragma once
// The single-channel amplifier with the stepped filter control: three triodes with a passive bass and treble network
// and a gain network between them, a level-dependent bias shift with a soft grid limiter on the second triode, the
// five-position filter control, negative feedback with presence, a phase splitter, push-pull power valves with master
// after the splitter, and a supply smoothed by a second-order filter that feeds the screens and the preamplifier.
// Runs at four times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavOrange : public ValveAmpFrame<ParamRampGroup5> {
public:
    TavOrange();

    void setParamGain(float x);
    void setParamBass(float x);
    void setParamTreble(float x);
    void setParamMaster(float x);
    void setParamPresence(float x);
    // The filter control: positions 0 .. 4 at 0, 0.25, .. 1, interpolated between.
    void setParamFAC(float x);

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
    void Run(const float* const* in, float* const* out, int frames);

    // Ramp lanes: treble level, bass shelf, presence amount, filter-control gain; gain-network shares (low-passed and
    // direct), master, the filter control's second corner; bass corner, tone output low-pass, treble high-pass, bass
    // low-pass; treble input low-pass, gain-network low-pass, the filter control's first corner, presence high-pass;
    // the switch mix.
    enum Lane {
        kTrebleLevel,
        kBassShelf,
        kPresenceAmount,
        kFilterGain,
        kGainLow,
        kGainDirect,
        kMaster,
        kFilterCornerB,
        kBassCorner,
        kToneLowPass,
        kTrebleHighPass,
        kBassLowPass,
        kTrebleInput,
        kGainCorner,
        kFilterCornerA,
        kPresenceHighPass,
        kMix,
    };

    static constexpr float kInputGain = 3.1622777f;
    static constexpr float kOutputGain = 0.354813397f * 0.0837702826f;
    static constexpr float kOutputNormal = 0.0316227749f;
    static constexpr float kFeedback = -0.0843392983f / kOutputNormal;
    static constexpr float kSecondCathode = -0.0063793105f;
    static constexpr float kFirstCathode = -0.01f / kInputGain;
    static constexpr float kThirdCathode = -0.0015384617f;
    static constexpr float kSupplyShare = 0.88f, kPreampShare = 0.79f;
    static constexpr float kToneScale = 0.141252995f;
    static constexpr float kPowerNormal = 0.001f, kPowerScale = 998.929993f;
    static constexpr float kScreenDrive = 0.12f;
    static constexpr float kBrightShelf = -0.25f;
    static constexpr float kSupplyDamping = 0.86666667f;

    void UpdateTrebleCorner();

    std::unique_ptr<WaveShapingTables::OrangeStage1> firstValve;
    std::unique_ptr<WaveShapingTables::OrangeStage2> secondValve;
    std::unique_ptr<WaveShapingTables::OrangeStage3> thirdValve;
    std::unique_ptr<WaveShapingTables::OrangeSplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::OrangeSplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::TweedLuxPowerTube> powerValves;
    ValveLaneTables triodes; // second, first, third triode (lane 3 unused)
    ValveLaneTables outputs; // splitter P, splitter N, the two power valves
    ValveLaneTables power;   // the power valves in every lane: the pair is looked up in lanes 0 and 1
    float secondRestOutput = 0.0f;

    float gain = 0.5f, bass = 0.5f, treble = 0.5f, presence = 0.5f, filterControl = 0.5f;

    float detector = 0.0f, preampSupply = 0.0f, bright = 0.0f;
    float secondCoupling = 0.0f, inputCoupling = 0.0f, secondOutput = 0.0f, firstHighPass = 0.0f, thirdHighPass = 0.0f;
    float powerOutput = 0.0f, splitterOutput = 0.0f, cathode = 0.0f, outputHighPass = 0.0f, supplyFilter = 0.0f;

    // The output section: four monic second-order sections, lane gains after them.
    Float4 c1, c2, a1, a2, laneGain;

    // The sub-sample's state, grouped by what each value waits for: each triode on its own, the power stage with the
    // feedback, the tone network, and the supply. A vector holds values of one group only, so that no value waits for
    // a lookup of another group that it does not depend on.
    struct State {
        float secondCoupling = 0.0f, secondStage = 0.0f, secondHighPass = 0.0f, secondCathode = 0.0f;
        float firstCoupling = 0.0f, firstStage = 0.0f, firstHighPass = 0.0f, firstCathode = 0.0f;
        float thirdStage = 0.0f, thirdHighPass = 0.0f;
        float bassCoupling = 0.0f, trebleCoupling = 0.0f; // B: the tone network's bass and treble paths
        float brightSlow = 0.0f, trebleSlow = 0.0f;       // S: the bright and treble inputs' detectors
        Float4 splitter;                                  // T: the splitter outputs' low-passes (lanes 0 and 1)
        Float4 splitterDrive;                      // D: the power valves' drives from the splitter (lanes 0 and 1)
        float driveLevel = 0.0f;                   // S0: the second triode's drive level, for the next sub-sample
        float preampSlow = 0.0f;                   // S1: the preamplifier supply's detector
        float firstOut = 0.0f;                     // Q2: the first triode's output
        float toneOut = 0.0f, toneHighPass = 0.0f; // P3 and M3: the tone network's low-pass and high-pass
        float gainLow = 0.0f, powerLow = 0.0f;     // T0 and T1: the gain network's and the power output's
        float feedbackCathode = 0.0f, preampCathode = 0.0f; // Gk2 and Gk3 (Q1)
        float secondIn = 0.0f;                              // the second triode's next grid input, limited
        float thirdInput = 0.0f;                            // D0 - G2, the third triode's next input
        Reservoir supply;
        float band = 0.0f, low = 0.0f, outputHighPass = 0.0f;
        Float4 s1, s2;
    } state;
};

} // namespace MV::DSP
