#include "dsp/amps/TavOrange.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 550.0f,
    .variacSpan = 1100.0f,
    .variacFloor = 5.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.09090909f,
    .gridOffset = 62.0f,
    .chargeDb = 13.0f,
    .loadDb = 40.0f,
    .loadScale = 1000.0f,
};

// The filter control's five positions (and a sixth the interpolation reaches at the top): the first corner in Hz,
// the gain, the second corner in Hz.
constexpr float kCornerA[6] = {14.5676174f, 146.832382f, 261.62558f, 554.365234f, 1046.50232f, 2093.00464f};
constexpr float kGainB[6] = {1.41253757f, 1.41253757f, 1.33352149f, 1.25892544f, 1.18850219f, 0.891250908f};
constexpr float kCornerC[6] = {9397.27246f, 9397.27246f, 9397.27246f, 9956.06348f, 11175.3037f, 12543.8535f};

// The grid limiter: follows t up to -0.9, then a parabola that flattens to 0 at 0.9.
float GridLimit(float t) {
    return t <= -0.9f ? t : -0.277777791f * (t - 0.9f) * (t - 0.9f);
}

float BiasShift(float z) {
    return std::max(-0.00319349999f + z * (-17.6940002f + z * (24.3250008f - 15.9680004f * z)), -50.0f);
}

} // namespace

TavOrange::TavOrange()
    : ValveAmpFrame(kPower, kMix) {}

bool TavOrange::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    firstValve = std::make_unique<OrangeStage1>();
    firstValve->BuildWorkingTable(true, 0.548f, 34.673683f, 0.01f, true);
    secondValve = std::make_unique<OrangeStage2>();
    secondValve->BuildWorkingTable(true, 1.006f, 65.31306f, 0.0063793105f, true);
    thirdValve = std::make_unique<OrangeStage3>();
    thirdValve->BuildWorkingTable(true, 0.18f, 23.173946f, 0.0015384617f, true);
    splitterP = std::make_unique<OrangeSplitterP>();
    splitterP->BuildWorkingTable(true, 0.358f, 2.3442287f, 0.0f, true);
    splitterN = std::make_unique<OrangeSplitterN>();
    splitterN->BuildWorkingTable(true, 0.208f, 2.9040227f, 0.0f, true);
    powerValves = std::make_unique<TweedLuxPowerTube>();
    powerValves->BuildWorkingTable(false, 0.983f, 11.091748f, 0.0f, true);
    triodes.Bind(0, *secondValve);
    triodes.Bind(1, *firstValve, kInputGain);
    triodes.Bind(2, *thirdValve);
    triodes.Bind(3, *thirdValve);
    secondRestOutput = secondValve->OperatingOutput();
    outputs.Bind(0, *splitterP);
    outputs.Bind(1, *splitterN);
    outputs.Bind(2, *powerValves);
    outputs.Bind(3, *powerValves);
    power.BindAll(*powerValves);
    powerSection.SetPowerInputScale(outputs.Lanes().inputScale[2]);

    ramp.Request(kGainDirect, 0.8175f, true);
    setParamMaster(0.5f);
    setParamBass(0.5f);
    setParamTreble(0.5f);
    setParamGain(0.5f);
    setParamPresence(0.5f);
    setParamFAC(0.5f);
    setParamVariac(0.5f);
    setParamSag(0.5f);
    setParamResponse(0.5f);
    setParamBias(0.5f);
    setParamHz(false);
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavOrange::DoRelease() {
    firstValve.reset();
    secondValve.reset();
    thirdValve.reset();
    splitterP.reset();
    splitterN.reset();
    powerValves.reset();
}

void TavOrange::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    detector = c(-20.0f);
    bright = OnePoleCoefficient(omega, 1039.49f);
    secondCoupling = c(0.0f);
    inputCoupling = c(-50.0f);
    secondOutput = c(125.0f);
    firstHighPass = c(-17.0f);
    thirdHighPass = c(-50.0f);
    // The power output's low-pass keeps its 1108.7 Hz corner at every rate.
    powerOutput = std::min(c(115.0f), c(85.0f));
    splitterOutput = c(20.0f);
    cathode = c(-29.0f);
    outputHighPass = c(-20.0f);
    UpdateResponse();
    setParamBass(bass);
    setParamTreble(treble);
    setParamGain(gain);
    setParamPresence(presence);
    setParamFAC(filterControl);
}

void TavOrange::DoReset() {
    const float a = powerSection.StartScale();
    state = State{};
    state.supply.voltage = 520.471863f * a;
    state.supply.phase = -0.852537036f;
    state.low = 522.692688f * a;
    state.band = 1.25521934f * a;
    // At rest the screen supply is the filtered reservoir and the preamplifier supply its share of it; the second
    // triode's input coupling holds the bias shift's own offset, and its first grid input is that of a silent drive
    // with its cathode at rest.
    const float preamp = kPreampShare * state.low;
    state.preampCathode = preamp;
    state.preampSlow = preamp;
    const float restShift = kSupplyShare * preamp * kSecondCathode * (1.0f - secondRestOutput);
    const float limited = GridLimit(std::min(BiasShift(0.0f) + restShift, 0.9f));
    state.secondCoupling = 0.8f * (limited - restShift);
    state.secondIn = 0.8f * (limited + 0.0f - restShift);
    resampler.Reset();
}

void TavOrange::setParamGain(float x) {
    gain = x;
    const float a = 2040.0f * x - 1886.0f, b = 436.36f * x - 309.09f, c = 145.5f - 75.447f * x;
    Request(kGainCorner, OnePoleCoefficient(omega, NoteHz(std::max({c, a, b}))));
    Request(kGainLow, ((DbGain(40.0f * (x - 1.0f)) - 0.01f) / (1.0f - 0.01f) - 0.578762f) * 1.4125376f);
    UpdateTrebleCorner();
}

void TavOrange::setParamBass(float x) {
    bass = x;
    Request(kBassCorner, OnePoleCoefficient(omega, NoteHz(75.0f - 27.0f * std::max(0.0f, 5.0f * (x - 0.8f)))));
    Request(kBassShelf, DbGain(29.0f * x - 35.0f) * 7.0794954f - 1.0f);
    const float hz = ((((4352.0f * x - 9112.0f) * x + 6094.1f) * x - 803.5f) * x - 732.97f) * x + 349.22f;
    Request(kBassLowPass, OnePoleCoefficient(omega, hz));
}

void TavOrange::setParamTreble(float x) {
    treble = x;
    UpdateTrebleCorner();
    Request(kTrebleLevel, ((0.41869f * x - 0.2245f) * x + 0.20175f) * x - 0.00135561f);
    const float f = 6.0f * x - 5.0f;
    Request(kTrebleHighPass, OnePoleCoefficient(omega, (f > 0.0f ? 772.234f * f * f : 0.0f) + 987.766f));
    const float note = f > 0.0f ? 70.0f * f + 110.0f : ((558.0f - 288.0f * x) * x - 373.0f) * x + 198.0f;
    Request(kTrebleInput, OnePoleCoefficient(omega, NoteHz(note)));
}

void TavOrange::UpdateTrebleCorner() {
    const float note = 136.0f - (10.0f - 4.0f * gain) * std::max(0.0f, 5.0f * (treble - 0.8f));
    Request(kToneLowPass, OnePoleCoefficient(omega, NoteHz(note)));
}

void TavOrange::setParamMaster(float x) {
    Request(kMaster, x * x);
}

void TavOrange::setParamPresence(float x) {
    presence = x;
    Request(kPresenceHighPass, OnePoleCoefficient(omega, std::max(1.0f, 466.16376f * x)));
    Request(kPresenceAmount, -1500.0f * x / ((1.0f - x) * 1000.0f + 1500.0f));
}

void TavOrange::setParamFAC(float x) {
    filterControl = x;
    const float p = std::clamp(5.0f * x, 0.0f, 4.0f);
    const int i = static_cast<int>(p);
    const float r = p - static_cast<float>(i);
    auto lerp = [&](const float* t) { return t[i] + (t[i + 1] - t[i]) * r; };
    Request(kFilterCornerA, OnePoleCoefficient(omega, lerp(kCornerA)));
    Request(kFilterGain, lerp(kGainB) * 0.4216965f);
    Request(kFilterCornerB, OnePoleCoefficient(omega, lerp(kCornerC)));
}

void TavOrange::UpdateResponse() {
    const float r = powerSection.Response();
    supplyFilter = 6.2831855f * NoteHz(r + 14.5f) * period;
    preampSupply = OnePoleCoefficient(omega, NoteHz(r - 63.0f));
}

void TavOrange::RestAtVariac(float /*ratio*/) {
    DoReset();
}

void TavOrange::MapCabinet() {
    const CabinetResponseRecord* record = cabinet.Record();
    const int type = cabinet.type;
    c1 = c2 = a1 = a2 = Float4(0.0f);
    if (record == nullptr) {
        laneGain = Float4(0.0f, 0.0f, kOutputGain * kOutputNormal, 0.0f);
        return;
    }
    using C = std::complex<double>;
    const double c = fs4 * 0.318309873;
    const double minimumIm = c * 0.000311665761;
    auto map = [c](C s) { return (C(c) + s) / (C(c) - s); };
    auto section = [&](int lane, ComplexRoot z1, ComplexRoot z2, ComplexRoot p1, ComplexRoot p2) {
        const C zz1 = map(C(z1.re, z1.im)), zz2 = map(C(z2.re, z2.im));
        const double up = std::max<double>(std::max(p1.im, p2.im), minimumIm);
        const C pp1 = map(C(p1.re, up)), pp2 = map(C(p2.re, -up));
        c1.Set(lane, static_cast<float>(-(zz1 + zz2).real()));
        c2.Set(lane, static_cast<float>((zz1 * zz2).real()));
        a1.Set(lane, static_cast<float>((pp1 + pp2).real()));
        a2.Set(lane, static_cast<float>(-(pp1 * pp2).real()));
    };
    const CabinetResponseRecord& r = *record;
    section(0, r.zero1, r.zero2, r.pole1, r.pole2);
    section(1, r.zero3, r.zero4, r.pole3, r.pole4);
    const C z5 = map(C(r.zero5.re, 0.0)), p5 = map(C(r.pole5.re, 0.0));
    c1.Set(2, static_cast<float>(-z5.real()));
    a1.Set(2, static_cast<float>(p5.real()));
    const float g0 = r.gain1 * (type >= 23 && type <= 26 ? 0.5f : 1.0f);
    const float g1 = r.gain2 * (type == 19 ? 0.55f : 1.0f);
    const float scale = kOutputGain * kOutputNormal * r.outputMultiplier;
    laneGain = Float4(g0 * scale, g1 * scale, r.gain3 * scale, 0.0f);
}

// Without fused multiply-adds on the wide unit: with them its feedback carries their rounding to -46.9 dB of the peak
// of a render through its cabinet at 96 kHz (-57.9 at 44.1 kHz, about -89 at full settings); without them it gives
// the baseline's samples, for some 10 % more time.
// Its loop holds more values than 16 registers do, so it takes 32 where the CPU has them.
void TavOrange::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

void TavOrange::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    ParamRampGroup5 r = ramp;
    const ValveLanes tr = triodes.Lanes(), op = outputs.Lanes(), pw = power.Lanes();
    const Float4 sc1 = c1, sc2 = c2, sa1 = a1, sa2 = a2, gains = laneGain;
    const float kDetector = detector, kBright = bright, kSecond = secondCoupling, kInput = inputCoupling;
    const float kSecondOut = secondOutput, kFirstHigh = firstHighPass, kThirdHigh = thirdHighPass;
    const float kPowerOut = powerOutput, kSplitter = splitterOutput, kCathode = cathode, kOutHigh = outputHighPass;
    const float kPreamp = preampSupply, kSupply = supplyFilter, restOut = secondRestOutput;
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const Float4 laneScale = tr.inputScale, laneStart = tr.operatingFraction - tr.lower;
    const Float4 outputStart = op.operatingFraction - op.lower, powerStart = pw.operatingFraction - pw.lower;

    // The loop that sets the speed runs from the triodes through the splitter and the power valves, the output
    // section and the negative feedback back to the third triode, once per sub-sample. Along it the linear steps
    // between two lookups are folded into one multiply-add each: the third triode's low-pass and high-pass into the
    // splitter's table position, and the power output's low-pass, the transformer's high-pass, the output section,
    // the feedback with presence and the third triode's drive into its next input. The states themselves are
    // stepped beside it as before.
    const float outputSum = gains.Get<0>() + gains.Get<1>() + gains.Get<2>();
    const float powerToFeedback = kFeedback * outputSum * kPowerOut;

    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        RunOversampled(in, out, frames, resampler, rr, kMix, [&](float u) {
            const Float4 v0 = rr.current[0], v1 = rr.current[1], v2 = rr.current[2], v3 = rr.current[3];
            const float preamp = s.preampCathode, q2 = s.firstOut;
            // What waits only for the last sub-sample starts first, ahead of the triodes' work: the reservoir's charge
            // (the draw follows the power valves), the power valves' lookup and the splitter's supply reciprocal.
            const float charged = s.supply.Charge(ripple, nominal, kCharge);
            // The power valves (lanes 0 and 1 here) are driven from the last sub-sample alone: looked up apart from
            // the splitter, from a position of their own, they need not wait for the third triode nor for the
            // preamplifier supply. Both pairs carry their tables' distances in the loads' addresses, so that no add
            // stands between an index and its loads.
            const float screen = kScreenDrive * s.low;
            const Float4 powerBase =
                ((Float4(screen) + s.splitterDrive) * pw.inputScale + Float4(gridBias)) * Float4(kPowerNormal) +
                powerStart;
            const Float4 powerY = pw.LookupPairOfLanesFromStart<0>(powerBase);
            // Every lane holds the same reciprocal: the splitter's lanes take it as it is.
            const Float4 splitterInverse = Reciprocal(Max(Float4(preamp), Float4(kSupplyFloor)));
            const float preampInverse = splitterInverse.First();

            // Slow detectors: the preamplifier supply, the bright and treble inputs.
            s.preampSlow += kPreamp * (preamp - s.preampSlow);
            // The bright and treble detectors and the tone network's two couplings are scalars: in a vector, half of
            // its lanes would carry zeros.
            s.brightSlow += kBright * (q2 - s.brightSlow);
            s.trebleSlow += v3.Get<0>() * (q2 - s.trebleSlow);
            const float brightIn = s.brightSlow, trebleIn = s.trebleSlow;

            // The second triode's grid input, through the bias shift and the soft grid limiter, was formed at the
            // end of the last sub-sample.
            const float g0 = s.secondCathode;
            const float secondIn = s.secondIn;

            // Input couplings: second triode, first triode, and the tone network's bass and treble paths.
            const float secondH = secondIn - s.secondCoupling;
            s.secondCoupling += kSecond * secondH;
            const float firstH = u - s.firstCoupling;
            s.firstCoupling += kInput * firstH;
            const float bassH = kToneScale * brightIn - s.bassCoupling;
            const float trebleH = v0.Get<0>() * trebleIn - s.trebleCoupling;
            s.bassCoupling += v2.Get<3>() * bassH;
            s.trebleCoupling += v2.Get<2>() * trebleH;

            // Second, first and third triodes; the third's input (drive minus presence) was formed last sub-sample.
            // Each is looked up on its own, so that none waits for another's position: the first runs from the
            // input alone and the tone network behind it need not wait for the second's grid, and the third, on the
            // feedback loop, need not wait for either.
            const float vp = kSupplyShare * s.preampSlow;
            const float supplyInverse = Reciprocal(Max(Float4(vp), Float4(kSupplyFloor))).First();
            const float secondV = tr.LookupLaneFromStartOffset<0>(
                                      (secondH - g0) * (supplyInverse * laneScale.Get<0>()) + laneStart.Get<0>()) *
                                  vp;
            const float firstV =
                tr.LookupLaneFromStartOffset<1>((firstH - s.firstCathode) * (supplyInverse * laneScale.Get<1>()) +
                                                laneStart.Get<1>()) *
                vp;
            const float thirdY = tr.LookupLaneFromStartOffset<2>(s.thirdInput * (preampInverse * laneScale.Get<2>()) +
                                                                 laneStart.Get<2>());
            const float thirdV = thirdY * preamp;
            const float restShift = vp * kSecondCathode * (1.0f - restOut);

            // The splitter's table position from the third triode's output: its low-pass (coefficient c) and
            // high-pass give M2 = P2 (1 - c) - H2 + c x preamp x Y2.
            const float thirdRate = v1.Get<3>();
            const float thirdHeld = s.thirdStage * (1.0f - thirdRate) - s.thirdHighPass;
            const Float4 opBase = Float4(thirdHeld) * op.inputScale * splitterInverse + outputStart;
            const Float4 opDrive(thirdRate * preamp);
            const Float4 opY =
                op.LookupPairOfLanesFromStart<0>(Float4(thirdY) * (opDrive * op.inputScale * splitterInverse) + opBase);

            // The supply, its second-order filter and the preamplifier's supply, on the power valves' current: stepped
            // as soon as that is known, since the next sub-sample's power valves and third triode wait for them.
            const float ia = kPowerScale * powerY.Get<0>(), ib = kPowerScale * powerY.Get<1>();
            s.supply.Draw(charged, kLoad, ia + ib);
            s.band += kSupply * (s.supply.voltage - kSupplyDamping * s.band - s.low);
            s.low += kSupply * s.band;
            s.preampCathode += kPreamp * (kPreampShare * s.low - s.preampCathode);

            // Stage output low-passes and high-passes, and the tone network (bass shelf plus treble high-pass).
            s.secondStage = s.secondStage * (1.0f - kSecondOut) + kSecondOut * secondV;
            const float secondOut = s.secondStage - s.secondHighPass;
            s.secondHighPass += v3.Get<2>() * secondOut;
            // The third triode's next input, drive minus presence, as soon as the second triode's output is known:
            // D0 - G2 = V0.3 M0 + V0.2 K2 - (1 + V0.2) fb, with the feedback fb = kFeedback x (output) + Y2 x
            // kThirdCathode and the output linear in the power output's low-pass.
            const float presenceShare = 1.0f + v0.Get<2>();
            const float outputHeld = HorizontalSum(gains * s.s1) - outputSum * s.outputHighPass;
            const float feedbackHeld =
                kFeedback * (outputHeld + outputSum * s.powerLow * (1.0f - kPowerOut)) + thirdV * kThirdCathode;
            s.thirdInput =
                v0.Get<3>() * secondOut + v0.Get<2>() * s.feedbackCathode -
                presenceShare * (powerToFeedback * kPowerScale * (powerY.Get<0>() - powerY.Get<1>()) + feedbackHeld);
            s.thirdStage = s.thirdStage * (1.0f - thirdRate) + thirdRate * thirdV;
            s.thirdHighPass += kThirdHigh * (s.thirdStage - s.thirdHighPass);
            // The first triode's low-pass passes its output at once (rate 1).
            s.firstStage = firstV;
            const float firstOut = s.firstStage - s.firstHighPass;
            s.firstHighPass += kFirstHigh * firstOut;
            const float toneNet = v0.Get<1>() * s.bassCoupling + kToneScale * brightIn + trebleH;
            const float toneRate = v2.Get<1>();
            s.toneOut = s.toneOut * (1.0f - toneRate) + toneRate * toneNet;
            const float toneM = s.toneOut - s.toneHighPass;
            s.toneHighPass += v2.Get<0>() * toneM;

            // Gain network into the second triode.
            const float shelved = s.toneOut + kBrightShelf * toneM;
            const float gainLow = s.gainLow + v3.Get<1>() * (shelved - s.gainLow);
            const float nextSecond = v1.Get<0>() * gainLow + v1.Get<1>() * shelved;
            s.gainLow = gainLow;
            // The next sub-sample's drive-level detector and bias shift: they wait for nothing of that sub-sample, so
            // its second triode need not wait for them.
            s.driveLevel += kDetector * (nextSecond * nextSecond - s.driveLevel);
            const float nextGrid = BiasShift(0.01f * s.driveLevel) + nextSecond;

            // Power valves on the master-scaled splitter outputs and the screen supply.
            const Float4 ysp = opY * Float4(preamp); // lanes 0 and 1: the splitter's P and N outputs
            const float powerLowBefore = s.powerLow;
            const float powerLow = powerLowBefore + kPowerOut * ((ia - ib) - powerLowBefore);
            s.powerLow = powerLow;
            const Float4 splitterRise = ysp - s.splitter;
            s.splitter += Float4(kSplitter) * splitterRise;

            // The output transformer's high-pass.
            const float x = powerLow - s.outputHighPass;
            s.outputHighPass += kOutHigh * x;

            // Output section: the cabinet's sections on the transformer output (the fourth lane, with no section
            // and no gain, adds nothing).
            const Float4 in4(x);
            const Float4 o = in4 + s.s1;
            s.s1 = sc1 * in4 + sa1 * o + s.s2;
            s.s2 = sc2 * in4 + sa2 * o;
            const Float4 weighted = gains * o;
            const float result = weighted.Get<0>() + weighted.Get<1>() + weighted.Get<2>();

            // Drives for the next sub-sample, negative feedback with presence, and the cathodes.
            const float feedback = kFeedback * result + thirdV * kThirdCathode;
            const float master = v1.Get<2>();
            s.splitterDrive = Float4(master) * splitterRise;
            s.secondCathode += kCathode * (secondV * kSecondCathode - g0);
            const float nextCathode = s.secondCathode;
            const float limited = GridLimit(std::min(nextGrid - nextCathode + restShift, 0.9f));
            s.secondIn = 0.8f * (limited + nextCathode - restShift);
            s.firstCathode += kCathode * (firstV * kFirstCathode - s.firstCathode);
            s.feedbackCathode += v3.Get<3>() * (feedback - s.feedbackCathode);
            s.firstOut = firstOut;
            return result;
        });
    });

    state = s;
    for (int v = 0; v < 5; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
