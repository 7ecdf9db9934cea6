#pragma once
// The second lead amplifier: every grid node is a filter section whose output bends where the grid starts to
// conduct, the pre-volume pot is part of the second gain stage's network, the tone stack is a fitted two-path
// network with a state-variable middle filter, and the supply is smoothed by a second-order filter before its ladder.
// Runs at four times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavJCMmk2 : public ValveAmpFrame<ParamRampGroup6> {
public:
    TavJCMmk2();

    void setParamPreVolume(float x);
    void setParamHiGain(bool on);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamMaster(float x);
    void setParamPresence(float x);
    void setParamBias(float x);

    // The reservoir capacitor's voltage: for meters and tests.
    float SupplyVoltage() const { return state.supply.voltage; }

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

    // Ramp lanes, by vector: low-passed shares (bass, treble, boost, second stage); direct shares of the same;
    // direct input gain and the presence, bass and treble high-pass coefficients; the splitter and feedback shelves
    // and the bass and treble low-pass coefficients; the middle amount, frequency, damping and the pre-volume pot;
    // the switch mix and the output gain.
    enum Lane {
        kBassLow,
        kTrebleLow,
        kBoostLow,
        kSecondLow,
        kBassDirect,
        kTrebleDirect,
        kBoostDirect,
        kSecondDirect,
        kDirectInput,
        kPresenceHighPass,
        kBassHighPass,
        kTrebleHighPass,
        kSplitterShelf,
        kFeedbackShelf,
        kBassLowPass,
        kTrebleLowPass,
        kMiddleAmount,
        kMiddleFrequency,
        kMiddleDamping,
        kPot,
        kMix,
        kOutputGain,
    };

    static constexpr float kOutputLevel = 0.0316227786f * (0.354813397f * 0.0855184793f);
    static constexpr float kPowerScale = 484.0f, kPowerNormal = 0.00206611562f;
    static constexpr float kScreenShare = 0.111235961f;
    static constexpr float kSupplyDamping = 0.68f;

    void UpdateGain();
    void UpdateTone();
    void UpdatePresence();
    void SetPotSection(GridConductionSection& section, float g) const;
    void LoadRest();

    std::unique_ptr<WaveShapingTables::JCM800BoostStage> boostValve;
    std::unique_ptr<WaveShapingTables::JCM800Stage1> firstValve;
    std::unique_ptr<WaveShapingTables::JCM800Stage2> secondValve;
    std::unique_ptr<WaveShapingTables::JCM800SplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::JCM800SplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::JCM800PowerTube> powerValves;
    ValveLaneTables preamp; // boost (twice), first stage, second stage
    ValveLaneTables output; // the two power valves, splitter P and N
    float boostOutputFactor = 0.0f;

    float preVolume = 0.5f, bass = 0.5f, middle = 0.5f, treble = 0.5f, master = 0.5f, presence = 0.5f;
    bool hiGain = false;
    bool recompute = false;

    // Bilinear parts of the pot-dependent section: constant, g and g^2 parts of each polynomial's coefficients.
    struct PotPolynomial {
        float c[3][3]; // [power of g][coefficient 0, 1, 2]
    };
    PotPolynomial potN{}, potD{}, potM{};

    GridConductionSection gridFirst, gridSecond;
    Float4 preampLowPass, outputLowPass;
    float boostPathLowPass = 0.0f, secondOutputLowPass = 0.0f, splitterShelf = 0.0f;
    float supplyFrequency = 0.0f, ladderRate = 0.0f;
    Float4 middleFrequency, middleDamping; // the state-variable filters: middle, -, supply, -

    struct State {
        Float4 p1, p2, toneLow, shelf;
        Float4 band, low;        // the middle filter, lanes 0 and 1, and the supply's filter, lanes 2 and 3
        Float4 carry, carryTone; // the inputs of the first stages (lanes 0, 2) and of the tone stack (lanes 0, 1)
        Reservoir supply;
        Float4 node, nodeInverse; // the supply ladder's nodes: first (the splitter's), second, third; lane 3 unread
        Float4 stageNode, stageInverse; // the stages' supplies: the boost factor, second, second and first nodes
    } state;
};

} // namespace MV::DSP
