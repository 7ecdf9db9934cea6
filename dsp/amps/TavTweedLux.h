#pragma once
// The small two-channel amplifier: a first triode shared by a normal and a bright volume, one tone control that
// interacts with both, a second triode, a phase splitter, cathode-biased push-pull power valves whose bias shifts
// with grid current, the output transformer and a supply with mains ripple and sag. Runs at four times the host rate
// with the output bank after the decimation; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavTweedLux : public ValveAmpFrame<ParamRampGroup5> {
public:
    TavTweedLux();

    void setParamVolBright(float x);
    void setParamVolNormal(float x);
    void setParamTone(float x);
    // The frame's Variac law; switched off, the supply also catches up with a Variac that was still slewing.
    void setParamVariac(float x) {
        ValveAmpFrame::setParamVariac(x);
        if (IsOff() && nominal != powerSection.Variac()) RestAtVariac(1.0f);
    }
    // The power valves' cathode bias, -0.5 x; the mains, sag and response knobs are the frame's.
    void setParamBias(float x);

    float SupplyVoltage() const { return state.supply.voltage; }
    // The supply's nominal voltage, which follows the Variac by 0.5 V per block while playing.
    float NominalVoltage() const { return nominal; }

    // The knob network's values for one channel: branch weights as shares of the channel gain and the branch time
    // constants in seconds (0 where a branch does not filter at this rate). For tests and displays.
    struct Branches {
        float weight[3];
        float seconds[3];
    };
    Branches NormalBranches() const;
    Branches BrightBranches() const;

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
    void MapCabinet() override;
    void RestAtVariac(float ratio) override;
    void UpdateResponse() override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    void Run(const float* const* in, float* const* out, int frames);

    enum Lane {
        kNormalCoupling = 0,
        kBrightCoupling,
        kNormalTreblePole,
        kBrightTreblePole,
        kMix = 4,
        kNormalTrebleGain = 6,
        kBrightTrebleGain,
        kNormalPole0 = 8,
        kNormalPole1,
        kBrightPole0,
        kBrightPole1,
        kNormalWeight0 = 12,
        kNormalWeight1,
        kBrightWeight0,
        kBrightWeight1,
        kNormalPole2 = 16,
        kNormalWeight2,
        kBrightHighWeight,
        kBrightHighPole,
    };

    void UpdateNormal();
    void UpdateBright();
    void UpdateTreble(bool bright);
    void UpdatePowerScale() { powerScale = 726.0f / std::max(50.0f, 0.588235319f * nominal); }
    // The next preamp supply from the state as it stands: for rests.
    void SettlePreampSupply();
    void Commit();
    float Pole(float seconds) const { return seconds > period ? period / seconds : 1.0f; }

    std::unique_ptr<WaveShapingTables::TweedLuxStage1> firstValve;
    std::unique_ptr<WaveShapingTables::TweedLuxStage2> secondValve;
    std::unique_ptr<WaveShapingTables::TweedLuxSplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::TweedLuxSplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::TweedLuxPowerTube> powerValves;
    ValveLaneTables stages; // first triode, second triode, splitter P, splitter N
    ValveLaneTables power;  // the two power valves, the second a little further up its curve

    float bright = 0.5f, normal = 0.5f, tone = 0.5f;
    float nominal = 595.0f, cathodeBias = -0.25f;
    float powerScale = 726.0f / 350.0f;

    float ladderRate[4] = {};
    Float4 supplyPoles; // input coupling, cathode-bias smoothing, preamp supply, none
    float cathodeA = 0.0f, cathodeB = 0.0f, splitterCoupling = 0.0f, discharge = 0.0f, charge = 0.0f;

    struct State {
        Float4 x, s, j, a, b, l, g;
        Reservoir supply;
        Float4 n;            // the output transformer's nodes 0 and 1, the preamp and the power nodes
        float preamp = 0.0f; // the preamp supply's input, lane 2 of x
        float bias = 0.0f;   // lane 1 of s after its next step: the power valves' cathode bias
        // The preamp supply for the next sub-sample (lane 2 of s after its next step, floored), formed at the end of
        // each sub-sample straight from the reservoir's new voltage.
        float preampSupply = 0.0f;
    } state;
};

} // namespace MV::DSP
