#pragma once
// The hot-rodded plexi: two input channels whose volume pots load each other at the second triode's grid, a third gain
// stage, the three-knob tone stack with its resonant middle, presence in the feedback loop and a push-pull pair. Every
// grid is a filter section that bends where the grid conducts; the volume network runs in double precision with
// coefficients polynomial in the two pot positions. Runs at four times the host rate; mono in (the mean of both
// inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <algorithm>
#include <memory>

namespace MV::DSP {

class TavModPlexi : public ValveAmpFrame<ParamRampGroup6, 2> {
public:
    TavModPlexi();

    void setParamVolume1(float x);
    void setParamVolume2(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamPresence(float x);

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
    void DoSwitchOn(bool smooth) override;
    void MapCabinet() override;
    void RestAtVariac(float /*ratio*/) override { LoadRest(); }
    void RestAtPowerSettings() override { LoadRest(); }
    void UpdateResponse() override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    void Run(const float* const* in, float* const* out, int frames);
    template <class Bank>
    void RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames);

    // Ramp lanes, by vector: the four output filters (presence, feedback, bass and treble low-passes); the middle
    // frequency, the bright low-pass and the bass and treble high-passes; the presence and feedback shelves and the
    // low-passed bass and treble shares; the two pot positions and the direct bass and treble shares; the middle
    // amount and damping and the bright blend; the switch mix.
    enum Lane {
        kPresenceLowPass,
        kFeedbackLowPass,
        kBassLowPass,
        kTrebleLowPass,
        kMiddleFrequency,
        kBrightLowPass,
        kBassHighPass,
        kTrebleHighPass,
        kPresenceShelf,
        kFeedbackShelf,
        kBassLow,
        kTrebleLow,
        kPot1,
        kPot2,
        kBassDirect,
        kTrebleDirect,
        kMiddleAmount,
        kMiddleDamping,
        kBrightLow,
        kBrightDirect,
        kMix,
    };

    // The two pots' network at the second triode's grid (third order) and the phase inverter's input with the
    // feedback (first order), both in double precision. Each bends where its grid conducts: the signal passed on is
    // linearSlope x + min(0, bendSlope x + bendOffset) and the grid current max(0, loadSlope x + loadOffset), which
    // is the grid section's piecewise rule without a branch (the bend is a compression, bendSlope < 0).
    struct Bend {
        double linearSlope, bendSlope, bendOffset, loadSlope, loadOffset;

        void Set(double a0, double m0, double conduction, double threshold);
    };
    struct VolumeNetwork {
        double b[4], a[4], c[4]; // lane 0: feed-forward, feedback and grid-current terms (index 0 of a unused)
        Bend bend;
        double pb0, pb1, pa1, pc1; // lane 1
        Bend pBend;
    };
    // The bilinear coefficients of the pot network by monomial p1^i p2^j: [polynomial N, D, M][z power][i][j].
    struct NetworkLanes;
    struct PotTable {
        double z[3][4][3][3];
    };

    void UpdateVolume1();
    void UpdateVolume2();
    void UpdateTone();
    void UpdatePresence();
    void SetPotNetwork(VolumeNetwork& v, double p1, double p2) const;
    void LoadRest();

    std::unique_ptr<WaveShapingTables::ModPlexiStage1> stage1;
    std::unique_ptr<WaveShapingTables::ModPlexiStage2> stage2;
    std::unique_ptr<WaveShapingTables::ModPlexiStage3> stage3;
    std::unique_ptr<WaveShapingTables::ModPlexiSplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::ModPlexiSplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::ModPlexiPowerTube> powerValves;
    ValveLaneTables groupA; // -, second triode, splitter P and N
    ValveLaneTables groupB; // first triode, third triode, the two power valves

    float volume1 = 0.5f, volume2 = 0.5f, bass = 0.5f, middle = 0.5f, treble = 0.5f, presence = 0.5f;
    bool recompute = false;

    PotTable pot{};
    VolumeNetwork network{};
    GridConductionSection grids; // first triode, third triode, the two power valves
    Float4 groupALowPass, groupBLowPass;
    float supplyFilter = 0.0f;
    Float4 ladderRate;

    struct State {
        double s1, s2, s3, p1;       // the volume network: pot lane states, phase inverter input
        Float4 a, b;                 // low-passed outputs of the two valve groups
        Float4 feed;                 // w2, w3: what each sub-sample leaves for the next on the tone stack's paths
        double first, inverterInput; // w0, w1: the first triode's output and the phase inverter's next input
        Float4 output;               // the output filters: presence, feedback, bass, treble
        Float4 toneHigh;             // bass and treble high-pass states (lanes 2, 3)
        float middleBand, middleLow;
        Reservoir supply;
        float filterRate, filterVoltage; // the supply's second-order filter: rate state and smoothed voltage
        Float4 node, nodeInverse;        // the ladder, lanes 1 .. 3 (lane 0 unused)
    } state{};
};

} // namespace MV::DSP
