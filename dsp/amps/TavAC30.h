#pragma once
// The two-channel amplifier without negative feedback: the normal channel from the first triode through its volume,
// the brilliant channel through a second triode and a treble and bass network, a mixer pair, the tone-cut network,
// cathode-biased push-pull power valves whose grids also carry the tremolo, and a supply with mains ripple and sag.
// Runs at four times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavAC30 : public ValveAmpFrame<ParamRampGroup3> {
public:
    TavAC30();

    // Tempo and position arrive but leave the tremolo free-running.
    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }

    void setParamNormalVolume(float x);
    void setParamBrilliantVolume(float x);
    void setParamBass(float x);
    void setParamTreble(float x);
    void setParamToneCut(float x);
    void setParamTremoloSpeed(float x);
    void setParamTremoloDepth(float x);
    void setParamBias(float x);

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

    // Ramp lanes: tone-cut direct shares (two), tone-cut low-passed shares (two); brilliant volume, treble-network
    // direct share, normal volume, unused; brilliant loading share, treble share, bass share, the switch mix.
    enum Lane {
        kCutDirectA,
        kCutDirectB,
        kCutLowA,
        kCutLowB,
        kBrilliant,
        kTrebleDirect,
        kNormal,
        kUnused,
        kBrilliantLoad,
        kTrebleShare,
        kBassShare,
        kMix
    };

    static constexpr float kOutputScale = 0.354813397f * 0.00119941647f;
    static constexpr float kGridBias = -7.3f; // volts, fixed: the power valves are cathode biased
    static constexpr float kScreenShare = 0.056f;
    static constexpr float kToneCutLevel = 0.631f;

    void UpdateTrebleBass();
    void ScaleSupply(float ratio);

    std::unique_ptr<WaveShapingTables::AC30IntoA1a> firstValve;
    std::unique_ptr<WaveShapingTables::AC30A1atoK2a> brilliantValve;
    std::unique_ptr<WaveShapingTables::AC30MixtoA5B> mixerB;
    std::unique_ptr<WaveShapingTables::AC30MixtoA5A> mixerA;
    std::unique_ptr<WaveShapingTables::AC30G89toI89> powerValves;
    ValveLaneTables stages; // first triode, brilliant triode, mixer B, mixer A
    ValveLaneTables power;

    float bass = 0.5f, treble = 0.5f, tremoloRate = 4.5f;
    float cathodeFeedback = 0.055f;

    Float4 coupling, stageLowPass, cathode, toneInput, toneSecond;
    Float4 gridCoupling; // lanes 0 and 1
    float currentLowPass = 0.0f, outputLowPass = 0.0f, outputHighPass = 0.0f;
    float ladderRate[4] = {};
    float tremoloIncrement = 0.0f;
    float tremoloDepth = 5.0f;
    bool tremoloOn = true;

    float outputScale = kOutputScale;

    struct State {
        Float4 coupling, stageOut, cathode, toneInput, toneSecond, gridCoupling;
        float brilliantDrive = 0.0f, mixerDrive = 0.0f;
        float currentSum = 0.0f, difference = 0.0f, outputHighPass = 0.0f;
        Reservoir reservoir;
        float nodeCurrent = 0.0f, node2 = 0.0f, node3 = 0.0f, filterCap = 0.0f;
        Float4 stageSupply, stageSupplyInverse;
        float powerSupplyInverse = 0.0f;
        float tremoloPhase = 0.0f;
        float tremoloSign = 1.0f;
    } state;
};

} // namespace MV::DSP
