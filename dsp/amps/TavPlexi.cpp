#include "dsp/amps/TavPlexi.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 485.0f,
    .variacSpan = 970.0f,
    .variacFloor = 1.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.0742f,
    .gridOffset = 14.6f,
    .chargeDb = 30.0f,
    .loadDb = 40.0f,
    .loadScale = 476.4f,
};

// The shares of the supply ladder: each node a fixed part of the one before.
constexpr float kLadderShares[3] = {0.73f, 0.86f, 0.94f};

} // namespace

TavPlexi::TavPlexi()
    : ValveAmpFrame(kPower, kMix) {}

float TavPlexi::VolumeGain(float x) {
    return (DbGain(30.0f * x - 30.0f) - 0.031622775f) * 2.065311f;
}

bool TavPlexi::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    firstValve = std::make_unique<PlexiInItoA1B>();
    firstValve->BuildWorkingTable(true, 0.62f, 40.2717018f, 0.0164f, true);
    secondValve = std::make_unique<PlexiA1BtoK2B>();
    secondValve->BuildWorkingTable(true, 0.602945507f, 13.3352003f, 0.0f, true);
    splitterA = std::make_unique<PlexiG3AtoA3A>();
    splitterA->BuildWorkingTable(true, 0.718f, 43.1519012f, 0.0f, true);
    splitterB = std::make_unique<PlexiG3AtoA3B>();
    splitterB->BuildWorkingTable(true, 0.482f, 47.3151016f, 0.0f, true);
    powerValves = std::make_unique<PlexiG4toIA4>();
    powerValves->BuildWorkingTable(false, 0.31f, 15.3108997f, 0.0f, true);
    stages.Bind(0, *firstValve);
    stages.Bind(1, *secondValve);
    stages.Bind(2, *splitterA);
    stages.Bind(3, *splitterB);
    power.BindAll(*powerValves);
    powerSection.SetPowerInputScale(power.Lanes().inputScale.First());

    setParamVolume1(0.5f);
    setParamVolume2(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamBass(0.5f);
    setParamPresence(0.5f);
    DefaultPowerSection();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavPlexi::DoRelease() {
    firstValve.reset();
    secondValve.reset();
    splitterA.reset();
    splitterB.reset();
    powerValves.reset();
}

void TavPlexi::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    coupling = Float4(c(-20.0f), c(0.0f), c(30.0f), c(30.0f));
    cathode = Float4(c(-45.0f), 1.0f, 1.0f, 1.0f);
    stageLowPass = Float4(c(120.0f), c(130.0f), c(136.0f), c(136.0f));
    toneInput = Float4(c(-28.0f), toneInput[1], c(83.0f), c(97.0f));
    toneSecond = Float4(c(66.0f), toneSecond[1], c(0.0f), c(102.0f));
    splitterCoupling = Float4(c(33.0f), c(33.0f), 0.0f, 0.0f);
    feedbackLowPass = OnePoleCoefficient(omega, kFeedbackHz * NoteHz(65.0f));
    UpdateResponse();
    UpdateBass();
}

void TavPlexi::DoReset() {
    const float v = powerSection.Variac();
    state = State{};
    state.supply.reservoir.voltage = 0.9162f * v;
    state.supply.filterCap = 0.9169f * v;
    state.supply.node[0] = 0.0f; // the node current averages 0 at rest
    state.supply.node[1] = 0.6691f * v;
    state.supply.node[2] = 0.5754f * v;
    state.supply.node[3] = 0.5409f * v;
    state.supply.Settle();
    bank.ResetState();
    resampler.Reset();
}

void TavPlexi::setParamVolume1(float x) {
    const float g = VolumeGain(x);
    Request(kC2, g);
    Request(kB2, 0.8f * g);
}

void TavPlexi::setParamVolume2(float x) {
    Request(kC3, VolumeGain(x));
}

void TavPlexi::setParamBass(float x) {
    bass = x;
    bassGain = (1.1957f - 0.3862f * x) * x + 0.19f;
    UpdateBass();
    UpdateBassShare();
}

void TavPlexi::UpdateBass() {
    toneInput.Set(1, OnePoleCoefficient(omega, NoteHz(30.0f - 30.0f * bass)));
    toneSecond.Set(1, OnePoleCoefficient(omega, NoteHz(50.0f - 2.2f * 20.0f * std::log10(bassGain))));
}

void TavPlexi::UpdateBassShare() {
    Request(kC1, (0.74131f * bassGain - middle) * 0.5f);
}

void TavPlexi::setParamMid(float x) {
    middle = 0.14255f * x;
    Request(kB1, middle);
    UpdateBassShare();
}

void TavPlexi::setParamTreble(float x) {
    Request(kB3, DbGain((x - 1.0f) * 33.2f - 3.9f) * 0.5f);
}

void TavPlexi::setParamPresence(float x) {
    Request(kB0, (1.0f - x) * kPresenceShare);
    Request(kC0, x * kPresenceShare);
}

void TavPlexi::ScaleSupply(float ratio) {
    state.supply.Scale(ratio);
}

void TavPlexi::UpdateResponse() {
    const float r = powerSection.Response();
    ladderRate[0] = OnePoleCoefficient(omega, NoteHz(r + 2.0f));
    ladderRate[1] = OnePoleCoefficient(omega, NoteHz(r - 68.0f));
    ladderRate[2] = ladderRate[3] = OnePoleCoefficient(omega, NoteHz(r - 56.0f));
}

void TavPlexi::MapCabinet() {
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, {});
}

// Without fused multiply-adds on the wide unit: with them its feedback carries their rounding to -55.2 dB of its peak
// through its cabinet at 96 kHz; without them it gives the baseline's samples.
void TavPlexi::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void TavPlexi::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup3 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 e = toneInput, l = toneSecond, h = coupling, f = cathode, p = stageLowPass;
    const float ladderRates[4] = {ladderRate[0], ladderRate[1], ladderRate[2], ladderRate[3]};
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement();
    const Float4 splitterLanes = Float4(0.0f, 0.0f, 1.0f, 1.0f) > Float4(0.5f);
    const Float4 stageStart = st.operatingFraction - st.lower;

    const PushPullPower pushPull = PushPullPower::For(pw, splitterCoupling, kSplitterDrive, kFilterCapDrive,
                                                      powerSection.GridBias(), feedbackLowPass);

    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        RunOversampledInPasses(in, out, frames, resampler, rr, kMix, [&](float u) {
            const Float4 bv = rr.current[0], cv = rr.current[1];
            const Float4 previous = s.stageOut;

            // Feedback, bass and treble inputs, and the bright and dark filters of the two volumes. The stack's
            // output is fb x `perFeedback` + `held`: the feedback loop, from the fed-back output through the stack,
            // the splitter and the power valves back to the output, is folded into one multiply-add between each of
            // its lookups, with factors formed from the held states beside it. The feedback's own high-pass and the
            // presence low-pass after it are stepped apart from the other lanes, which need not wait for it.
            const float fb = s.feedback;
            const Float4 a = Float4(0.0f, previous.Get<1>(), s.carryFirst, previous.Get<1>()) - s.toneInput;
            const Float4 toneInput = s.toneInput + e * a;
            const Float4 a2 = Float4(0.0f, a.Get<1>(), previous.Get<0>(), toneInput.Get<2>()) - s.toneSecond;
            const Float4 toneSecond = s.toneSecond + l * a2;
            const float perFeedback = bv.Get<0>() + cv.Get<0>() * l.Get<0>();
            const float held = (cv.Get<0>() * (s.presenceLowPass - l.Get<0>() * s.presenceLowPass) -
                                s.feedbackHighPass * perFeedback) +
                               bv.Get<1>() * a.Get<1>() + cv.Get<1>() * toneSecond.Get<1>() + bv.Get<3>() * a.Get<3>();
            const float volumes =
                cv.Get<2>() * s.carryFirst + bv.Get<2>() * a.Get<2>() + cv.Get<3>() * toneSecond.Get<3>();
            const float feedbackRise = fb - s.feedbackHighPass;
            s.feedbackHighPass += e.Get<0>() * feedbackRise;
            s.presenceLowPass += l.Get<0>() * (feedbackRise - s.presenceLowPass);
            s.toneInput = toneInput;
            s.toneSecond = toneSecond;
            s.carryFirst = a2.Get<2>();

            // Both triodes and both splitter halves.
            const Float4 factor = s.supply.stageInverse * st.inputScale;
            const Float4 rest = stageStart + s.cathode;
            const Float4 triodes = (Float4(u, volumes, 0.0f, 0.0f) - s.coupling) * factor + rest;
            const Float4 splitterFactor = Select(splitterLanes, factor, Float4(0.0f));
            const Float4 start = Select(splitterLanes, rest - s.coupling * factor + Float4(held) * factor, triodes);
            const Float4 y = st.LookupFromStart(Float4(fb) * (Float4(perFeedback) * splitterFactor) + start);
            const float toneStack = fb * perFeedback + held;
            s.coupling += h * (Float4(u, volumes, toneStack, toneStack) - s.coupling);
            s.cathode += f * (st.feedbackScale * y - s.cathode);
            const Float4 stageGain = p * s.supply.stage;
            const Float4 stageHeld = s.stageOut - p * s.stageOut;
            s.stageOut = y * stageGain + stageHeld;

            // Splitter coupling into the push-pull power valves, which also see the filter capacitor's ripple; the
            // splitter halves move down to the power lanes.
            const PushPullPower::Result pair =
                pushPull.Step(y, stageGain, stageHeld, s.stageOut, s.splitter, s.supply.filterCap,
                              s.supply.powerInverse, s.supply.reservoir.voltage, b, s.feedback);

            // Supply: reservoir and the ladder of filter nodes.
            s.supply.Step(ripple, nominal, kCharge, kLoad, pair.current, ladderRates, 0.84f, kLadderShares);
            return pair.out;
        });
    });

    state = s;
    bank = b;
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
