/*
 * Models a push-pull valve amplifier one sub-sample at a time, with its output fed back into the
 * tone stack. DoInit builds the valve curves and binds them to vector lanes; DoSetup turns note
 * numbers into one-pole coefficients for the current rate. Most parameter setters only request
 * targets for the ramp lanes, while the bass control also rewrites two filter coefficients
 * directly. Run works on local copies of the state, output bank and ramp, and stores them back
 * after the block. The supply voltages found in one sub-sample scale the valve stages of the next.
 */
#include "dsp/amps/TavBassman.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 470.0f,
    .variacSpan = 940.0f,
    .variacFloor = 1.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.0936f,
    .gridOffset = 9.7f,
    .chargeDb = 6.0f,
    .loadDb = 32.0f,
    .loadScale = 316.23f,
};

} // namespace

TavBassman::TavBassman()
    : ValveAmpFrame(kPower, kMix) {}

bool TavBassman::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    firstStage = std::make_unique<BassmanBright1toV11>();
    firstStage->BuildWorkingTable(true, 0.672f, 22.3872f, 0.0164f, true);
    secondStage = std::make_unique<BassmanV11toV28>();
    secondStage->BuildWorkingTable(true, 0.51139784f, 21.8776f, 0.0f, true);
    splitterA = std::make_unique<PlexiG3AtoA3A>();
    splitterA->BuildWorkingTable(true, 0.718f, 43.1519f, 0.0f, true);
    splitterB = std::make_unique<PlexiG3AtoA3B>();
    splitterB->BuildWorkingTable(true, 0.482f, 47.315f, 0.0f, true);
    powerValves = std::make_unique<PlexiG4toIA4>();
    powerValves->BuildWorkingTable(false, 0.308f, 15.3109f, 0.0f, true);
    // Run relies on this lane order: 0 and 1 are the triode stages, 2 and 3 the splitter halves
    // that are later moved down to the power valves' lanes.
    stages.Bind(0, *firstStage, kInputGain);
    stages.Bind(1, *secondStage);
    stages.Bind(2, *splitterA);
    stages.Bind(3, *splitterB);
    power.BindAll(*powerValves);
    powerSection.SetPowerInputScale(power.Lanes().inputScale.First());

    setParamVolBright(0.5f);
    setParamVolNormal(0.5f);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamPresence(0.5f);
    DefaultPowerSection();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavBassman::DoRelease() {
    firstStage.reset();
    secondStage.reset();
    splitterA.reset();
    splitterB.reset();
    powerValves.reset();
}

void TavBassman::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    // Lane 1 belongs to the bass control: its old value is only carried over here, until
    // UpdateBass below recomputes it for the new rate.
    toneInput = Float4(c(-28.0f), toneInput[1], c(0.0f), c(100.0f));
    toneSecond = Float4(c(66.0f), toneSecond[1], c(128.0f), 0.0f);
    coupling = Float4(c(-20.0f), c(0.0f), c(30.0f), c(30.0f));
    stageLowPass = Float4(c(136.0f), c(128.0f), c(136.0f), c(136.0f));
    // A coefficient of 1 makes lanes 1 to 3 take the scaled valve output whole on each sub-sample;
    // only the first stage's cathode has a lag.
    cathode = Float4(c(-41.0f), 1.0f, 1.0f, 1.0f);
    splitterCoupling = Float4(c(33.0f), c(33.0f), 0.0f, 0.0f);
    ladderRate[3] = c(-40.0f);
    // The cutoff follows the rate: with fs4 at 192000 it is 4800 - 450 = 4350 Hz. The clamp keeps
    // it from going negative when fs4 is below 18000.
    feedbackLowPass = OnePoleCoefficient(omega, std::max(0.025f * fs4 - 450.0f, 0.0f));
    UpdateBass();
    UpdateResponse();
}

// Starts the supply near its settled voltages instead of charging it from zero: ladder[1] is about
// 0.9 x 445.35 = 400.8, and ladder[2] about 0.84 x 400.86 = 336.7. Both reciprocals must be set
// here because the first sub-sample reads them before Run recomputes them.
void TavBassman::DoReset() {
    const float s = powerSection.StartScale();
    state = State{};
    state.reservoir.voltage = 456.278534f * s;
    state.reservoir.phase = 0.251701951f;
    state.ladder[0] = -0.293454587f * s;
    state.ladder[1] = 400.861694f * s;
    state.ladder[2] = 336.310883f * s;
    state.ladder[3] = 0.0f;
    state.filterCap = 445.347534f * s;
    state.stageSupply = Float4(state.ladder[2], state.ladder[2], state.ladder[1], state.ladder[1]);
    state.stageSupplyInverse = Float4(1.0f) / state.stageSupply;
    state.powerSupplyInverse = 1.0f / state.reservoir.voltage;
    bank.ResetState();
    resampler.Reset();
}

void TavBassman::setParamVolNormal(float x) {
    // Subtracting the gain at x = 0 makes the control reach true silence, and the last factor
    // restores 1 at full travel. Halfway gives (0.1126 - 0.0127) x 1.0128, about 0.101.
    Request(kB2, (DbGain(37.94f * x - 37.94f) - 0.0126765184f) * 1.01283932f);
}

void TavBassman::setParamVolBright(float x) {
    Request(kC2, (DbGain(34.58f * x - 34.58f) - 0.0186637975f) * 1.01901877f);
    // The extra high-passed share is zero at both ends of the travel and peaks at 2.5 x 0.25 =
    // 0.625 in the middle.
    Request(kC3, 2.5f * (1.0f - x) * x);
}

void TavBassman::setParamBass(float x) {
    bass = x;
    // Runs from 0.19 at x = 0 through 0.691 at the centre to about 1 at x = 1. It stays above zero
    // over that range, which the logarithm in UpdateBass needs.
    bassGain = (1.1957f - 0.3862f * x) * x + 0.19f;
    UpdateBass();
    UpdateTone();
}

void TavBassman::UpdateBass() {
    toneInput.Set(1, OnePoleCoefficient(omega, NoteHz(30.0f - 30.0f * bass)));
    toneSecond.Set(1, OnePoleCoefficient(omega, NoteHz(50.0f - 2.2f * 20.0f * std::log10(bassGain))));
}

void TavBassman::setParamMid(float x) {
    mid = x * (2.0f - x) * 0.2851f;
    UpdateTone();
}

void TavBassman::setParamTreble(float x) {
    Request(kB3, DbGain(33.2f * (x - 1.0f) - 3.9f));
    trebleAttenuation = DbGain(-2.0f * x);
    UpdateTone();
}

void TavBassman::UpdateTone() {
    Request(kB1, mid * trebleAttenuation);
    // The low-passed share is what the bass gain leaves after the mid share. With bass 0, mid 1
    // and treble 0 that is 0.141 - 0.285, so the clamp stops the lane from inverting.
    Request(kC1, trebleAttenuation * std::max(0.0f, 0.74131f * bassGain - mid * trebleAttenuation));
}

// The two shares always add up to kPresenceShare: low frequencies are fed back equally at every
// setting, while a higher x moves more of the feedback behind the low-pass and so takes treble out
// of it.
void TavBassman::setParamPresence(float x) {
    Request(kB0, (1.0f - x) * kPresenceShare);
    Request(kC0, x * kPresenceShare);
}

void TavBassman::ScaleSupply(float ratio) {
    state.reservoir.voltage *= ratio;
    // ladder[3] is left out because it tracks the power valves' difference current, not a supply
    // voltage.
    for (int i = 0; i < 3; ++i)
        state.ladder[i] *= ratio;
    state.filterCap *= ratio;
    state.stageSupply *= Float4(ratio);
    state.stageSupplyInverse = Float4(1.0f) / state.stageSupply;
    state.powerSupplyInverse = 1.0f / std::max(state.reservoir.voltage, kSupplyFloor);
}

void TavBassman::UpdateResponse() {
    const float r = powerSection.Response();
    ladderRate[0] = OnePoleCoefficient(omega, NoteHz(r + 2.0f));
    ladderRate[1] = OnePoleCoefficient(omega, NoteHz(r - 27.0f));
    ladderRate[2] = OnePoleCoefficient(omega, NoteHz(r - 24.0f));
}

void TavBassman::MapCabinet() {
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, {.first = 0.0f, .second = 0.0f, .firstOrder = 1.0f});
}

void TavBassman::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::Process(*this, in, out, frames);
}

void TavBassman::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup3 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 e = toneInput, l = toneSecond, h = coupling, p = stageLowPass, f = cathode, d = splitterCoupling;
    const float fbc = feedbackLowPass, r0 = ladderRate[0], r1 = ladderRate[1], r2 = ladderRate[2], r3 = ladderRate[3];
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const float powerScale = pw.inputScale.First();

    const Float4 splitterLanes = Float4(0.0f, 0.0f, 1.0f, 1.0f) > Float4(0.5f);
    const Float4 stageStart = st.operatingFraction - st.lower, powerStart = pw.operatingFraction - pw.lower;

    // The feedback loop runs from the fed-back output through the tone stack, the splitter and the power valves back
    // to the output within one sub-sample. Each linear stretch of it is folded into one multiply-add whose factors
    // are formed from the held states beside the loop, so that the loop itself waits only for the two lookups.
    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        RunOversampled(in, out, frames, resampler, rr, kMix, [&](float u) {
            const Float4 b0123 = rr.current[0], c0123 = rr.current[1];
            const Float4 previous = s.stageOut;
            const float fb = s.feedback;

            // Tone stack, volume and feedback inputs: the fed-back output, the second stage into the stack, the first
            // stage into both volumes; then the stack's second filters. The stack's output is fb x `perFeedback` +
            // `held`.
            const Float4 a = Float4(fb, previous.Get<1>(), previous.Get<0>(), previous.Get<1>()) - s.toneInput;
            const Float4 g = a - s.toneSecond;
            const Float4 second = s.toneSecond + l * g;
            const Float4 mix = b0123 * a + c0123 * second;
            // Everything in mix lane 0 that multiplies fb. The remainder of that lane goes into
            // `held`, which needs the old filter states, so both states are updated only
            // afterwards.
            const float perFeedback = b0123.Get<0>() + c0123.Get<0>() * l.Get<0>();
            const float held = mix.Get<1>() + mix.Get<3>() +
                               (c0123.Get<0>() * (s.toneSecond.Get<0>() - l.Get<0>() * s.toneSecond.Get<0>()) -
                                s.toneInput.Get<0>() * perFeedback);
            // kC3 can act on lane 2's high-passed signal here because lane 3 of toneSecond has a
            // zero coefficient and stays at 0, so the same factor adds nothing to mix lane 3.
            const float volumes = mix.Get<2>() + c0123.Get<3>() * g.Get<2>();
            s.toneInput += e * a;
            s.toneSecond = second;

            // Both triode stages and both splitter halves, each on the previous sub-sample's output of the one before;
            // the splitter's position is the stack's output times its input factor.
            const Float4 factor = s.stageSupplyInverse * st.inputScale;
            const Float4 rest = stageStart + s.cathode;
            const Float4 triodes = (Float4(u, volumes, 0.0f, 0.0f) - s.coupling) * factor + rest;
            // Zero in the triode lanes keeps the feedback product out of them; their whole
            // position is already in `start`.
            const Float4 splitterFactor = Select(splitterLanes, factor, Float4(0.0f));
            const Float4 start = Select(splitterLanes, rest - s.coupling * factor + Float4(held) * factor, triodes);
            const Float4 y = st.LookupFromStart(Float4(fb) * (Float4(perFeedback) * splitterFactor) + start);
            const float toneStack = fb * perFeedback + held;
            s.coupling += h * (Float4(u, volumes, toneStack, toneStack) - s.coupling);
            const Float4 stageGain = p * s.stageSupply;
            // The low-pass p is split into a part that scales with y and a part known beforehand,
            // so the power valves' lookup can reuse both without waiting for stageOut.
            const Float4 stageHeld = s.stageOut - p * s.stageOut;
            s.stageOut = y * stageGain + stageHeld;
            s.cathode += f * (st.feedbackScale * y - s.cathode);

            // Splitter coupling into the push-pull power valves, which also see the filter capacitor's ripple; the
            // splitter halves move down to the power lanes.
            const Float4 drive = Float4(kSplitterDrive * powerScale) * Float4(s.powerSupplyInverse);
            const Float4 k0 = HighHalves(stageHeld, stageHeld) - s.splitter;
            const Float4 powerRest = (Float4(kFilterCapDrive * s.filterCap) * Float4(powerScale) + Float4(gridBias)) *
                                         Float4(s.powerSupplyInverse) +
                                     powerStart;
            const Float4 yHigh = HighHalves(y, y);
            // Taken before the reservoir steps: the currents and the feedback further down must
            // use the same voltage.
            const float vs = s.reservoir.voltage;
            const Float4 valves =
                pw.LookupFromStart(yHigh * (HighHalves(stageGain, stageGain) * drive) + (k0 * drive + powerRest));
            const Float4 i = valves * Float4(vs);
            s.splitter += d * (HighHalves(s.stageOut, s.stageOut) - s.splitter);
            const float i0 = i.Get<0>(), i1 = i.Get<1>();
            const float push = i0 - i1;

            // Supply: reservoir, the ladder of filter nodes, and the transformer's magnetising current.
            s.reservoir.Step(ripple, nominal, kCharge, kLoad, i0 + i1);
            const float transformer = s.ladder[3];
            // All new node values are computed from the old ones before any is stored. With a
            // steady reservoir, node 0 settles at zero and filterCap at the reservoir's voltage,
            // while nodes 1 and 2 settle at 0.9 and 0.84 of the node before them.
            const float n0 = s.ladder[0] + r0 * (s.reservoir.voltage - 0.84f * s.ladder[0] - s.filterCap);
            const float n1 = s.ladder[1] + r1 * (0.9f * s.filterCap - s.ladder[1]);
            const float n2 = s.ladder[2] + r2 * (0.84f * s.ladder[1] - s.ladder[2]);
            s.ladder[3] += r3 * (push - s.ladder[3]);
            s.ladder[0] = n0, s.ladder[1] = n1, s.ladder[2] = n2;
            s.filterCap += r0 * n0;

            // The output and, folded the same way from the two valves' difference, the fed-back output low-pass.
            const float feedbackRest = fb - fbc * fb + fbc * (HorizontalSum(b.s1) - b.b0Sum * transformer);
            s.feedback = (valves.Get<0>() - valves.Get<1>()) * (fbc * b.b0Sum * vs) + feedbackRest;
            const float out = b.Process(push - transformer);

            // The floor keeps the reciprocals finite when the supply collapses. Triodes run from
            // node 2 and the splitter from node 1, the same order as in DoReset.
            s.stageSupply = Max(Float4(n2, n2, n1, n1), Float4(kSupplyFloor));
            s.stageSupplyInverse = Reciprocal(s.stageSupply);
            s.powerSupplyInverse = Reciprocal(std::max(s.reservoir.voltage, kSupplyFloor));
            return out;
        });
    });

    state = s;
    bank = b;
    // Only the ramp's current values return to the member; the rest of the local copy is dropped.
    ramp.current[0] = r.current[0];
    ramp.current[1] = r.current[1];
    ramp.current[2] = r.current[2];
}

} // namespace MV::DSP
