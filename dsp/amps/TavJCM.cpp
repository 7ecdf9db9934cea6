#include "dsp/amps/TavJCM.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 395.0f,
    .variacSpan = 790.0f,
    .variacFloor = 5.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.32f,
    .gridPerVolt = -0.07848f,
    .gridOffset = 14.6f,
    .chargeDb = 13.0f,
    .loadDb = 40.0f,
    .loadScale = 476.4f,
};

// Bias offsets of the lane stages in volts: the second and third triodes sit off their solved operating points.
const Float4 kLaneBias(2.9f, 1.05f, 0.0f, 0.0f);

// The shares of the supply ladder: each node a fixed part of the one before.
constexpr float kLadderShares[3] = {0.83f, 0.9f, 0.97f};

// The output bank with a cabinet: its first-order section alone, in one scalar section. Where multiply-adds are fused
// it rounds as the four-lane bank does, the pole's product joining the state's update after the zero's is formed, so
// that both builds give the bank's samples.
struct CabinetSection : FirstOrderBank {
    float Process(float x) {
        const float y = b0Sum * x + s1;
        const float pole = a1 * y;
        s1 = b1 * x - pole;
        return y;
    }
};

} // namespace

TavJCM::TavJCM()
    : ValveAmpFrame(kPower, kMix) {}

bool TavJCM::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    inputValve = std::make_unique<PlexiInItoA1B>();
    inputValve->BuildWorkingTable(true, 0.63f, 35.8922f, 0.027f, true);
    secondValve = std::make_unique<TwinG7atoA7a>();
    secondValve->BuildWorkingTable(true, 0.332f, 7.5858f, 0.0f, true);
    thirdValve = std::make_unique<SVTIntoV16>();
    thirdValve->BuildWorkingTable(true, 0.818f, 30.199f, 0.0f, true);
    splitterA = std::make_unique<PlexiG3AtoA3A>();
    splitterA->BuildWorkingTable(true, 0.718f, 43.1519f, 0.0f, true);
    splitterB = std::make_unique<PlexiG3AtoA3B>();
    splitterB->BuildWorkingTable(true, 0.482f, 47.3151f, 0.0f, true);
    powerValves = std::make_unique<PlexiG4toIA4>();
    powerValves->BuildWorkingTable(false, 0.31f, 15.3109f, 0.0f, true);
    input.Bind(*inputValve, kInputGain);
    stages.Bind(0, *secondValve);
    stages.Bind(1, *thirdValve);
    stages.Bind(2, *splitterA);
    stages.Bind(3, *splitterB);
    power.BindAll(*powerValves);
    powerSection.SetPowerInputScale(power.Lanes().inputScale.First());
    ApplySettings(kNoCabinet, nullptr);

    setParamPreVolume(0.5f);
    setParamMaster(0.5f);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamPresence(0.5f);
    DefaultPowerSection();
    setParamHiGain(false);
    return true;
}

void TavJCM::DoRelease() {
    inputValve.reset();
    secondValve.reset();
    thirdValve.reset();
    splitterA.reset();
    splitterB.reset();
    powerValves.reset();
}

void TavJCM::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    inputHighPass = c(-20.0f);
    inputLowPass = c(117.0f);
    inputCathode = c(41.0f);
    toneInput = Float4(c(-28.0f), toneInput[1], c(101.0f), c(78.0f));
    toneSecond = Float4(c(68.0f), 0.0f, c(0.0f), toneSecond[3]);
    coupling = Float4(coupling[0], c(0.0f), c(30.0f), c(30.0f));
    stageLowPass = Float4(c(129.0f), c(136.0f), c(136.0f), c(136.0f));
    splitterCoupling = Float4(c(43.0f), c(43.0f), 0.0f, 0.0f);
    feedbackLowPass = OnePoleCoefficient(omega, kFeedbackHz * NoteHz(65.0f));
    UpdatePreVolume();
    UpdateBass();
    UpdateResponse();
    UpdateHiGainCoupling();
}

void TavJCM::DoReset() {
    const float s = powerSection.StartScale();
    state = State{};
    state.supply.reservoir.voltage = 379.028412f * s;
    state.supply.reservoir.phase = 0.897842705f;
    state.supply.node[0] = 0.204116f * s;
    state.supply.node[1] = 315.615f * s;
    state.supply.node[2] = 285.384f * s;
    state.supply.node[3] = 278.154f * s;
    state.supply.filterCap = 378.733f * s;
    state.supply.Settle();
    LoadStageRest();
    bank.ResetState();
    resampler.Reset();
}

void TavJCM::LoadStageRest() {
    // The second and third triodes rest off their solved points by their bias offsets; their couplings and the
    // stack's filters start charged to those outputs, so silence stays silence from the first sample.
    const Float4 rest = stages.Lanes().Lookup(-kLaneBias * state.supply.stageInverse * stages.Lanes().inputScale +
                                              stages.Lanes().operatingFraction) *
                        state.supply.stage;
    const float p0 = rest.Get<0>(), p1 = rest.Get<1>();
    state.stageOut = Float4(p0, p1, 0.0f, 0.0f);
    state.toneInput = Float4(0.0f, p1, p1, p0);
    state.coupling = Float4(0.0f, p0 - kBrightFeedback * p0, 0.0f, 0.0f);
}

void TavJCM::setParamPreVolume(float x) {
    preVolume = x;
    UpdatePreVolume();
}

void TavJCM::UpdatePreVolume() {
    const float x = preVolume;
    toneSecond.Set(3, OnePoleCoefficient(omega, NoteHz(124.0f - 34.0f * x)));
    const float h = (DbGain(34.8f * x - 34.8f) - 0.018197f) * 0.6652359f;
    const float m = DbGain(32.5f - 30.4f * x);
    Request(kC2, h * hiGain);
    Request(kC3, (h * m - h) * hiGain);
}

void TavJCM::setParamHiGain(bool on) {
    hiGain = on ? 10.0f : 1.0f;
    UpdateHiGainCoupling();
    UpdatePreVolume();
}

void TavJCM::UpdateHiGainCoupling() {
    coupling.Set(0, OnePoleCoefficient(omega, hiGain > 1.0f ? kHiGainHz : kLowGainHz));
}

void TavJCM::setParamBass(float x) {
    bass = x;
    UpdateBass();
    UpdateTone();
}

void TavJCM::UpdateBass() {
    toneInput.Set(1, OnePoleCoefficient(omega, NoteHz(38.0f - 20.0f * bass)));
    const float n = 21.0f * (bass - 1.0f) * (bass - 1.0f) + 63.0f;
    Request(kBassLowPass, OnePoleCoefficient(omega, NoteHz(n)));
    bassGain = DbGain(28.0f - 0.5f * n);
}

void TavJCM::setParamMid(float x) {
    middle = (1.7356f - 0.7356f * x) * x * 0.43651584f;
    UpdateTone();
}

void TavJCM::setParamTreble(float x) {
    treble = x;
    UpdateTone();
}

void TavJCM::setParamMaster(float x) {
    master = (DbGain(43.6f * x - 43.6f) - 0.0066069346f) * 2.0133018f;
    UpdateTone();
}

void TavJCM::UpdateTone() {
    Request(kB1, middle * master);
    Request(kC1, (bassGain - middle) * master);
    Request(kB2, (0.89125f - middle) * treble * master);
}

void TavJCM::setParamPresence(float x) {
    Request(kB0, (1.0f - x) * kPresenceShare);
    Request(kC0, x * kPresenceShare);
}

void TavJCM::ScaleSupply(float ratio) {
    state.supply.Scale(ratio);
    LoadStageRest();
}

void TavJCM::UpdateResponse() {
    const float r = powerSection.Response();
    ladderRate[0] = OnePoleCoefficient(omega, NoteHz(r - 5.0f));
    ladderRate[1] = ladderRate[2] = ladderRate[3] = OnePoleCoefficient(omega, NoteHz(r - 56.0f));
}

void TavJCM::MapCabinet() {
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, {.first = 0.0f, .second = 0.0f, .firstOrder = 1.0f});
}

// The fused build: its renders stay within -100 dB of the baseline's peak, except at the hot setting its knobs glide
// to in the reference programme, at 96 kHz (-97.4 dB, long after the glide has ended). There the preamplifier's gain
// carries any change in the input stage's rounding that far: the exact quotient in place of the refined reciprocal
// of its supply moves it by -95.7 dB, and rounding the input stage as the baseline does still leaves -99 dB, for 7 %
// more time. Without fused multiply-adds the model costs a fifth more. Its loop holds more values than 16 registers
// do, so it takes AVX-512's 32 where the CPU has them: the AVX2 fused build's samples bit for bit, some 4 % less time.
void TavJCM::Process(const float* const* in, float* const* out, int frames) {
    if (ActiveVectorUnit() == VectorUnit::Wide)
        VectorDispatch::ProcessManyRegisters(*this, in, out, frames);
    else
        RunBaseline(in, out, frames);
}

void TavJCM::Run(const float* const* in, float* const* out, int frames) {
    // With a cabinet the bank is its first-order section alone.
    if (bank.FirstOrderOnly()) {
        CabinetSection first{FirstOrderBank::From(bank)};
        RunWith<true>(first, in, out, frames);
        first.StoreTo(bank);
    } else {
        OutputBank b = bank;
        RunWith<true>(b, in, out, frames);
        bank = b;
    }
}

void TavJCM::RunBaseline(const float* const* in, float* const* out, int frames) {
    if (bank.FirstOrderOnly()) {
        CabinetSection first{FirstOrderBank::From(bank)};
        RunWith<false>(first, in, out, frames);
        first.StoreTo(bank);
    } else {
        OutputBank b = bank;
        RunWith<true>(b, in, out, frames);
        bank = b;
    }
}

namespace {

// What the ramp holds after its next Advance: a held group stays where it is, a gliding one moves by its step.
Float4 NextValues(const HeldRamp<3>& r, int v) {
    return r.current[v];
}
Float4 NextValues(const ParamRampGroup3& r, int v) {
    return r.current[v] + r.step[v];
}

// RunPipelinedInPasses for a chain whose sub-samples also form the next one's input: the input of each sub-sample is
// upsampled before the one before runs, so that `subSample(next, Settles, FormsNext)` receives the next sub-sample's
// input (0 where FormsNext is false) and `head(first)` the block's first. Each chunk upsamples one frame of the next
// chunk ahead; the resampler's interpolation and decimation keep separate histories, so the samples are the same.
template <class Ramp, class Head, class SubSample, class Tail>
inline void RunLookingAhead(const float* const* in, float* const* out, int frames, Oversampler4x& resampler, Ramp& ramp,
                            int mixLane, Head&& head, SubSample&& subSample, Tail&& tail) {
    constexpr int kChunk = 64;
    if (frames <= 0) return;
    Oversampler4x rs = resampler;
    const float* left = in[0];
    const float* right = in[1];
    float* outLeft = out[0];
    float* outRight = out[1];
    alignas(16) float sub[4 * kChunk + 4];
    float mix[kChunk];
    rs.Upsample(0.5f * (left[0] + right[0])).Store(sub);
    head(sub[0]);
    for (int first = 0; first < frames; first += kChunk) {
        const int count = std::min(kChunk, frames - first);
        const bool lastChunk = first + count >= frames;
        // The chunk's first frame is upsampled already; the next chunk's first follows the chunk's own.
        const int ahead = lastChunk ? count : count + 1;
        for (int n = 1; n < ahead; ++n)
            rs.Upsample(0.5f * (left[first + n] + right[first + n])).Store(sub + 4 * n);
        // Each sub-sample is replaced by the stage chain's output for it; the mix is taken after a frame's fourth.
        int j = 0;
        if (first == 0) {
            ramp.Advance();
            sub[0] = subSample(sub[1], std::false_type(), std::true_type());
            j = 1;
        }
        const int end = lastChunk ? 4 * count - 1 : 4 * count;
        for (; j < end; ++j) {
            ramp.Advance();
            sub[j] = subSample(sub[j + 1], std::true_type(), std::true_type());
            if ((j & 3) == 3) mix[j >> 2] = ramp.Current(mixLane);
        }
        if (lastChunk) {
            ramp.Advance();
            sub[end] = subSample(0.0f, std::true_type(), std::false_type());
            mix[end >> 2] = ramp.Current(mixLane);
        }
        // A frame's output is stored only after both its inputs are read: `out` may be `in`.
        for (int n = 0; n < count; ++n) {
            const float x = 0.5f * (left[first + n] + right[first + n]);
            const float o = SwitchCrossfade(x, rs.Decimate(Float4::Load(sub + 4 * n)), mix[n]);
            outLeft[first + n] = o;
            outRight[first + n] = o;
        }
        if (!lastChunk) Float4::Load(sub + 4 * count).Store(sub);
    }
    tail();
    resampler = rs;
}

} // namespace

template <bool kOverlapped, class Bank>
inline void TavJCM::RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames) {
    State s = state;
    Bank b = outputBank; // a local copy: the output stores could otherwise alias it
    ParamRampGroup3 r = ramp;
    const ValveStage t1 = input;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 e = toneInput, lBase = toneSecond, h = coupling, p = stageLowPass;
    const float aIn = inputHighPass, aOut = inputLowPass, aFb = inputCathode;
    const float ladderRates[4] = {ladderRate[0], ladderRate[1], ladderRate[2], ladderRate[3]};
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement();
    const Float4 bias = kLaneBias;
    const Float4 splitterLanes = Float4(0.0f, 0.0f, 1.0f, 1.0f) > Float4(0.5f);
    const Float4 stageStart = st.operatingFraction - st.lower;

    const PushPullPower pushPull = PushPullPower::For(pw, splitterCoupling, kSplitterDrive, kFilterCapDrive,
                                                      powerSection.GridBias(), feedbackLowPass, kDenormalGuard);

    // The tone stack's bass, middle and treble inputs and its bass filter, from the stage outputs of the sub-sample
    // before and the ramp's values for this one, and the third triode's input with its bright feedback. The stack's
    // output is fb x `perFeedback` + `held`: the feedback loop, from the fed-back output through the stack, the
    // splitter and the power valves back to the output, is folded into one multiply-add between each of its lookups,
    // with factors formed from the held states beside it. The feedback's own high-pass and the presence low-pass
    // after it wait for the feedback, so they are stepped apart, after `held` has read them. Lane 0 of `toneInput` is
    // never read. The second triode's grid, from the input triode and the pre-volume, is added to a Tone by the caller.
    struct Tone {
        float perFeedback, held, second, preVolumeOut;
    };
    auto toneStep = [e, lBase](State& s, Float4 bv, Float4 cv) {
        const Float4 previous = s.stageOut;
        const Float4 a = ShuffleTwo<1, 1, 1, 0>(previous, previous) - s.toneInput;
        const float bassRise = a.Get<1>() - s.bassSecond;
        const float bassSecond = s.bassSecond + bv.Get<3>() * bassRise;
        const float perFeedback = bv.Get<0>() + cv.Get<0>() * lBase.Get<0>();
        const float held = (cv.Get<0>() * (s.presenceLowPass - lBase.Get<0>() * s.presenceLowPass) -
                            s.feedbackHighPass * perFeedback) +
                           bv.Get<1>() * a.Get<1>() + cv.Get<1>() * bassSecond + bv.Get<2>() * a.Get<2>();
        s.toneInput += e * a;
        s.bassSecond = bassSecond;
        return Tone{perFeedback, held, previous.Get<0>() - kBrightFeedback * s.toneInput.Get<3>(), 0.0f};
    };
    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        // The stage lookups, the splitter coupling and the power valves are the loop that every sub-sample waits for;
        // what depends on it is laid around it so that the next sub-sample's stage lookup follows its power valves
        // closely: a sub-sample starts with what waits only for the one before (the supply's reservoir side of that
        // one's step, the feedback's own filters) and, after its own power valves and its supply's ladder side, forms
        // the next one's input triode, pre-volume and tone stack, from the next one's input.
        Tone tone{};
        float pendingCurrent = 0.0f;
        // The input triode with its cathode feedback and its output low-pass, and the pre-volume with its bright path
        // (lanes 2 and 3; lanes 0 and 1 are never read), for the sub-sample whose input is `u` and whose ramp values
        // are `cv`: its second triode's grid. The triode reads the stage supply that sub-sample will see.
        auto inputStage = [&](float u, Float4 cv) __attribute__((always_inline)) {
            const float x = u - s.inputCoupling;
            s.inputCoupling += aIn * x + kDenormalGuard;
            const float supply1 = s.supply.stage.Get<0>();
            const float y1 =
                t1.Lookup(x * s.supply.stageInverse.Get<0>() * t1.inputScale + t1.operatingFraction + s.inputCathode);
            s.inputOut += aOut * (y1 * supply1 - s.inputOut) + kDenormalGuard;
            s.inputCathode += aFb * (t1.feedbackScale * y1 - s.inputCathode) + kDenormalGuard;
            const Float4 g = Float4(s.inputOut) - s.preVolume;
            s.preVolume += lBase * g;
            return cv.Get<2>() * g.Get<2>() + cv.Get<3>() * g.Get<3>();
        };
        auto formNext = [&](float u) __attribute__((always_inline)) {
            const float preVolumeOut = inputStage(u, NextValues(rr, 1));
            tone = toneStep(s, NextValues(rr, 0), NextValues(rr, 1));
            tone.preVolumeOut = preVolumeOut;
        };
        // The feedback's own filters, the second and third triodes with both splitter halves, and the splitter
        // coupling into the push-pull power valves, which also see the filter capacitor's ripple; the splitter halves
        // move down to the power lanes. `fb` is the fed-back output of the sub-sample before.
        auto stagesAndPower = [&](float fb, const Tone& t) __attribute__((always_inline)) {
            const float feedbackRise = fb - s.feedbackHighPass;
            s.feedbackHighPass += e.Get<0>() * feedbackRise;
            s.presenceLowPass += lBase.Get<0>() * (feedbackRise - s.presenceLowPass);
            const Float4 factor = s.supply.stageInverse * st.inputScale;
            const Float4 triodes =
                (Float4(t.preVolumeOut, t.second, 0.0f, 0.0f) - s.coupling - bias) * factor + stageStart;
            const Float4 splitterFactor = Select(splitterLanes, factor, Float4(0.0f));
            const Float4 start =
                Select(splitterLanes, stageStart - (s.coupling + bias) * factor + Float4(t.held) * factor, triodes);
            const Float4 y = st.LookupFromStart(Float4(fb) * (Float4(t.perFeedback) * splitterFactor) + start);
            const float toneStack = fb * t.perFeedback + t.held;
            s.coupling += h * (Float4(t.preVolumeOut, t.second, toneStack, toneStack) - s.coupling);
            const Float4 stageGain = p * s.supply.stage;
            const Float4 stageHeld = s.stageOut - p * s.stageOut;
            s.stageOut = y * stageGain + stageHeld;
            return pushPull.Step(y, stageGain, stageHeld, s.stageOut, s.splitter, s.supply.filterCap,
                                 s.supply.powerInverse, s.supply.reservoir.voltage, b, s.feedback);
        };
        // Inlined on the baseline build as well, whose inliner would otherwise call it once per sub-sample.
        auto subSample = [&](float next, auto settles, auto formsNext) __attribute__((always_inline)) {
            const float fb = s.feedback;
            const Tone t = tone;
            if constexpr (decltype(settles)::value)
                s.supply.StepReservoir(ripple, nominal, kCharge, kLoad, pendingCurrent, ladderRates, 0.84f);
            const PushPullPower::Result pair = stagesAndPower(fb, t);
            pendingCurrent = pair.current;
            s.supply.StepLadder(ladderRates, kLadderShares);
            if constexpr (decltype(formsNext)::value) formNext(next);
            return pair.out;
        };
        // The same sub-sample with nothing overlapped: its own input stage and tone stack at its head, its whole supply
        // step at its end.
        auto plainSubSample = [&](float u) __attribute__((always_inline)) {
            const float fb = s.feedback;
            const float preVolumeOut = inputStage(u, rr.current[1]);
            Tone t = toneStep(s, rr.current[0], rr.current[1]);
            t.preVolumeOut = preVolumeOut;
            const PushPullPower::Result pair = stagesAndPower(fb, t);
            s.supply.Step(ripple, nominal, kCharge, kLoad, pair.current, ladderRates, 0.84f, kLadderShares);
            return pair.out;
        };
        if constexpr (kOverlapped)
            RunLookingAhead(in, out, frames, resampler, rr, kMix, formNext, subSample, [&] {
                s.supply.StepReservoir(ripple, nominal, kCharge, kLoad, pendingCurrent, ladderRates, 0.84f);
            });
        else
            RunOversampledInPasses(in, out, frames, resampler, rr, kMix, plainSubSample);
    });

    state = s;
    outputBank = b;
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
