#include "dsp/amps/TavRectifier.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 404.0f,
    .variacSpan = 808.0f,
    .variacFloor = 20.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.1089f,
    .gridOffset = 9.7f,
    .chargeDb = 0.0f, // the charge rate follows the sag alone: see UpdateCharge
    .loadDb = 41.0f,
    .loadScale = 1066.4f,
};

struct Voicing {
    float treblePeakNote, shelfNote, gainDb, levelFactor;
    bool cathodeBypassed; // the cathodes of the first, second and fourth triodes follow at once
    float feedbackFactor;
};

// By internal mode: raw, vintage, clean, modern.
constexpr Voicing kVoicings[4] = {
    {112.0f, 119.0f, -19.8f, 0.55595005f, true, -0.00562233f},
    {112.0f, 63.0f, -9.8f, 0.22371086f, false, -0.00562233f},
    {112.0f, 119.0f, -19.8f, 0.281f, false, -0.00562233f},
    {106.0f, 63.0f, -9.8f, 0.224f, false, -0.00562233f * 0.0484f},
};

} // namespace

TavRectifier::TavRectifier()
    : ValveAmpFrame(kPower, kMix) {}

bool TavRectifier::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    firstValve = std::make_unique<RectifierA2btoA3a>();
    firstValve->BuildWorkingTable(true, 0.856f, 65.3f, 0.008181818f, true);
    secondValve = std::make_unique<RectifierR_G2atoA2a>();
    secondValve->BuildWorkingTable(true, 0.926f, 67.6f, 0.018f, true);
    thirdValve = std::make_unique<RectifierG2btoA2b>();
    thirdValve->BuildWorkingTable(true, 0.45f, 13.3f, 0.0f, true);
    fourthValve = std::make_unique<RectifierA2btoA3a>();
    fourthValve->BuildWorkingTable(true, 0.882f, 68.4f, 0.008181818f, true);
    inverterP = std::make_unique<RectifierG5batoA5b>();
    inverterP->BuildWorkingTable(true, 0.604f, 51.46f, 0.0f, true);
    inverterN = std::make_unique<RectifierG5batoA5a>();
    inverterN->BuildWorkingTable(true, 0.482f, 51.64f, 0.0f, true);
    powerValves = std::make_unique<RectifierR_G7toI67>();
    powerValves->BuildWorkingTable(false, 0.376f, 3.715f, 0.0f, true);
    stages.Bind(0, *firstValve);
    stages.Bind(1, *secondValve);
    stages.Bind(2, *thirdValve);
    stages.Bind(3, *fourthValve);
    stages.Lanes().operatingFraction = Float4(0.0f);
    inverter.Bind(0, *inverterP);
    inverter.Bind(1, *inverterN);
    inverter.Bind(2, *inverterP);
    inverter.Bind(3, *inverterN);
    power.BindAll(*powerValves);
    powerSection.SetPowerInputScale(power.Lanes().inputScale.First());

    setParamMaster(0.5f);
    setParamGain(0.5f);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamPresence(0.5f);
    setParamVariac(0.5f);
    setParamSag(0.5f);
    setParamResponse(0.5f);
    setParamBias(0.5f);
    setParamMode(0);
    setParamHz(false);
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavRectifier::DoRelease() {
    firstValve.reset();
    secondValve.reset();
    thirdValve.reset();
    fourthValve.reset();
    inverterP.reset();
    inverterN.reset();
    powerValves.reset();
}

void TavRectifier::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    coupling = Float4(c(0.0f), c(9.0f), c(-7.0f), c(19.0f));
    stageLowPass = Float4(c(95.0f), c(117.0f), c(84.0f), c(120.0f));
    secondCoupling.Set(0, c(9.0f));
    tone = Float4(c(102.0f), c(30.0f), c(88.0f), c(106.0f));
    feedbackHigh = c(24.0f);
    feedbackLow = c(66.0f);
    inverterCouplingP = c(0.0f);
    inverterCouplingN = c(-28.0f);
    inverterLowPass = c(124.0f);
    inverterHighPass = c(16.0f);
    bankSum = OnePoleCoefficient(omega, kBankSumHz);
    transformer = c(-40.0f);
    ApplyMode();
    setParamBass(bass);
    UpdateCharge();
    UpdateResponse();
    ApplyTone();
}

void TavRectifier::DoReset() {
    state = State{};
    bank.ResetState();
    resampler.Reset();
    SettleSupply();
}

// The supply's rest depends on the idle current of the power valves and the mains ripple; with this much gain a
// supply that starts a little off its cycle is heard. Runs the supply alone on the idle current, for Reset and for
// the power-section settings while the model is off.
void TavRectifier::SettleSupply() {
    const ValveLanes& pw = power.Lanes();
    const float nominal = powerSection.Variac(), kLoad = powerSection.KLoad(), ripple = powerSection.RippleIncrement(),
                gridBias = powerSection.GridBias(), powerScale = pw.inputScale.First();
    const float e1 = supplyRate[0], e2 = supplyRate[1], e3 = supplyRate[2];
    // From the rest the circuit has at the centre of the Variac, scaled, so that the result depends on the settings
    // alone.
    State& s = state;
    const float x = powerSection.StartScale();
    s.supply.voltage = 357.23932f * x;
    s.supply.phase = -0.21689f;
    s.firstSupply = 308.7772f * x;
    s.low = 360.29f * x;
    s.band = -0.393881f * x;
    s.node1 = 331.642f * x;
    s.node2 = 302.586f * x;
    const int subSamples = static_cast<int>(kSettleSeconds * fs4);
    for (int n = 0; n < subSamples; ++n) {
        const float vs = s.supply.voltage;
        const float idle =
            vs * pw.Lookup(Float4((kSupplyDrive * s.low * powerScale + gridBias) / vs) + pw.operatingFraction).First();
        s.supply.Step(ripple, nominal, kCharge, kLoad, 2.0f * idle);
        const float lowBefore = s.low, node1Before = s.node1;
        s.band += (s.supply.voltage - (0.84f * s.band + s.low)) * e1;
        s.low += e1 * s.band;
        s.node1 = std::max(s.node1 + (0.92f * lowBefore - s.node1) * e2, kSupplyFloor);
        s.node2 = std::max(s.node2 + (0.91f * node1Before - s.node2) * e3, kSupplyFloor);
    }
    LoadStageRest();
}

// At rest every coupling is charged and each triode sits where its cathode feedback holds it (the first group is read
// without its operating fractions, so the rest is not the table's own zero).
void TavRectifier::LoadStageRest() {
    const ValveLanes& st = stages.Lanes();
    // k = feedback x curve(k) by bisection: the loop gain of the second triode's cathode exceeds 1, so plain
    // iteration would swing about the point instead of reaching it. The curves fall, so k - feedback x curve(k) rises.
    const Float4 feedback = st.feedbackScale * Float4(1.0f, 1.0f, 0.0f, 1.0f);
    Float4 lo(-512.0f), hi(512.0f);
    for (int i = 0; i < 60; ++i) {
        const Float4 mid = (lo + hi) * Float4(0.5f);
        const Float4 above = mid - feedback * st.Lookup(mid) > Float4(0.0f);
        hi = Select(above, mid, hi);
        lo = Select(above, lo, mid);
    }
    const Float4 k = (lo + hi) * Float4(0.5f);
    const Float4 y = st.Lookup(k);
    const Float4 supply(state.firstSupply, state.node2, state.node2, state.node1);
    const Float4 l = y * supply;
    state.stageOut = l;
    state.cathode = k;
    state.coupling = Float4(0.0f, 0.0f, l.Get<1>(), l.Get<2>());
    state.secondCoupling = Float4(l.Get<0>(), l.Get<3>(), 0.0f, l.Get<3>());
    state.couplingTone = Float4(0.0f);
    state.registerTone2 = state.registerTone3 = 0.0f;
    state.w0 = state.w1 = state.w2 = state.w3 = 0.0f;
}

void TavRectifier::setParamMode(int mode) {
    internalMode = mode == 0 ? 3 : (mode == 1 || mode == 2) ? mode : 0;
    ApplyMode();
    ApplyTone();
}

void TavRectifier::ApplyMode() {
    const Voicing& v = kVoicings[internalMode];
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    secondCoupling.Set(3, c(v.treblePeakNote));
    secondCoupling.Set(2, c(v.shelfNote));
    modeGain = DbGain(v.gainDb);
    modeLevel = kModeLevelBase * v.levelFactor;
    const float k = v.cathodeBypassed ? 1.0f : c(41.0f);
    cathode = Float4(k, k, 0.0f, k);
    feedbackFactor = v.feedbackFactor;
}

void TavRectifier::ApplyTone() {
    const bool jump = IsOff();
    const bool modern = internalMode == 3;
    ramp.Request(kDrive, gainLevel * modeGain, jump);
    ramp.Request(kMiddle, middle * treble, jump);
    ramp.Request(kShelf, (1.0f - modeGain) / modeGain, jump);
    ramp.Request(kBright, bright * gainLevel * modeGain, jump);
    ramp.Request(kBassPath, 1.7378f * treble, jump);
    ramp.Request(kPresenceMaster, modern ? presenceReciprocal * master * presenceSquare : 0.0f, jump);
    ramp.Request(kMaster, modern ? (1.0f - presenceSquare) * master : master, jump);
}

void TavRectifier::setParamGain(float x) {
    const float g = 1.37f * x;
    gainLevel = DbGain(54.7f * g - 56.6f);
    bright = 5.0f * (1.0f - std::min(g, 1.0f));
    ApplyTone();
}

void TavRectifier::setParamBass(float x) {
    bass = x;
    secondCoupling.Set(1, OnePoleCoefficient(omega, NoteHz(71.0f - 32.0f * x)));
}

void TavRectifier::setParamMid(float x) {
    middle = 0.32f * (1.0f - (x - 1.0f) * (x - 1.0f));
    ApplyTone();
}

void TavRectifier::setParamTreble(float x) {
    const float t = 1.2f * x;
    ramp.Request(kTreble, 0.53f * t * (t + 0.5f), IsOff());
    treble = 1.0f - 0.45f * t;
    ApplyTone();
}

void TavRectifier::setParamMaster(float x) {
    master = DbGain(34.0f * x - 34.0f) - DbGain(-34.0f);
    ApplyTone();
}

void TavRectifier::setParamPresence(float x) {
    presence = x;
    presenceSquare = 0.55f * (1.0f - x) * (1.0f - x);
    presenceReciprocal = 1.0f / (1.0f - presenceSquare);
    presenceCube = x * x * x;
    ApplyTone();
}

void TavRectifier::setParamBias(float x) {
    powerSection.SetBias(x);
    if (IsOff()) SettleSupply();
}

void TavRectifier::setParamSag(float x) {
    sag = x;
    UpdateCharge();
    if (IsOff()) SettleSupply();
}

void TavRectifier::UpdateCharge() {
    kCharge = 1000.0f * DbGain(-24.0f - 40.0f * (sag - 0.5f)) * period;
}

void TavRectifier::setParamResponse(float x) {
    powerSection.SetResponse(x);
    UpdateResponse();
    if (IsOff()) SettleSupply();
}

void TavRectifier::UpdateResponse() {
    const float r = powerSection.Response();
    supplyRate[0] = OnePoleCoefficient(omega, NoteHz(r - 1.0f));
    supplyRate[1] = OnePoleCoefficient(omega, NoteHz(r - 24.0f));
    supplyRate[2] = OnePoleCoefficient(omega, NoteHz(r - 47.0f));
}

void TavRectifier::setParamHz(bool sixty) {
    powerSection.SetHz(sixty);
    if (IsOff()) SettleSupply();
}

void TavRectifier::RestAtVariac(float /*ratio*/) {
    SettleSupply();
}

namespace {
// The bank's output less its feed-forward part: what it gives before this sub-sample's input is known.
float Held(const OutputBank& b) {
    return HorizontalSum(b.s1);
}
float Held(const FirstOrderBank& b) {
    return b.s1;
}
} // namespace

void TavRectifier::MapCabinet() {
    bank.Apply(cabinet.type, cabinet.Record(), fs4, 1.0f, {.first = 0.0f, .second = 0.0f, .firstOrder = 1.0f}, false);
    const CabinetResponseRecord* record = cabinet.Record();
    outputMultiplier = record != nullptr ? record->outputMultiplier : 1.0f;
}

// Without fused multiply-adds on the wide unit: with them the loop carries their rounding round its feedback, and its
// reference render moves by as much as -98.7 dB of its peak; without them it gives the baseline's samples. Its loop
// holds more values than 16 registers do, so it takes 32 where the CPU has them: some 6 % less time.
void TavRectifier::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

void TavRectifier::Run(const float* const* in, float* const* out, int frames) {
    // With a cabinet the bank is its first-order section alone.
    if (bank.FirstOrderOnly()) {
        FirstOrderBank first = FirstOrderBank::From(bank);
        RunWith(first, in, out, frames);
        first.StoreTo(bank);
    } else {
        OutputBank b = bank;
        RunWith(b, in, out, frames);
        bank = b;
    }
}

template <class Bank>
inline void TavRectifier::RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames) {
    State s = state;
    Bank b = outputBank; // a local copy: the output stores could otherwise alias it
    ParamRampGroup3 r = ramp;
    const ValveLanes st = stages.Lanes(), pi = inverter.Lanes(), pw = power.Lanes();
    const Float4 cS1 = coupling, cL = stageLowPass, cK = cathode, cS2 = secondCoupling, cF = tone;
    const float cBh = feedbackHigh, cBl = feedbackLow, cM = bankSum, cY = inverterLowPass, cOT = transformer;
    // The inverter's halves P and N side by side in lanes 0 and 1; lanes 2 and 3 stay at 0.
    const Float4 cQ(inverterCouplingP, inverterCouplingN, 0.0f, 0.0f), cYHalves(cY, cY, 0.0f, 0.0f),
        cZHalves(inverterHighPass, inverterHighPass, 0.0f, 0.0f);
    const float e1 = supplyRate[0], e2 = supplyRate[1], e3 = supplyRate[2];
    const float kf = feedbackFactor, share = presenceCube, level = modeLevel * outputMultiplier;
    const float nominal = powerSection.Variac(), kLoad = powerSection.KLoad(), charge = kCharge,
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const float powerScale = pw.inputScale.First();
    const Float4 inverterScale = pi.inputScale;
    const Float4 inverterStart = pi.operatingFraction - pi.lower, powerStart = pw.operatingFraction - pw.lower;

    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        RunOversampled(in, out, frames, resampler, rr, kMix, [&](float u) {
            const Float4 i0123 = rr.current[0], i4567 = rr.current[1];
            const float wr0 = s.w0, wr1 = s.w1, wr2 = s.w2, wr3 = s.w3;
            const Float4 l = s.stageOut;

            // The tone filters that follow the registers alone (the third and fourth) are stepped first, each on its
            // own and apart from those on this sub-sample's couplings: the feedback path reads the fourth's output and
            // need not wait for the triodes.
            s.registerTone2 += cF.Get<2>() * (wr2 - s.registerTone2);
            s.registerTone3 += cF.Get<3>() * (wr3 - s.registerTone3);
            const float toneOut = i4567.Get<3>() * s.registerTone3;
            const float w3 = wr2 + i4567.Get<2>() * s.registerTone2;

            // The four triodes, each on the previous sub-sample's output of the one before it.
            const Float4 supply(s.firstSupply, s.node2, s.node2, s.node1);
            const Float4 h = Float4(u, wr1, l.Get<1>(), l.Get<2>()) - s.coupling;
            s.coupling += cS1 * h;
            const Float4 supplyInverse = Reciprocal(supply); // lane 3 is 1 / node 1, which the inverter reads too
            const Float4 y = st.Lookup(h * supplyInverse * st.inputScale + s.cathode);
            s.stageOut += (supply * y - s.stageOut) * cL;
            s.cathode += (st.feedbackScale * y - s.cathode) * cK;
            const Float4 ln = s.stageOut;

            // Second couplings, the tone filters and the registers that carry the tone network to the next triodes.
            const Float4 g = Float4(ln.Get<0>(), ln.Get<3>(), wr0, ln.Get<3>()) - s.secondCoupling;
            s.secondCoupling += cS2 * g;
            // Lanes 2 and 3 of these tone filters are not read: they follow whatever the couplings hand them.
            const Float4 d = g - s.couplingTone;
            s.couplingTone += cF * d;
            const Float4 f = s.couplingTone;
            const float highShelf = d.Get<0>();
            s.w0 = i4567.Get<0>() * highShelf + i0123.Get<0>() * g.Get<0>();
            s.w1 = wr0 + i0123.Get<2>() * g.Get<2>();
            s.w2 = i0123.Get<3>() * g.Get<3>() + i4567.Get<1>() * f.Get<1>() + i0123.Get<1>() * g.Get<1>();
            s.w3 = w3;

            // Negative feedback with presence, the phase inverter and the power valves. The loop from the bank's output
            // back to it is folded into one multiply-add between each of its lookups, with factors from the held
            // states.
            const float bankSum = s.bankSum;
            const float perFeedback = kf * ((1.0f - share) + share * cBl);
            const float feedbackHigh = s.feedbackHigh, feedbackLow = s.feedbackLow;
            const float fb = kf * (bankSum - feedbackHigh);
            s.feedbackHigh += cBh * (bankSum - feedbackHigh);
            s.feedbackLow += cBl * (fb - feedbackLow);
            const float held = toneOut - share * (feedbackLow - cBl * feedbackLow) + perFeedback * feedbackHigh;
            const float x = toneOut - ((1.0f - share) * fb + share * s.feedbackLow);

            // Phase inverter.
            const Float4 couplingPN = s.inverterCoupling;
            s.inverterCoupling += cQ * (Float4(x) - couplingPN);
            const float node1 = s.node1;
            const Float4 inverterFactor = supplyInverse.Broadcast<3>() * inverterScale;
            const Float4 yi = pi.LookupPairFromStart(Float4(bankSum) * (Float4(-perFeedback) * inverterFactor) +
                                                     ((Float4(held) - couplingPN) * inverterFactor + inverterStart));
            const Float4 inverterLow = s.inverterLow, high = s.inverterHigh;
            s.inverterLow += (Float4(node1) * yi - inverterLow) * cYHalves;
            s.inverterHigh += cZHalves * (s.inverterLow - high);

            // Push-pull power valves on the supply filter's ripple.
            const float vs = s.supply.voltage;
            const Float4 powerFactor = Float4(kSignalDrive * powerScale) * Float4(Reciprocal(vs));
            const Float4 powerRest =
                (Float4(kSupplyDrive * s.low * powerScale) + Float4(gridBias)) * Float4(Reciprocal(vs)) + powerStart;
            // Only valves A and B (lanes 0 and 1) are read: the pair lookup reads their two entries alone.
            const Float4 valves =
                pw.LookupPairFromStart(yi * (Float4(node1 * cY) * powerFactor) +
                                       ((inverterLow - inverterLow * Float4(cY) - high) * powerFactor + powerRest));
            const Float4 i = valves * Float4(vs);
            const float ia = i.Get<0>(), ib = i.Get<1>();
            const float bankRest = bankSum - bankSum * cM + cM * (Held(b) - b.b0Sum * s.transformer);
            s.bankSum = (valves.Get<0>() - valves.Get<1>()) * (vs * b.b0Sum * cM) + bankRest;

            // Supply, its second-order filter, the ladder and the output transformer.
            s.supply.Step(ripple, nominal, charge, kLoad, ia + ib);
            const float lowBefore = s.low, node1Before = s.node1;
            s.band += (s.supply.voltage - (0.84f * s.band + s.low)) * e1;
            s.low += e1 * s.band;
            s.node1 = std::max(s.node1 + (0.92f * lowBefore - s.node1) * e2, kSupplyFloor);
            s.node2 = std::max(s.node2 + (0.91f * node1Before - s.node2) * e3, kSupplyFloor);
            const float o = (ia - ib) - s.transformer;
            s.transformer += cOT * o;

            return b.Process(o) * level;
        });
    });

    state = s;
    outputBank = b;
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
