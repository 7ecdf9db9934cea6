#pragma once
// The two-channel high-gain amplifier: an input triode feeding either the lead channel (two drive triodes and a
// third after the interstage network) or the clean channel, a common triode after the tone network, a phase
// inverter into push-pull power valves, and feedback loops from the speaker, the supply and the tone network back
// into the preamp. Runs at four times the host rate; mono in (the mean of both inputs), the same result on both
// outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavUeberschall : public ValveAmpFrame<ParamRampGroup7> {
public:
    TavUeberschall();

    // true selects the lead channel. While playing, the common stage fades out, the channel changes, and it fades in.
    void setParamChannel(bool lead);
    void setParamGain(float x);
    void setParamBass(float x);
    void setParamMiddle(float x);
    void setParamTreble(float x);
    void setParamPresence(float x);
    void setParamVolume(float x);
    void setParamMaster(float x);
    // The mains, Variac, bias, sag and response knobs and the cabinet are the frame's.

    bool LeadChannel() const { return lead; }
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

    // Ramp lanes, four to a vector.
    enum Lane {
        kCommonMix = 0, // tone-mix weight of the common stage's output
        kFeedbackMix0,  // tone-mix weights of the feedback node and its two coupled copies
        kFeedbackMix1,
        kFeedbackMix2,
        kOutputLevel = 4, // also the blend of the supply filter
        kBlend1,
        kBlend2,
        kBlend3,
        kNet0 = 8, // interstage network weights
        kNet1,
        kNet2,
        kNet3,
        kNet4 = 12, // common-input and network weights
        kNet5,
        kNet6,
        kNet7,
        kNetPole0 = 16, // interstage one-pole coefficients
        kNetPole1,
        kNetPole2,
        kNetPole3,
        kCommonLowPass = 20,
        kSecondCoupling,
        kNetH2,
        kNetH3, // lead: network filter H3; clean: feedback filter 3
        kFeedbackPole2 = 24,
        kDamping1, // lead: feedback filter 1; clean: feedback filter 3
        kDamping2,
        kMix,
    };

    static constexpr float kBankLevel = 0.014628886f;
    static constexpr float kLeadLevel = 0.012589253f;
    static constexpr float kCleanLevel = 0.1f;
    static constexpr float kLeadInterstage = -0.2920542f;
    static constexpr float kCleanInterstage = 0.67880404f;
    static constexpr float kVariacCentre = 540.0f;

    float Coef(float hz) const { return std::min(1.0f, omega * hz); }
    float NoteCoef(float note) const { return Coef(NoteHz(note)); }
    void Request(int lane, float value) { ramp.SetTarget(lane, value); }
    void Commit(bool alwaysGlide = false);

    void ApplyChannel();
    void LoadChannelCoefficients();
    void LoadOperatingPoint();
    void RunChannelLaws();
    void MasterLaw();
    void LeadGainLaw();
    void LeadToneLaw();
    void LeadPresenceLaw();
    void CleanGainBassLaw();
    void CleanToneLaw();

    std::unique_ptr<WaveShapingTables::UeberschallInput> inputValve;
    std::unique_ptr<WaveShapingTables::UeberschallDrive1> drive1Valve;
    std::unique_ptr<WaveShapingTables::UeberschallDrive2> drive2Valve;
    std::unique_ptr<WaveShapingTables::UeberschallDrive3> drive3Valve;
    std::unique_ptr<WaveShapingTables::UeberschallClean> cleanValve;
    std::unique_ptr<WaveShapingTables::UeberschallCommon> commonValve;
    std::unique_ptr<WaveShapingTables::UeberschallSplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::UeberschallSplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::PlexiG4toIA4> powerValves;
    ValveLaneTables stages; // drive 2, drive 1 or clean, input, common
    ValveLaneTables power;  // inverter halves, valves A and B
    ValveStage drive3;

    float gain = 0.5f, bass = 0.5f, middle = 0.5f, treble = 0.5f, presence = 0.5f, volume = 0.5f, master = 0.5f;
    bool lead = true, requestedLead = true, switchPending = false;
    float interstage = kLeadInterstage;

    // Fixed per rate (and channel).
    Float4 firstCoupling, cathode, stageLowPass, secondCoupling, filterT;
    float inverterLowPass = 0.0f, transformerHighPass = 0.0f;
    float ladderPole[4] = {};
    float netH0 = 0.0f, netH1 = 0.0f, netH3 = 0.0f; // the ones not ramped
    float feedbackPole0 = 0.0f, feedbackPole1 = 0.0f, feedbackPole3 = 0.0f;
    float damping1 = 0.0f, damping3 = 0.0f;

    struct State {
        Float4 input, coupling, feedback, cathode, stageOut, secondCoupling;
        Float4 supplyGain, supplyInverse; // G2 and G1
        Float4 t;                         // T0..T3
        Float4 net;                       // F0..F3
        Float4 band, low;                 // feedback filters Z and U
        float h[4] = {};
        float fifthFeedback = 0.0f;
        float inverterP = 0.0f, inverterN = 0.0f, transformer = 0.0f;
        // In double precision: at the ladder's lowest corners a float node stops short of its rest by up to a volt
        // or so, and stays wherever a burst left it.
        double ladder[4] = {};
        float ladderInverse0 = 0.0f;
        float a = 0.0f, b = 0.0f, feedback3 = 0.0f; // clean network registers, feedback filter 3's output
        float r = 0.0f;                             // the feedback node
        Reservoir supply;
    } state;
};

} // namespace MV::DSP
