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

namespace {

// What the ramp holds after its next Advance: a held group stays where it is, a gliding one moves by its step.
Float4 NextValues(const HeldRamp<3>& r, int v) {
    return r.current[v];
}
Float4 NextValues(const ParamRampGroup3& r, int v) {
    return r.current[v] + r.step[v];
}

} // namespace

void TavPlexi::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup3 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 e = toneInput, l = toneSecond, h = coupling, f = cathode, p = stageLowPass;
    const float ladderRates[4] = {ladderRate[0], ladderRate[1], ladderRate[2], ladderRate[3]};
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement();
    const Float4 stageStart = st.operatingFraction - st.lower;

    const PushPullPower pushPull = PushPullPower::For(pw, splitterCoupling, kSplitterDrive, kFilterCapDrive,
                                                      powerSection.GridBias(), feedbackLowPass);

    // Feedback, bass and treble inputs, and the bright and dark filters of the two volumes, from the stage outputs of
    // the sub-sample before and the ramp's values for this one. The stack's output is fb x `perFeedback` + `held`:
    // the feedback loop, from the fed-back output through the stack, the splitter and the power valves back to the
    // output, is folded into one multiply-add between each of its lookups, with factors formed from the held states
    // beside it. The feedback's own high-pass and the presence low-pass after it wait for the feedback, so they are
    // stepped apart, after `held` has read them. Lane 0 of the stack's two vectors is never read: it takes whatever
    // the shuffles bring there.
    struct Tone {
        float perFeedback, held, volumes;
    };
    auto toneStep = [e, l](State& s, Float4 bv, Float4 cv) {
        const Float4 previous = s.stageOut;
        const Float4 carried = ShuffleTwo<2, 2, 1, 1>(s.carry, previous);
        const Float4 a = ShuffleTwo<2, 2, 0, 2>(carried, carried) - s.toneInput;
        const Float4 toneInput = s.toneInput + e * a;
        const Float4 a2 = ShuffleTwo<1, 1, 0, 2>(a, ShuffleTwo<0, 0, 2, 2>(previous, toneInput)) - s.toneSecond;
        const Float4 toneSecond = s.toneSecond + l * a2;
        const Float4 bright = bv * a, dark = cv * toneSecond, volume2 = cv * s.carry + bright;
        const float perFeedback = bv.Get<0>() + cv.Get<0>() * l.Get<0>();
        const float held =
            (cv.Get<0>() * (s.presenceLowPass - l.Get<0>() * s.presenceLowPass) - s.feedbackHighPass * perFeedback) +
            bright.Get<1>() + dark.Get<1>() + bright.Get<3>();
        const float volumes = volume2.Get<2>() + dark.Get<3>();
        s.toneInput = toneInput;
        s.toneSecond = toneSecond;
        s.carry = a2;
        return Tone{perFeedback, held, volumes};
    };
    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        // The lookups, the splitter coupling and the power valves are the loop that every sub-sample waits for; what
        // depends on it is laid around it so that the next sub-sample's stage lookup follows its power valves closely:
        // a sub-sample starts with what waits only for the one before (the supply's reservoir side of that one's step)
        // and forms the next one's tone stack after its own power valves.
        Tone tone{};
        float pendingCurrent = 0.0f;
        auto subSample = [&](float u, auto settles, auto formsNext) {
            const float fb = s.feedback;
            const Tone t = tone;
            // What waits only for the sub-sample before: the reservoir side of its supply step, and the feedback's
            // own filters, which this sub-sample's tone stack, formed during that one, has read already.
            if constexpr (decltype(settles)::value)
                s.supply.StepReservoir(ripple, nominal, kCharge, kLoad, pendingCurrent, ladderRates, 0.84f);
            const float feedbackRise = fb - s.feedbackHighPass;
            s.feedbackHighPass += e.Get<0>() * feedbackRise;
            s.presenceLowPass += l.Get<0>() * (feedbackRise - s.presenceLowPass);
            // Both triodes and both splitter halves: lanes 0 and 1 from the triodes, 2 and 3 from the splitter.
            const Float4 factor = s.supply.stageInverse * st.inputScale;
            const Float4 rest = stageStart + s.cathode;
            const Float4 triodes = (Float4(u, t.volumes, 0.0f, 0.0f) - s.coupling) * factor + rest;
            const Float4 splitterFactor = ShuffleTwo<0, 1, 2, 3>(Float4(0.0f), factor);
            const Float4 start = ShuffleTwo<0, 1, 2, 3>(triodes, rest - s.coupling * factor + Float4(t.held) * factor);
            const Float4 y = st.LookupFromStart(Float4(fb) * (Float4(t.perFeedback) * splitterFactor) + start);
            const float toneStack = fb * t.perFeedback + t.held;
            s.coupling += h * (Float4(u, t.volumes, toneStack, toneStack) - s.coupling);
            s.cathode += f * (st.feedbackScale * y - s.cathode);
            const Float4 stageGain = p * s.supply.stage;
            const Float4 stageHeld = s.stageOut - p * s.stageOut;
            s.stageOut = y * stageGain + stageHeld;
            // Splitter coupling into the push-pull power valves, which also see the filter capacitor's ripple; the
            // splitter halves move down to the power lanes.
            const PushPullPower::Result pair =
                pushPull.Step(y, stageGain, stageHeld, s.stageOut, s.splitter, s.supply.filterCap,
                              s.supply.powerInverse, s.supply.reservoir.voltage, b, s.feedback);
            pendingCurrent = pair.current;
            s.supply.StepLadder(ladderRates, kLadderShares);
            if constexpr (decltype(formsNext)::value) tone = toneStep(s, NextValues(rr, 0), NextValues(rr, 1));
            return pair.out;
        };
        RunPipelinedInPasses(
            in, out, frames, resampler, rr, kMix, [&] { tone = toneStep(s, NextValues(rr, 0), NextValues(rr, 1)); },
            subSample,
            [&] { s.supply.StepReservoir(ripple, nominal, kCharge, kLoad, pendingCurrent, ladderRates, 0.84f); });
    });

    state = s;
    bank = b;
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
