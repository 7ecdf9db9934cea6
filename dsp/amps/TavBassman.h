#pragma once
// The two-channel vintage amplifier: a first triode stage feeding a normal and a bright volume (with
// its bright capacitor), a second triode stage, the passive bass/middle/treble stack, presence in the negative
// feedback loop, a long-tail phase splitter, a push-pull power stage, the output transformer and a supply with mains
// ripple and sag. Runs at four times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavBassman : public ValveAmpFrame<ParamRampGroup3> {
public:
    TavBassman();

    void setParamVolNormal(float x);
    void setParamVolBright(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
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

    // Ramp lanes: direct feedback share, middle tap, normal volume, treble tap; low-passed feedback share, bass tap,
    // bright volume, bright-capacitor boost; the switch mix.
    enum Lane { kB0, kB1, kB2, kB3, kC0, kC1, kC2, kC3, kMix };

    static constexpr float kInputGain = 2.5f;
    static constexpr float kOutputLevel = 0.354813397f * 0.00062945002f;
    static constexpr float kPresenceShare = 0.00944864191f;
    static constexpr float kSplitterDrive = 0.5623f;
    static constexpr float kFilterCapDrive = 0.14f;
    static constexpr float kRestCentre = 470.0f; // volts at which the rest values below hold

    void UpdateTone();
    void UpdateBass();
    void ScaleSupply(float ratio);

    std::unique_ptr<WaveShapingTables::BassmanBright1toV11> firstStage;
    std::unique_ptr<WaveShapingTables::BassmanV11toV28> secondStage;
    std::unique_ptr<WaveShapingTables::PlexiG3AtoA3A> splitterA;
    std::unique_ptr<WaveShapingTables::PlexiG3AtoA3B> splitterB;
    std::unique_ptr<WaveShapingTables::PlexiG4toIA4> powerValves;
    ValveLaneTables stages; // first stage, second stage, splitter A, splitter B
    ValveLaneTables power;  // the two push-pull halves in lanes 0 and 1

    float bass = 0.5f, mid = 0.0f, trebleAttenuation = 1.0f, bassGain = 0.0f;

    // Coefficients.
    Float4 toneInput;    // E: feedback high-pass, bass, volume coupling, treble high-pass
    Float4 toneSecond;   // L: presence low-pass, bass, bright low-pass, unused
    Float4 coupling;     // H: stage input couplings
    Float4 stageLowPass; // P
    Float4 cathode;      // F: the first stage's cathode bypass
    Float4 splitterCoupling;
    float feedbackLowPass = 0.0f;
    float ladderRate[4] = {};

    struct State {
        Float4 toneInput, toneSecond, coupling, stageOut, cathode, splitter;
        float feedback = 0.0f;
        Reservoir reservoir;
        float ladder[4] = {}; // node-0 current, node 1, node 2, output transformer
        float filterCap = 0.0f;
        Float4 stageSupply, stageSupplyInverse;
        float powerSupplyInverse = 0.0f;
    } state;
};

} // namespace MV::DSP
