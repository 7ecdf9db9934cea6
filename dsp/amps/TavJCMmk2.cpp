#include "dsp/amps/TavJCMmk2.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 413.0f,
    .variacSpan = 826.0f, // V = 826 x: the centre lies at 413
    .variacFloor = 5.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.0726392269f,
    .gridOffset = 37.8f,
    .chargeDb = 13.0f,
    .loadDb = 40.0f,
    .loadScale = 1000.0f,
};

// A polynomial in s of at most second order, taken through the bilinear map with S = 2 fs4 (scaled by (1 + 1/z)^order).
struct Polynomial {
    double p0 = 0.0, p1 = 0.0, p2 = 0.0;
};
struct Transformed {
    double v0 = 0.0, v1 = 0.0, v2 = 0.0;
};
Transformed Bilinear(Polynomial p, double S, bool second) {
    if (second)
        return {p.p2 * S * S + p.p1 * S + p.p0, 2.0 * p.p0 - 2.0 * p.p2 * S * S, p.p2 * S * S - p.p1 * S + p.p0};
    return {p.p1 * S + p.p0, p.p0 - p.p1 * S, 0.0};
}

struct SectionShape {
    Polynomial n, d, m;
    double conduction, threshold;
    bool second;
};

// Writes one lane of a grid section from its numerator, denominator and grid-current polynomials.
void SetLane(GridConductionSection& g, int lane, const Transformed& n, const Transformed& d, const Transformed& m,
             double conduction, double threshold) {
    const double a0 = d.v0;
    const double conducting = conduction * a0 - m.v0;
    g.b0.Set(lane, static_cast<float>(n.v0));
    g.b1.Set(lane, static_cast<float>(n.v1));
    g.b2.Set(lane, static_cast<float>(n.v2));
    g.a1.Set(lane, static_cast<float>(d.v1));
    g.a2.Set(lane, static_cast<float>(d.v2));
    g.c1.Set(lane, static_cast<float>(m.v1));
    g.c2.Set(lane, static_cast<float>(m.v2));
    g.threshold.Set(lane, static_cast<float>(a0 * threshold));
    g.linearSlope.Set(lane, static_cast<float>(1.0 / a0));
    g.conductingSlope.Set(lane, static_cast<float>(conduction / conducting));
    g.conductingOffset.Set(lane, static_cast<float>(-threshold * m.v0 / conducting));
    g.loadSlope.Set(lane, static_cast<float>(1.0 / conducting));
    g.loadOffset.Set(lane, static_cast<float>(-threshold * a0 / conducting));
}

void SetLane(GridConductionSection& g, int lane, const SectionShape& s, double S) {
    SetLane(g, lane, Bilinear(s.n, S, s.second), Bilinear(s.d, S, s.second), Bilinear(s.m, S, s.second), s.conduction,
            s.threshold);
}

// The grid nodes: boost-stage grid (twice), second-stage grid; power-valve grids, splitter grid.
const SectionShape kBoostGrid{
    {1.0, 0.0, 0.0}, {1.0, 6.82176005e-06, 0.0}, {-68000.0, 0.0, 0.0}, 2818.37988, 2.5, false};
const SectionShape kSecondGrid{{0.0, 0.01034, 2.2841059e-06},
                               {1.0, 0.0209009, 2.2841059e-06},
                               {-470000.0, -4963.62305, 0.0},
                               1584.89001,
                               1.0,
                               true};
const SectionShape kPowerGrid{
    {0.0, 0.794328213 * 0.022, 0.0}, {1.0, 0.022, 0.0}, {-2000000.0, -22000.0, 0.0}, 37583.6992, 24.0, false};
const SectionShape kSplitterGrid{{0.0, 0.022, 0.0}, {1.0, 0.022, 0.0}, {-500000.0, 0.0, 0.0}, 112202.0, 0.0, false};
constexpr float kFeedbackGain = -0.765543699f; // -0.0242086183 / 0.0316227786

// The pre-volume network of the first stage's grid, by power of the pot position g.
const Polynomial kPotN[3] = {{0.0, 0.0, 0.0}, {1000000.0, 1220.9, 0.2209}, {0.0, -1000.0, -0.2209}};
const Polynomial kPotD[3] = {{1470000.0, 690.9, 0.0}, {0.0, 530.0, 0.2209}, {0.0, -1000.0, -0.2209}};
const Polynomial kPotM[3] = {{0.0, 0.0, 0.0}, {-1.47e12, -690899968.0, 0.0}, {1e12, 690900032.0, 0.0}};
constexpr double kPotConduction = 39810.6992, kPotThreshold = 17.4;

} // namespace

TavJCMmk2::TavJCMmk2()
    : ValveAmpFrame(kPower, kMix) {}

bool TavJCMmk2::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    boostValve = std::make_unique<JCM800BoostStage>();
    boostValve->BuildWorkingTable(true, 0.649f, 48.9778824f, 0.027f, false);
    firstValve = std::make_unique<JCM800Stage1>();
    firstValve->BuildWorkingTable(true, 0.277f, 11.0917482f, 0.0f, true);
    secondValve = std::make_unique<JCM800Stage2>();
    secondValve->BuildWorkingTable(true, 0.864f, 63.0957336f, 0.0f, true);
    splitterP = std::make_unique<JCM800SplitterP>();
    splitterP->BuildWorkingTable(true, 0.655f, 32.3593674f, 0.0f, true);
    splitterN = std::make_unique<JCM800SplitterN>();
    splitterN->BuildWorkingTable(true, 0.423f, 26.6072502f, 0.0f, true);
    powerValves = std::make_unique<JCM800PowerTube>();
    powerValves->BuildWorkingTable(false, 1.003f, 10.3514214f, 0.0f, true);
    preamp.Bind(0, *boostValve, 1.25892544f);
    preamp.Bind(1, *boostValve, 1.25892544f);
    preamp.Bind(2, *firstValve);
    preamp.Bind(3, *secondValve, 1.58489394f);
    boostOutputFactor = boostValve->Feedback();
    output.Bind(0, *powerValves, 0.89f);
    output.Bind(1, *powerValves, 0.89f);
    output.Bind(2, *splitterP);
    output.Bind(3, *splitterN);
    // The grid bias is written in volts at the valves' 0.89-scaled input.
    powerSection.SetPowerInputScale(output.Lanes().inputScale.First() * 1.12359548f);

    ramp.Request(kSecondLow, 0.18427375f, true);
    ramp.Request(kSecondDirect, 0.446683586f, true);
    setParamHiGain(false);
    setParamPreVolume(0.5f);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamMaster(0.5f);
    setParamPresence(0.5f);
    DefaultPowerSection();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavJCMmk2::DoRelease() {
    boostValve.reset();
    firstValve.reset();
    secondValve.reset();
    splitterP.reset();
    splitterN.reset();
    powerValves.reset();
}

void TavJCMmk2::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    preampLowPass = Float4(c(41.0f), c(145.0f), c(123.0f), c(130.0f));
    boostPathLowPass = c(110.0f);
    secondOutputLowPass = c(40.8f);
    splitterShelf = c(73.0f);
    outputLowPass = Float4(c(128.0f), c(128.0f), c(129.0f), c(129.0f));
    const double S = 2.0 * fs4;
    SetLane(gridFirst, 0, kBoostGrid, S);
    SetLane(gridFirst, 1, kBoostGrid, S);
    SetLane(gridFirst, 3, kSecondGrid, S);
    SetLane(gridSecond, 0, kPowerGrid, S);
    SetLane(gridSecond, 1, kPowerGrid, S);
    SetLane(gridSecond, 2, kSplitterGrid, S);
    // The feedback input: its state carries the last output, read out scaled in both regions.
    gridSecond.b0.Set(3, 0.0f);
    gridSecond.b1.Set(3, 0.0f);
    gridSecond.b2.Set(3, 0.0f);
    gridSecond.a1.Set(3, 0.0f);
    gridSecond.a2.Set(3, 0.0f);
    gridSecond.c1.Set(3, 0.0f);
    gridSecond.c2.Set(3, 0.0f);
    gridSecond.threshold.Set(3, 0.0f);
    gridSecond.linearSlope.Set(3, kFeedbackGain);
    gridSecond.conductingSlope.Set(3, kFeedbackGain);
    gridSecond.conductingOffset.Set(3, 0.0f);
    gridSecond.loadSlope.Set(3, 0.0f);
    gridSecond.loadOffset.Set(3, 0.0f);
    for (int k = 0; k < 3; ++k) {
        const Transformed n = Bilinear(kPotN[k], S, true), d = Bilinear(kPotD[k], S, true),
                          m = Bilinear(kPotM[k], S, true);
        potN.c[k][0] = static_cast<float>(n.v0), potN.c[k][1] = static_cast<float>(n.v1),
        potN.c[k][2] = static_cast<float>(n.v2);
        potD.c[k][0] = static_cast<float>(d.v0), potD.c[k][1] = static_cast<float>(d.v1),
        potD.c[k][2] = static_cast<float>(d.v2);
        potM.c[k][0] = static_cast<float>(m.v0), potM.c[k][1] = static_cast<float>(m.v1),
        potM.c[k][2] = static_cast<float>(m.v2);
    }
    UpdateResponse();
    UpdateTone();
    UpdatePresence();
    UpdateGain();
    setParamPreVolume(preVolume);
    SetPotSection(gridFirst, ramp.Current(kPot));
    middleFrequency = Float4(ramp.Current(kMiddleFrequency), 0.0f, supplyFrequency, 0.0f);
    middleDamping = Float4(ramp.Current(kMiddleDamping), 0.0f, kSupplyDamping, 0.0f);
    recompute = true;
}

void TavJCMmk2::SetPotSection(GridConductionSection& section, float g) const {
    auto mix = [g](const PotPolynomial& p, int i) {
        return static_cast<double>(p.c[0][i]) + g * p.c[1][i] + g * g * p.c[2][i];
    };
    const Transformed n{mix(potN, 0), mix(potN, 1), mix(potN, 2)};
    const Transformed d{mix(potD, 0), mix(potD, 1), mix(potD, 2)};
    const Transformed m{mix(potM, 0), mix(potM, 1), mix(potM, 2)};
    SetLane(section, 2, n, d, m, kPotConduction, kPotThreshold);
}

void TavJCMmk2::DoReset() {
    const float a = powerSection.StartScale();
    state = State{};
    state.supply.voltage = 395.695007f * a;
    state.supply.phase = 0.716045022f;
    state.node = Float4(343.355988f * a, 291.85199f * a, 280.178009f * a, boostOutputFactor);
    state.nodeInverse = Float4(1.0f) / state.node;
    state.stageNode = Float4(boostOutputFactor, state.node.Get<2>(), state.node.Get<2>(), state.node.Get<1>());
    state.stageInverse = Float4(1.0f) / state.node.Shuffle<2, 2, 2, 1>();
    state.low = Float4(0.0f, 0.0f, 394.164001f * a, 0.0f);
    gridFirst.Reset();
    gridSecond.Reset();
    LoadRest();
    bank.ResetState();
    resampler.Reset();
}

// The boost triode rests where its cathode feedback holds it (its table was built without that loop), and both power
// valves at the same idle current, so that silence gives silence.
void TavJCMmk2::LoadRest() {
    const ValveLanes& pre = preamp.Lanes();
    const Float4 feedback(boostOutputFactor, boostOutputFactor, 0.0f, 0.0f);
    Float4 lo(-512.0f), hi(512.0f);
    for (int i = 0; i < 60; ++i) {
        const Float4 mid = (lo + hi) * Float4(0.5f);
        const Float4 above = mid - feedback * pre.Lookup(pre.operatingFraction + mid) > Float4(0.0f);
        hi = Select(above, mid, hi);
        lo = Select(above, lo, mid);
    }
    const float k = ((lo + hi) * Float4(0.5f)).First();
    const float boost = pre.Lookup(pre.operatingFraction + Float4(k)).First();
    state.p1 = Float4(k, boost * state.node.Get<2>(), 0.0f, 0.0f);
    state.toneLow = Float4(0.0f, 0.0f, state.p1.Get<1>(), 0.0f);

    const ValveLanes& out = output.Lanes();
    const float screen = kScreenShare * state.low.Get<2>();
    const Float4 idle =
        out.Lookup((Float4(screen) * out.inputScale + Float4(powerSection.GridBias())) * Float4(kPowerNormal) +
                   out.operatingFraction) *
        Float4(kPowerScale);
    state.p2 = Float4(idle.Get<0>(), idle.Get<0>(), 0.0f, 0.0f);
}

void TavJCMmk2::ProcessControl() {
    const RampState before = ramp.state;
    ramp.Tick();
    if (ramp.state == RampState::Started || (ramp.state == RampState::Finished && before == RampState::Requested))
        recompute = true;
    CompleteSwitchOffIfFinished(ramp);
}

void TavJCMmk2::setParamPreVolume(float x) {
    preVolume = x;
    float g;
    if (x <= 0.1f)
        g = 0.09f * x + 0.001f;
    else if (x <= 0.4f)
        g = 0.24333332f * x - 0.014333333f;
    else if (x <= 0.6f)
        g = 0.685f * x - 0.191f;
    else if (x <= 0.9f)
        g = 2.4666667f * x - 1.26f;
    else
        g = 0.96f;
    Request(kPot, g);
    if (IsOff()) SetPotSection(gridFirst, g);
    recompute = true;
    UpdateGain();
}

void TavJCMmk2::setParamHiGain(bool on) {
    hiGain = on;
    Request(kOutputGain, on ? 1.0f : 1.58489323f);
    UpdateGain();
}

void TavJCMmk2::UpdateGain() {
    if (!hiGain) {
        Request(kDirectInput, 1.0f);
        Request(kBoostLow, 0.0f);
        Request(kBoostDirect, 0.0f);
        return;
    }
    const float p = 0.9f * preVolume + 0.1f;
    const float db = ((((179.49f * p - 548.95f) * p + 633.8f) * p - 352.38f) * p + 105.46f) * p - 17.633f;
    const float a = DbGain(db);
    Request(kDirectInput, 0.0f);
    Request(kBoostLow, (1.0f - a) * 0.94406086f);
    Request(kBoostDirect, a * 0.94406086f);
}

void TavJCMmk2::setParamBass(float x) {
    bass = x;
    UpdateTone();
}

void TavJCMmk2::setParamMid(float x) {
    middle = x;
    UpdateTone();
}

void TavJCMmk2::setParamTreble(float x) {
    treble = x;
    UpdateTone();
}

void TavJCMmk2::setParamMaster(float x) {
    master = std::min(x, 0.95f);
    UpdateTone();
}

// The two-path stack and its middle filter: polynomials fitted to the passive network over the three knobs.
void TavJCMmk2::UpdateTone() {
    const float a = bass, b = middle, t = treble;
    const float c = 87.3070602f - 61.3505135f * a;
    const float fB = (69.2956543f - 43.3391151f * a - c) * b + c;
    const float d0 = 0.8f * b + 0.1f;
    const float d1 = ((0.42947f * d0 - 1.1055f) * d0 + 1.249f) * d0 - 0.10895f;
    const float G1 = d1 * 1.12201846f;
    const float E = std::clamp(2.0f * (a - 0.3f), 0.0f, 1.0f);
    const float fT = NoteHz((35.0f - 20.0f * E) + ((39.0f - 24.0f * E) - (35.0f - 20.0f * E)) * b);
    const float k = (((1.4336f * a - 3.0688f) * a + 1.415f) * a + 0.75803f) * a + 0.26767f;
    const float hB =
        (((((((1.1243f * a - 2.4493f) * a + 1.1882f) * a + 0.5478f) * a + 0.40344f - k) * b) + k - d1) * 1.12201846f);
    const float l = ((3512.3f - 1511.7f * a) * a - 2636.5f) * a + 946.3f;
    const float fL = ((((2766.8f - 998.45f * a) * a - 2538.9f) * a + 947.65f - l) * b) + l;
    const float a5 = std::min(a, 0.5f);
    const float fT2 = ((3140.38989f * a5 - 1847.81995f) * a5 - 507.476013f) * a5 + 469.976013f;
    const float m5 = std::min(1.25f * b, 1.0f);
    const float Cm = (((1.2364f * b - 3.0531f) * b + 2.3111f) * b - 0.23654f) * b + 0.16086f;
    const float Dt = (0.630957365f - Cm) * a + Cm - 1.0f;
    const float fM = 622.253967f - 99.0028381f * m5;
    const float q = 0.22f - 0.04f * b;
    const float P1 = ((((120.15f - 42.201f * m5) * m5 - 124.14f) * m5 + 56.677f) * m5 - 11.296f) * m5 + 0.57709f;
    const float P2 = ((((55.338f * m5 - 156.56f) * m5 + 161.2f) * m5 - 73.88f) * m5 + 14.981f) * m5 - 0.47557f;
    const float P3 = (((4.2561f * m5 - 9.8707f) * m5 + 8.1957f) * m5 - 2.8836f) * m5 - 0.23847f;
    const float P4 = (0.42032f - 0.16689f * m5) * m5 + 0.28409f;
    const float F = ((P1 * a + P2) * a + P3) * a + P4;
    const float L = (DbGain((master - 1.0f) * 45.7244987f) - 0.00517338747f) * 1.00520027f;

    Request(kBassDirect, (1.0f - t) * G1 * L);
    Request(kTrebleDirect, 0.84139514f * t * L);
    Request(kBassLow, (1.0f - t) * hB * L);
    Request(kTrebleLow, 0.84139514f * Dt * t * L);
    Request(kMiddleAmount, F);
    Request(kBassHighPass, OnePoleCoefficient(omega, fB));
    Request(kBassLowPass, OnePoleCoefficient(omega, fL));
    Request(kTrebleHighPass, OnePoleCoefficient(omega, fT));
    Request(kTrebleLowPass, OnePoleCoefficient(omega, fT2));
    Request(kMiddleFrequency, OnePoleCoefficient(omega, fM));
    Request(kMiddleDamping, 1.0f / q);
    recompute = true;
}

void TavJCMmk2::setParamPresence(float x) {
    presence = x;
    UpdatePresence();
}

void TavJCMmk2::UpdatePresence() {
    const float x = presence;
    const float shelf = x > 0.8f ? 2.5f * x - 1.1f : x > 0.35f ? 2.0f * x - 0.7f : 0.0f;
    Request(kSplitterShelf, DbGain(shelf) - 1.0f);
    const float f = 0.8f * x + 0.1f;
    Request(kFeedbackShelf,
            ((((28.594f - 14.011f * f) * f - 22.506f) * f + 7.8023f) * f - 1.3704f) * f + 0.87383f - 1.0f);
    const float h = std::max(f, 0.2f);
    const float hz = ((((15734.0f * h - 37019.0f) * h + 33888.0f) * h - 14634.0f) * h + 3046.2f) * h - 179.33f;
    Request(kPresenceHighPass, OnePoleCoefficient(omega, hz));
}

void TavJCMmk2::setParamBias(float x) {
    powerSection.SetBias(x);
    if (IsOff()) LoadRest();
}

void TavJCMmk2::UpdateResponse() {
    const float r = powerSection.Response();
    supplyFrequency = OnePoleCoefficient(omega, NoteHz(r));
    ladderRate = OnePoleCoefficient(omega, NoteHz(r - 56.0f));
    middleFrequency.Set(2, supplyFrequency);
}

void TavJCMmk2::RestAtVariac(float /*ratio*/) {
    DoReset();
}

void TavJCMmk2::MapCabinet() {
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, {});
}

// Without fused multiply-adds on the wide unit: with them the loop carries their rounding round its feedback, and its
// reference render moves by as much as -59.4 dB of its peak; without them it gives the baseline's samples.
// Its loop holds more values than 16 registers do, so it takes 32 where the CPU has them: some 6 % less time.
void TavJCMmk2::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

void TavJCMmk2::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup6 r = ramp;
    GridConductionSection first = gridFirst, second = gridSecond;
    Float4 toneLowStack = state.toneLow; // the stack's lanes of toneLow
    const ValveLanes pre = preamp.Lanes(), po = output.Lanes();
    const Float4 kPre = preampLowPass, kOut = outputLowPass;
    Float4 frequency = middleFrequency, damping = middleDamping;
    const float kBoostPath = boostPathLowPass, kSecondOut = secondOutputLowPass, kShelf = splitterShelf;
    const Float4 ladder(ladderRate, ladderRate, ladderRate, 0.0f);
    const Float4 ladderWeight(0.8712f, 0.85f, 0.96f, 0.0f);
    const Float4 stageLadder(ladderRate), stageWeight = ladderWeight.Shuffle<2, 2, 2, 1>();
    const Float4 boostLane = Float4(1.0f, 0.0f, 0.0f, 0.0f) > Float4(0.5f);
    const Float4 boostStage = Float4(1.0f, 1.0f, 0.0f, 0.0f) > Float4(0.5f);
    const Float4 powerLanes = Float4(1.0f, 1.0f, 0.0f, 0.0f) > Float4(0.5f);
    const Float4 supplyLanes(0.0f, 0.0f, -1.0f, -1.0f);
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const Float4 boostFactor(boostOutputFactor);
    const Float4 outputStart = po.operatingFraction - po.lower;
    // The output valves' state and constants by pair, each pair in lanes 0 and 1 (and repeated in 2 and 3).
    Float4 powerOut = s.p2, splitterOut = s.p2.Shuffle<2, 3, 2, 3>();
    const Float4 powerScale = po.inputScale.Shuffle<0, 1, 0, 1>(), splitterScale = po.inputScale.Shuffle<2, 3, 2, 3>();
    const Float4 powerStart = outputStart.Shuffle<0, 1, 0, 1>(), splitterStart = outputStart.Shuffle<2, 3, 2, 3>();
    const Float4 powerRate = kOut.Shuffle<0, 1, 0, 1>(), splitterRate = kOut.Shuffle<2, 3, 2, 3>();
    float lastOutput = second.s1.Get<3>(); // the feedback lane's state between blocks
    bool update = recompute;

    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        // Inlined on the baseline build as well, whose inliner would otherwise call it once per sub-sample.
        auto subSample = [&](float u) __attribute__((always_inline)) {
            if (update) {
                SetPotSection(first, rr.Current(kPot));
                frequency.Set(0, rr.Current(kMiddleFrequency));
                damping.Set(0, rr.Current(kMiddleDamping));
                update = r.running;
            }
            const Float4 v0 = rr.current[0], v1 = rr.current[1], v2 = rr.current[2], v3 = rr.current[3],
                         v4 = rr.current[4], v5 = rr.current[5];
            const Float4 q = s.carry, qTone = s.carryTone;
            const Float4 node = s.node, inverse = s.nodeInverse;
            const Float4 stageInverse = s.stageInverse, stageNode = s.stageNode;

            // The stages' nodes of the next sub-sample (second, second, second, first) follow the nodes before them a
            // sub-sample late, so they are stepped apart from the first node, which waits for this sub-sample's
            // supply: the stages need not wait for it.
            const Float4 stageNext =
                Max(node.Shuffle<2, 2, 2, 1>() +
                        stageLadder * (node.Shuffle<1, 1, 1, 0>() * stageWeight - node.Shuffle<2, 2, 2, 1>()),
                    Float4(kSupplyFloor));
            s.stageNode = Select(boostLane, boostFactor, stageNext);
            s.stageInverse = Reciprocal(stageNext);

            // Grid nodes of the boost stage, the pre-volume network and the second stage, then their valves: the boost
            // stage once for its cathode and its output.
            Float4 unbent;
            // Lanes 0 and 1 (the boost stage's cathode and output) run the same section on the same input, so they
            // hold the same value, and the cathode's feedback is added to both at once; the other lanes add 0.
            const Float4 cathode = Select(boostStage, s.p1.Broadcast<0>(), Float4(0.0f));
            const Float4 g1 = first.Process(ShuffleTwo<0, 0, 0, 2>(Float4(u), q), unbent);
            const Float4 y1 = pre.Lookup(g1 * stageInverse * pre.inputScale + pre.operatingFraction + cathode);
            s.p1 += kPre * (y1 * stageNode - s.p1);
            const Float4 p1 = s.p1;

            // The tone paths: bass and treble from the stack's filters, the boost path and the second stage's output.
            // The stack's lanes (0, 1) take the last sub-sample's paths and run apart from the boost path and the
            // second stage (2, 3), which take this one's valves: the stack's output need not wait for them.
            const Float4 toneRate(v3.Get<2>(), v3.Get<3>(), kBoostPath, kSecondOut);
            // Lanes 0 and 1 of the second group are left to the stack's (toneLowStack): whatever they hold is not read.
            const Float4 x = p1.Shuffle<1, 3, 1, 3>();
            toneLowStack += toneRate * (qTone - toneLowStack);
            s.toneLow += toneRate * (x - s.toneLow);
            const Float4 tStack = v0 * toneLowStack + v1 * qTone;
            const Float4 t = v0 * s.toneLow + v1 * x;
            const float toneStack = tStack.Get<0>() + tStack.Get<1>();
            const Float4 nextFirst = Float4(u * v2.Get<0>()) + t; // lane 2
            const float secondPath = t.Get<3>();

            // Grid nodes of the power valves (fed from the splitter's last output), the splitter and the feedback
            // input, in one section: the power lanes then wait for this sub-sample's tone stack, but a section of
            // their own costs more than that wait.
            // The feedback lane passes its input, the last output, scaled alike in both regions: it is formed here
            // from that output directly, so that the splitter's drive need not wait for the section's bend.
            const Float4 g2 = second.Process(LowHalves(splitterOut, Float4(toneStack)), unbent);
            const float feedback = kFeedbackGain * lastOutput;
            const Float4 yShelf(g2.Get<2>(), feedback, secondPath, secondPath);
            const Float4 h = s.shelf;
            s.shelf += Float4(kShelf, v2.Get<1>(), v2.Get<2>(), v2.Get<3>()) * (yShelf - h);
            const float z = g2.Get<2>() + v3.Get<0>() * (yShelf.Get<0>() - h.Get<0>()) + feedback +
                            v3.Get<1>() * (feedback - h.Get<1>());
            const float bassPath = secondPath - h.Get<2>();
            const float treblePath = secondPath - h.Get<3>();

            // Power valves on the fixed supply scale, the splitter on the first node, each pair in a lookup of its
            // own: the power valves wait only for the splitter's last output and the splitter only for the last
            // output of the model, so that the two halves of the loop overlap rather than meet at one lookup. The
            // splitter's grids take no bias: the start they are added to is not zero, so that the sum is the same.
            const Float4 screen(kScreenShare * s.low.Get<2>());
            const Float4 powerIn = ((g2 + screen) * powerScale + Float4(gridBias)) * Float4(kPowerNormal) + powerStart;
            powerOut += powerRate * (po.LookupPairOfLanesFromStart<0>(powerIn) * Float4(kPowerScale) - powerOut);
            const Float4 splitterIn = Float4(z) * splitterScale * Float4(inverse.Get<0>()) + splitterStart;
            splitterOut +=
                splitterRate * (po.LookupPairOfLanesFromStart<2>(splitterIn) * Float4(node.Get<0>()) - splitterOut);
            // The pair's difference drives the bank and its sum draws the supply down, formed in lane 0 at once.
            const Float4 swapped = powerOut.Shuffle<1, 0, 3, 2>();
            const float difference = (powerOut - swapped).First(), sum = (powerOut + swapped).First();

            const float result = b.Process(difference) * v5.Get<1>();
            lastOutput = result;

            // Supply, the middle filter and the supply's second-order filter, and the ladder.
            s.supply.Step(ripple, nominal, kCharge, kLoad, sum);
            const float vs = s.supply.voltage;
            // The middle filter's states are lanes 0 and 1, the supply's lanes 2 and 3 of the same two vectors, but
            // each filter steps in a vector of its own: one step of both would hold the middle filter's output, and
            // the tone paths after it, until the supply had settled. Each keeps only its own lanes: two values fewer
            // carried round the loop, the same samples, some 1 to 2 % less time.
            const Float4 middleIn(treblePath), supplyIn(vs);
            const Float4 e = s.band * damping + s.low;
            const Float4 hp = middleIn - e, supplyHp = supplyIn - e;
            const Float4 middleBand = s.band + frequency * hp, supplyBand = s.band + frequency * supplyHp;
            const Float4 middleLow = s.low + frequency * middleBand, supplyLow = s.low + frequency * supplyBand;
            s.band = SelectBySign(supplyLanes, supplyBand, middleBand);
            s.low = SelectBySign(supplyLanes, supplyLow, middleLow);
            const Float4 lowHp = middleLow + hp;
            const Float4 sv = lowHp + v4 * (middleIn - lowHp);
            // The first stages' carries apart from the tone paths', for the same reason.
            s.carry = ShuffleTwo<2, 2, 2, 2>(nextFirst, p1);
            s.carryTone = Float4(bassPath, sv.Get<0>(), 0.0f, 0.0f);
            const float vscr = supplyLow.Get<2>();
            s.node =
                Max(node + ladder * (Float4(vscr, node.Get<0>(), node.Get<1>(), node.Get<2>()) * ladderWeight - node),
                    Float4(kSupplyFloor));
            s.nodeInverse = Reciprocal(s.node);
            return result;
        };
        // In passes the chain's loop carries none of the resampler's values.
        RunOversampledInPasses(in, out, frames, resampler, rr, kMix, subSample);
    });

    s.toneLow = Select(powerLanes, toneLowStack, s.toneLow);
    s.p2 = LowHalves(powerOut, splitterOut);
    state = s;
    bank = b;
    second.s1.Set(3, lastOutput);
    gridFirst = first;
    gridSecond = second;
    middleFrequency = frequency;
    middleDamping = damping;
    recompute = update;
    for (int v = 0; v < 6; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
