#include "dsp/amps/TavHiWatt.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 489.0f,
    .variacSpan = 978.0f,
    .variacFloor = 5.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.0879345611f,
    .gridOffset = 56.0f,
    .chargeDb = 19.0f,
    .loadDb = 46.0f,
    .loadScale = 1566.929f,
};

// A lane mask: all bits set in lane `n`.
Float4 LaneMask(int n) {
    Float4 m;
    m.Set(n, 1.0f);
    return m > Float4(0.5f);
}

} // namespace

TavHiWatt::TavHiWatt()
    : ValveAmpFrame(kPower, kMix) {}

bool TavHiWatt::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    normalValve = std::make_unique<HiWattStage1Norm>();
    normalValve->BuildWorkingTable(true, 0.72f, 40.73803f, 0.01f, true);
    brilliantValve = std::make_unique<HiWattStage1Bril>();
    brilliantValve->BuildWorkingTable(true, 0.704f, 59.566216f, 0.01f, true);
    secondValve = std::make_unique<HiWattStage2>();
    secondValve->BuildWorkingTable(true, 0.834f, 3.0373862f, 0.01f, true);
    thirdValve = std::make_unique<HiWattStage3>();
    thirdValve->BuildWorkingTable(true, 0.406f, 8.709636f, 0.015f, true);
    splitterP = std::make_unique<HiWattSplitterP>();
    splitterP->BuildWorkingTable(true, 0.574f, 20.183664f, 0.0f, true);
    splitterN = std::make_unique<HiWattSplitterN>();
    splitterN->BuildWorkingTable(true, 0.254f, 8.609938f, 0.0f, true);
    powerValves = std::make_unique<HiWattPowerTube>();
    powerValves->BuildWorkingTable(false, 0.68f, 4.265795f, 0.0f, true);
    stages.Bind(0, *normalValve);
    stages.Bind(1, *brilliantValve);
    stages.Bind(2, *secondValve);
    stages.Bind(3, *thirdValve);
    power.Bind(0, *splitterP);
    power.Bind(1, *splitterN);
    power.Bind(2, *powerValves);
    power.Bind(3, *powerValves);
    power.Lanes().feedbackScale = Float4(0.0f);
    powerSection.SetPowerInputScale(power.Lanes().inputScale[2]);

    UpdateTone();
    setParamVolNorm(0.5f);
    setParamVolBril(0.5f);
    setParamPresence(0.5f);
    DefaultPowerSection();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavHiWatt::DoRelease() {
    normalValve.reset();
    brilliantValve.reset();
    secondValve.reset();
    thirdValve.reset();
    splitterP.reset();
    splitterN.reset();
    powerValves.reset();
}

void TavHiWatt::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    coupling = Float4(c(-50.0f), c(-50.0f), c(28.0f), c(28.0f));
    cathode = Float4(c(91.0f), c(97.0f), c(105.0f), c(105.0f));
    stageHighPass = Float4(c(6.0f), c(58.0f), c(0.0f), c(20.0f));
    stageLowPass = Float4(c(125.0f), c(130.0f), c(118.0f), 0.0f);
    toneOnePole = Float4(OnePoleCoefficient(omega, NoteHz(120.0f) * 0.7943282f), 0.0f, 0.0f, 0.0f);
    // The slow feedback path's corner stays at 1480 Hz at every rate.
    const float feedbackSlow = std::min(c(120.0f), c(90.0f));
    envelope = Float4(0.0f, feedbackSlow, c(115.0f), c(115.0f));
    UpdateTone();
    UpdatePresence();
    UpdateResponse();
}

void TavHiWatt::DoReset() {
    const float s = powerSection.StartScale();
    state = State{};
    state.reservoir.voltage = 433.252045f * s;
    state.reservoir.phase = -0.227985516f;
    state.node = Float4(431.076019f, 426.826111f, 324.2854f, 291.856842f) * Float4(s);
    state.nodeInverse = Float4(1.0f) / state.node;
    bank.ResetState();
    resampler.Reset();
}

void TavHiWatt::setParamVolNorm(float x) {
    Request(kVolNorm, 3.55655885f * x * (0.021491f + x * (-0.0698544f + x * (-0.161952f + 1.21032f * x))));
}

// The fitted law crosses zero at 0.28 and turns negative below it: the channel would come back, inverted, as the knob
// went on down. A volume pot only attenuates, so the law stops at silence.
void TavHiWatt::setParamVolBril(float x) {
    Request(kVolBril, std::max(2.82507515f * x * x * (1.38916f * x - 0.38916f), 0.0f));
}

void TavHiWatt::setParamBass(float x) {
    bass = x;
    UpdateTone();
}

void TavHiWatt::setParamMiddle(float x) {
    middle = x;
    UpdateTone();
}

void TavHiWatt::setParamTreble(float x) {
    treble = x;
    UpdateTone();
}

void TavHiWatt::setParamMaster(float x) {
    master = x;
    UpdateTone();
    UpdateBiasShift();
}

void TavHiWatt::setParamPresence(float x) {
    presence = x;
    UpdatePresence();
    UpdateBiasShift();
}

void TavHiWatt::UpdateBiasShift() {
    const float weight = std::max(5.0f * presence - 4.0f, 0.2f) * 0.220471993f * master;
    Request(kBiasShiftA, weight);
    Request(kBiasShiftB, weight);
}

void TavHiWatt::UpdatePresence() {
    const float p = presence;
    const float shelf = p < 0.3f ? 8.333333f * p + 1.0f : std::min(3.75f * p + 2.375f, 5.0f);
    Request(kPresenceShelf, DbGain(shelf));
    Request(kShelfQ3, OnePoleCoefficient(omega, NoteHz(std::clamp(140.0f - 40.0f * p, 120.0f, 128.0f))));
    Request(kThirdLowPass, OnePoleCoefficient(omega, NoteHz(std::min(53.333332f * p + 126.0f, 142.0f))));
    Request(kFeedbackCoefficient, OnePoleCoefficient(omega, NoteHz(100.0f * p - 20.0f)));
    const float slow = std::min(5.0f - 5.0f * p, 1.0f);
    Request(kFastFeedback, (1.0f - slow) * kFeedbackShare);
    Request(kSlowFeedback, slow * kFeedbackShare);
}

// The tone network's shares, corners and dampings: polynomials fitted to the passive stack over the three knobs.
void TavHiWatt::UpdateTone() {
    const float B = bass, M = middle, Tr = treble;
    const float A = 0.9f * M + 0.1f;
    const float Z = master * 0.56234133f;

    const float t = 0.9f * B + 0.1f;
    const float u = ((((654.43f - 108.97f * t) * t - 1161.7f) * t + 779.05f) * t - 132.69f) * t - 38.367f;
    const float v =
        ((((((6902.2f - 1958.3f * t) * t - 9161.4f) * t + 5552.3f) * t - 1476.6f) * t + 178.29f) * t) - 47.667f;
    const float h = DbGain(u + M * (v - u));

    float nq = std::clamp(95.0f - 70.0f * B, 60.0f, 67.0f);
    if (B < 0.5f && M <= 0.778513f)
        nq += ((((185.023f * A - 477.176f) * A + 456.396f) * A - 202.585f) * A + 38.5833f) *
              std::clamp(61.0f - 190.0f * B, 0.0f, 23.0f) * 0.04347826f;
    const float g = NoteHz(nq);

    const float E = std::min((16.726f * B - 31.732f) * B + 3.4685f, -5.0f) +
                    std::clamp(4.0f - 10.0f * B, 0.0f, 1.0f) * std::max(4.0f - 20.0f * M, 0.0f);
    const float F = std::clamp(B, 0.4f, 0.8f);
    const float f = DbGain((2.0f - M) * M * (((85.8221f - 21.8553f * F) * F - 97.8825f) * F + 34.5698f) + E);

    const float H0 = (((38.869f - 23.601f * M) * M + 20.889f) * M - 68.323f) * M + 86.133f;
    const float e = NoteHz(H0 + B * ((((100.23f * M - 247.94f) * M + 231.1f) * M - 109.31f) * M + 80.55f - H0));
    const float d = NoteHz(123.5f - 27.5f * M);

    const float L =
        ((((((1.7775f * A + 4.9036f) * A - 27.579f) * A + 38.587f) * A - 23.578f) * A + 6.711f) * A) + 0.52788f;
    const float Mq = 0.05f * (1.0f - B) + std::min(M / 3.0f + 0.135f, 0.335f);

    const float mx = std::max(B, 0.2f);
    const float c0 = (((110.14f * mx - 254.91f) * mx + 122.91f) * mx + 75.481f) * mx - 65.672f;
    const float c = DbGain(c0 + M * ((((246.79f * mx - 647.11f) * mx + 534.12f) * mx - 111.02f) * mx - 36.483f - c0));
    const float S = ((7.3856f - 5.3957f * M) * M + 0.54609f) * M + 0.62327f;

    const float a = NoteHz(std::clamp(86.0f - 35.0f * B, 58.0f, 65.0f));

    const float A2 = 0.901376f * M + 0.0986244f;
    const float Vt = (((16.489f - 6.1019f * B) * B - 14.748f) * B + 4.5552f) *
                     ((((0.0609704f * A2 - 0.378327f) * A2 + 0.557828f) * A2 - 0.0292631f - 0.0227974f) * 5.30753f);
    const float m2 = std::max(B, 0.262019f);
    const float W = std::min(
        ((((((359.055f - 79.4465f * m2) * m2 - 651.312f) * m2 + 598.662f) * m2 - 286.465f) * m2 + 63.6587f) * m2) -
            4.12977f + Vt,
        1.0f);

    const float m3 = std::max(B, 0.4f);
    const float X = std::max((5.85f - 7.5f * m3) * m3 - 0.655f, 0.115f);
    const float l2 = std::clamp(B, 0.5f, 0.7f);
    const float ab = ((1.25236f - 1.12896f * M) * M + 0.876602f) * M * ((4.75f * l2 - 6.65f) * l2 + 2.6225f - X) + X;

    constexpr float kBassFloor = 0.154884f; // -16.2 dB
    constexpr float kTrebleTop = 0.53089f;  // -5.5 dB
    Request(kBassDirect, (1.0f - Tr) * kBassFloor * Z);
    Request(kTrebleDirect, (c / S) * Tr * Z);
    Request(kBassLow, (1.0f - Tr) * (h - kBassFloor) * Z);
    Request(kTrebleHigh, Tr * (kTrebleTop - c / S) * Z);
    Request(kSecondLow, S - 1.0f);
    Request(kFilterGain0, f);
    Request(kFilterGain1, W);
    Request(kFilterGain2, L);
    Request(kToneQ1, OnePoleCoefficient(omega, g));
    Request(kToneQ2, OnePoleCoefficient(omega, a));
    Request(kFilterF0, OnePoleCoefficient(omega, e));
    Request(kFilterF1, OnePoleCoefficient(omega, (345.55f * A - 694.02f) * A + 544.24f));
    Request(kFilterF2, OnePoleCoefficient(omega, d));
    Request(kFilterD0, 1.0f / Mq);
    Request(kFilterD1, 1.0f / ab);
    Request(kFilterD2, 1.0f / (0.45f - 0.125f * M));
}

void TavHiWatt::ScaleSupply(float ratio) {
    state.reservoir.voltage *= ratio;
    state.node *= Float4(ratio);
    state.nodeInverse = Float4(1.0f) / Max(state.node, Float4(kSupplyFloor));
}

void TavHiWatt::UpdateResponse() {
    const float r = powerSection.Response();
    ladderRate[0] = OnePoleCoefficient(omega, NoteHz(r + 28.0f));
    ladderRate[1] = OnePoleCoefficient(omega, NoteHz(r - 30.0f));
    ladderRate[2] = OnePoleCoefficient(omega, NoteHz(r - 62.0f));
    ladderRate[3] = OnePoleCoefficient(omega, NoteHz(r - 48.0f));
}

void TavHiWatt::MapCabinet() {
    OutputBank::Factors factors;
    if (cabinet.type >= 23 && cabinet.type <= 26) factors.first = 0.5f;
    if (cabinet.type == 19) factors.second = 0.55f;
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, factors);
}

// Without fused multiply-adds on the wide unit: with them the loop carries their rounding round its feedback, and its
// reference render moves by as much as -69.8 dB of its peak; without them it gives the baseline's samples.
void TavHiWatt::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void TavHiWatt::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup7 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 h = coupling, c = cathode, a = stageHighPass, pFixed = stageLowPass, qFixed = toneOnePole,
                 nFixed = envelope;
    const Float4 lane0 = LaneMask(0), lane3 = LaneMask(3);
    const Float4 ladder(ladderRate[0], ladderRate[1], ladderRate[2], ladderRate[3]);
    const Float4 ladderWeight(0.99f, 0.98f, 0.76f, 0.9f);
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const Float4 powerBias(0.0f, 0.0f, gridBias, gridBias);
    const Float4 powerStart = pw.operatingFraction - pw.lower;
    const Float4 splitterScale = pw.inputScale.Shuffle<0, 1, 0, 1>(), splitterStart = powerStart.Shuffle<0, 1, 0, 1>();
    Float4 gridShelf = s.cathode; // the grid shelf's lanes of the cathode filters while the loop runs
    // The first node, which the reservoir feeds, is stepped on its own while the loop runs: the other three follow
    // the previous sub-sample's nodes alone, so that the triodes and the splitter need not wait for the power
    // valves' draw. Lane 0 of the node vector and its reciprocal are not read meanwhile.
    float screenNode = s.node.Get<0>();
    // The stack's state-variable filters: lane 0 on this sub-sample's second stage, lanes 1 to 3 on the tone states
    // alone, in vectors of their own so that the third stage's next input need not wait for this sub-sample's
    // triodes.
    Float4 bandA = s.band, lowA = s.low, bandB = s.band, lowB = s.low;
    // The input triodes' couplings (lanes 0 and 1) and the power grids' (2 and 3), which follow the splitter.
    Float4 inputCoupling = s.coupling, gridCoupling = s.coupling;
    // Lane 2 of the tone one-poles follows the previous tone share alone.
    float heldTone = s.tone.Get<2>();
    // The negative feedback's low-passes (lanes 0 and 1) and the bias-shift envelopes (2 and 3).
    Float4 feedback = s.envelope, biasShift = s.envelope;
    // The power grids' path runs in lanes 2 and 3 of whole vectors (the splitter's pair lookup repeats its outputs
    // there); lanes 0 and 1 of these vectors carry finite values that nothing reads.
    Float4 gridDrive(0.0f, 0.0f, s.splitterP, s.splitterN);

    // Where a vector's filters serve only some of its lanes (the couplings, the bypasses, the tone one-poles, the
    // feedback low-passes), the other lanes take whatever input costs no move: they stay finite, nothing reads them,
    // and the lanes kept are stored back after the loop.
    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    // The loop runs in passes: some 3 % less time than frame by frame.
    WithRamp(r, [&](auto& rr) {
        RunOversampledInPasses(in, out, frames, resampler, rr, kMix, [&](float u) {
            const Float4 g0 = rr.current[0], g1 = rr.current[1], g2 = rr.current[2], g3 = rr.current[3];
            const Float4 q = Select(lane0, qFixed, rr.current[4]);
            const Float4 n = Select(lane0, rr.current[4], nFixed);
            const Float4 p = Select(lane3, rr.current[5], pFixed);
            const Float4 filterF = rr.current[5], filterD = rr.current[6];
            const Float4 node = s.node, inverse = s.nodeInverse;
            // Nodes 1 to 3 follow the nodes before them alone: stepped first, so that the next sub-sample's stages
            // have their supplies as early as can be.
            const Float4 feed = Float4(0.0f, screenNode, node.Get<1>(), node.Get<2>()) * ladderWeight;
            s.node = Max(node + ladder * (feed - node), Float4(kSupplyFloor));
            s.nodeInverse = Reciprocal(s.node);
            // The reservoir's charge for this step waits only for its last voltage; the draw follows the valves.
            const float charged = s.reservoir.Charge(ripple, nominal, kCharge);

            // Input couplings of both input triodes and the power grids.
            const Float4 dIn = Float4(u) - inputCoupling;
            inputCoupling += h * dIn;
            const Float4 d = gridDrive - gridCoupling;
            gridCoupling += h * d;

            // The four triodes; the normal and second stages feed their cathode back at once, the brilliant and third
            // through their bypass low-passes. The grid shelf acts on the power grids' couplings.
            const Float4 z = Float4(dIn.Get<0>(), dIn.Get<1>(), s.secondIn, s.thirdIn) *
                             Float4(inverse.Get<3>(), inverse.Get<3>(), inverse.Get<2>(), inverse.Get<3>());
            const Float4 y = st.Lookup(z * st.inputScale + st.operatingFraction + s.cathodeValue);
            const Float4 fb = st.feedbackScale * y;
            const Float4 gOut = y * Float4(node.Get<3>(), node.Get<3>(), node.Get<2>(), node.Get<3>());
            // The bypass low-passes (lanes 0, 1) and the grid shelf (2, 3) in vectors of their own: the power grids
            // need not wait for this sub-sample's triodes.
            const Float4 e = fb.Shuffle<1, 3, 1, 3>() - s.cathode;
            s.cathode += c * e;
            s.cathodeValue = Float4(fb.Get<0>(), s.cathode.Get<0>(), fb.Get<2>(), s.cathode.Get<1>());
            const Float4 shelf = d - gridShelf;
            gridShelf += c * shelf;
            const Float4 k = d + Float4(kGridShelf) * shelf;

            const Float4 fOut = gOut - s.stageHighPass;
            s.stageHighPass += a * fOut;
            s.stageOut += p * (fOut - s.stageOut);
            const Float4 po = s.stageOut;

            // Tone one-poles and the shares of the stack.
            const float tone0 = s.tone0;
            heldTone += q.Get<2>() * (tone0 - heldTone);
            const float x1 = tone0 + g1.Get<2>() * heldTone;
            const Float4 j = po.Shuffle<2, 2, 2, 3>() - s.tone;
            s.tone += q * j;
            s.tone0 = g0.Get<2>() * po.Get<2>() + g1.Get<0>() * j.Get<0>();
            const float x0 = g0.Get<3>() * po.Get<2>() + g1.Get<1>() * s.tone.Get<1>();
            const float z3 = po.Get<3>() + g1.Get<3>() * j.Get<3>();

            // State-variable filters of the stack, each blended with its input by its gain.
            const Float4 svInB(0.0f, x1, s.tone1, s.tone1);
            const Float4 hpB = svInB - (filterD * bandB + lowB);
            bandB += filterF * hpB;
            lowB += filterF * bandB;
            const Float4 svB = hpB + lowB;
            const Float4 filteredB = svB + g2 * (svInB - svB);
            const float nextThird = filteredB.Get<1>() + filteredB.Get<2>();
            const Float4 svInA(x0, 0.0f, 0.0f, 0.0f);
            const Float4 hpA = svInA - (filterD * bandA + lowA);
            bandA += filterF * hpA;
            lowA += filterF * bandA;
            const Float4 svA = hpA + lowA;
            s.tone1 = (svA + g2 * (svInA - svA)).Get<0>();
            const float nextSecond = g0.Get<0>() * po.Get<0>() + g0.Get<1>() * po.Get<1>();

            // Negative feedback and the bias shift of the power grids. The feedback low-passes (lanes 0, 1) wait for
            // the last output, the bias-shift envelopes (2, 3) only for the grids: in vectors of their own, the power
            // valves need not wait for the output bank.
            const float last = s.lastOut;
            feedback += n * (Float4(last) - feedback);
            biasShift += n * (Min(Float4(kBiasShiftLimit), k * k) - biasShift);
            const float splitterDrive = z3 - (g3.Get<0>() * feedback.Get<0>() + g3.Get<1>() * feedback.Get<1>());
            const float screen = kScreenDrive * screenNode;
            const Float4 valvesIn = k + g3 * biasShift + Float4(screen);

            // Phase splitter and power valves, each in a lookup of its own: the power valves take the splitter's last
            // outputs and need not wait for the tone stack.
            // The splitter's position repeats its pair in lanes 2 and 3, so that its outputs reach the power grids'
            // lanes without a move.
            const Float4 splitterY = pw.LookupPairOfLanesFromStart<0>(
                Float4(splitterDrive) * splitterScale * Float4(inverse.Get<1>()) + splitterStart);
            const Float4 py = pw.LookupUpperPairFromStart(
                (valvesIn * pw.inputScale + powerBias) * Float4(kPowerNormalisation) + powerStart);
            const float v1 = node.Get<1>();
            const float ia = py.Get<2>() * kPowerScale, ib = py.Get<3>() * kPowerScale;
            s.secondIn = nextSecond;
            s.thirdIn = nextThird;
            gridDrive = splitterY * Float4(v1);

            const float result = b.Process(ia - ib);
            s.lastOut = result;

            // Supply: reservoir and the ladder of filter nodes.
            s.reservoir.Draw(charged, kLoad, ia + ib);
            screenNode = std::max(
                screenNode + ladderRate[0] * (s.reservoir.voltage * ladderWeight.Get<0>() - screenNode), kSupplyFloor);
            return result;
        });
    });

    s.cathode = Select(LaneMask(0) | LaneMask(1), s.cathode, gridShelf);
    s.node.Set(0, screenNode);
    s.band = Select(LaneMask(0), bandA, bandB);
    s.tone.Set(2, heldTone);
    s.splitterP = gridDrive.Get<2>();
    s.splitterN = gridDrive.Get<3>();
    s.coupling = Select(LaneMask(0) | LaneMask(1), inputCoupling, gridCoupling);
    s.low = Select(LaneMask(0), lowA, lowB);
    s.envelope = Select(LaneMask(0) | LaneMask(1), feedback, biasShift);
    s.nodeInverse.Set(0, 1.0f / screenNode);
    state = s;
    bank = b;
    for (int v = 0; v < 7; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
