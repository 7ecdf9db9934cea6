#pragma once
// The three-mode high-gain amplifier: a first triode, a gain network with a bright shelf before the second triode,
// a third and a fourth triode, a four-capacitor tone stack stepped as a state-space model, master, presence and
// negative feedback, a phase splitter into push-pull power valves, and a supply with ripple, sag and a resonant
// filter ahead of its ladder. Every valve grid is fed through a network that bends where the grid starts to
// conduct. Runs at four times the host rate; mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavRectifierGrWk : public ValveAmpFrame<ParamRampGroup5> {
public:
    TavRectifierGrWk();

    void setParamGain(float x);
    void setParamMaster(float x);
    void setParamPresence(float x);
    // 0, 1 or 2; other values are kept and treated as the nearest circuit for each section.
    void setParamMode(int mode);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    // The frame's Variac, bias and sag laws; switched off, the supply and the grids then settle at their new rest.
    // The mains and response knobs and the cabinet are the frame's.
    void setParamVariac(float x) {
        ValveAmpFrame::setParamVariac(x);
        SettleIfOff();
    }
    void setParamBias(float x) {
        ValveAmpFrame::setParamBias(x);
        SettleIfOff();
    }
    void setParamSag(float x) {
        ValveAmpFrame::setParamSag(x);
        SettleIfOff();
    }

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
    void UpdateResponse() override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    // Everything it calls is inlined, so that the loop's states stay in registers.
    [[gnu::flatten]] void Run(const float* const* in, float* const* out, int frames);
    // The loop on `outputBank`: the model's OutputBank, or its first-order section alone where the cabinet lies there.
    template <class Bank>
    void RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames);

    enum Lane {
        kMasterGain = 0,
        kFeedbackShare,
        kPresenceBoost,
        kFilteredFeedbackShare,
        kModeGain = 4,
        kBrightShare,
        kShelf1,
        kShelf2,
        kInputShare = 8,
        kFirstStageShare,
        kDirectShare0,
        kDirectShare1,
        kFirstLowPass = 12,
        kBrightPole,
        kShelfPole1,
        kShelfPole2,
        kToneFade = 16,
        kFeedbackHighPass,
        kPresenceHighPass,
        kMix,
    };

    // The grid network of four valve stages: linear up to the conduction threshold, then a second slope that also
    // loads the network's state. Solved with the bilinear rule at the rate set up.
    struct GridNetwork {
        Float4 k1, k2, k3, k4, threshold, inverseN, conductingGain, conductingOffset, inverseConducting;
        // The conducting branch with its divisor folded in: y = v overSlope - overShift, ex = v inverseConducting -
        // extraShift.
        Float4 overSlope, overShift, extraShift;
        Float4 s;
        Float4 Process(Float4 in) { return Step(in, k1 * in + s); }
        // The output and the state update for an input whose v = k1 in + s is known. Each branch is chosen by the
        // comparison with the threshold itself, so that the wide unit blends on the comparison's mask as it stands.
        Float4 Step(Float4 in, Float4 v) {
            const Float4 y = SelectAbove(v, threshold, v * overSlope - overShift, v * inverseN);
            const Float4 ex = SelectAbove(v, threshold, v * inverseConducting - extraShift, Float4(0.0f));
            s = k2 * in - k3 * y + k4 * ex;
            extra = ex;
            return y;
        }
        Float4 extra;
        // Loads the state at rest with a constant input and returns the output there.
        Float4 Rest(Float4 in);
        void Set(int lane, double n, double k, double g, double u, double c1, double c2, double c3, double c4);
    };

    // The tone stack as x' = x + A x + b in, y = c x + d in, A by columns.
    struct ToneModel {
        Float4 column[4], b, c;
        float d = 0.0f;
        Float4 x;
        // The output without the direct term: y = Output() + d in.
        float Output() const { return HorizontalSum(c * x); }
        void Advance(float in) {
            x += column[0] * x.Broadcast<0>() + column[1] * x.Broadcast<1>() + column[2] * x.Broadcast<2>() +
                 column[3] * x.Broadcast<3>() + b * Float4(in);
        }
    };

    void UpdateGain();
    void UpdateMasterPresence();
    // `fade`: cross-fade from the previous model over one glide, else the new one starts at once from rest.
    void UpdateTone(bool fade);
    // Loads the rest of the supply and of the grid networks with no signal.
    void Settle();
    void SettleSupply();
    void SettleGrids();
    void SettleIfOff() {
        if (IsOff()) Settle();
    }
    void Commit();

    std::unique_ptr<WaveShapingTables::RectifierGrWkStage1> stage1;
    std::unique_ptr<WaveShapingTables::RectifierGrWkStage2> stage2;
    std::unique_ptr<WaveShapingTables::RectifierGrWkStage3> stage3;
    std::unique_ptr<WaveShapingTables::RectifierGrWkStage4> stage4;
    std::unique_ptr<WaveShapingTables::RectifierGrWkSplitterP> splitterP;
    std::unique_ptr<WaveShapingTables::RectifierGrWkSplitterN> splitterN;
    std::unique_ptr<WaveShapingTables::RectifierGrWkPowerTube> powerTube;
    ValveLaneTables first;  // first stage, third stage, splitter halves
    ValveLaneTables second; // second stage, fourth stage, the two power valves

    float gain = 0.5f, bass = -1.0f, mid = -1.0f, treble = -1.0f, presence = -1.0f, master = 0.5f;
    int mode = -1;
    bool toneRecompute = false, toneFading = false;

    float ladderRate[4] = {};

    float cathodeLowPass = 0.0f;
    Float4 firstLowPass;  // lane 0 from the ramp
    Float4 secondLowPass; // SB
    Float4 pipeLowPass;
    float brightLowPass = 0.0f;
    // The second stage's network is of second order: its extra state's input, feedback and conduction weights.
    float secondStageDrive = 0.0f, secondStageLoad = 0.0f, secondStageExtra = 0.0f;
    GridNetwork firstNetwork, secondNetwork;
    ToneModel tone, oldTone;

    struct State {
        Float4 pipe, h, firstOut, q, secondOut;
        Float4 firstS, secondS;
        float secondZ = 0.0f;
        float fb = 0.0f, yp = 0.0f, blend = 0.0f;
        float bankHeld = 0.0f; // the output bank's state sum before the step that gave yp
        Reservoir supply;
        float n0 = 0.0f, vc = 0.0f;
        Float4 nodes;   // N1, N2, N3 and N1 again, as the stages read them
        Float4 inverse; // their reciprocals
    } state;
};

} // namespace MV::DSP
