#include "dsp/amps/TavAC30.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 525.0f,
    .variacSpan = 1050.0f,
    .variacFloor = 1.0f,
    .biasBase = 1.0f,
    .biasSlope = 0.0f,
    .gridPerVolt = 0.0f,
    .gridOffset = 7.3f, // the fixed grid bias
    .chargeDb = 34.0f,
    .loadDb = 34.0f,
    .loadScale = 414.9f,
};

float VolumeLaw(float x) {
    return DbGain(30.0f * x - 30.0f) - 0.031622775f;
}

} // namespace

TavAC30::TavAC30()
    : ValveAmpFrame(kPower, kMix) {}

bool TavAC30::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    firstValve = std::make_unique<AC30IntoA1a>();
    firstValve->BuildWorkingTable(true, 0.81f, 64.6f, 0.0112727275f, true);
    brilliantValve = std::make_unique<AC30A1atoK2a>();
    brilliantValve->BuildWorkingTable(true, 0.54f, 34.28f, 0.0092f, true);
    mixerB = std::make_unique<AC30MixtoA5B>();
    mixerB->BuildWorkingTable(true, 0.49f, 54.3f, 0.0f, true);
    mixerA = std::make_unique<AC30MixtoA5A>();
    mixerA->BuildWorkingTable(true, 0.5f, 53.1f, 0.0f, true);
    powerValves = std::make_unique<AC30G89toI89>();
    powerValves->BuildWorkingTable(false, 0.461f, 26.6f, 0.0f, true);
    stages.Bind(0, *firstValve);
    stages.Bind(1, *brilliantValve);
    stages.Bind(2, *mixerB);
    stages.Bind(3, *mixerA);
    power.BindAll(*powerValves);
    powerSection.SetPowerInputScale(power.Lanes().inputScale.First());

    setParamNormalVolume(0.5f);
    setParamBrilliantVolume(0.5f);
    setParamBass(0.5f);
    setParamTreble(0.5f);
    setParamToneCut(0.5f);
    setParamTremoloSpeed(0.5f);
    setParamTremoloDepth(0.5f);
    DefaultPowerSection();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavAC30::DoRelease() {
    firstValve.reset();
    brilliantValve.reset();
    mixerB.reset();
    mixerA.reset();
    powerValves.reset();
}

void TavAC30::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    coupling = Float4(c(-20.0f), c(-20.0f), c(-15.0f), c(-15.0f));
    stageLowPass = Float4(c(115.0f), c(130.0f), c(131.0f), c(130.0f));
    cathode = Float4(c(-19.0f), c(-9.0f), c(74.0f), c(74.0f));
    toneInput = Float4(c(72.0f), 0.0f, c(0.0f), 0.0f);
    toneSecond = Float4(c(122.0f), 0.0f, 0.0f, 1.0f);
    gridCoupling = Float4(c(27.0f), c(27.0f), 0.0f, 0.0f);
    currentLowPass = c(8.0f);
    outputLowPass = c(124.0f);
    outputHighPass = c(-40.0f);
    UpdateResponse();
    UpdateTrebleBass();
    setParamTremoloSpeed((tremoloRate - 2.0f) / 5.0f);
}

void TavAC30::DoReset() {
    const float v = powerSection.Variac();
    const float sign = state.tremoloSign;
    state = State{};
    state.tremoloSign = sign;
    state.reservoir.voltage = 0.6461f * v;
    state.filterCap = 0.6319f * v;
    state.node2 = 0.6052f * v;
    state.node3 = 0.5457f * v;
    state.nodeCurrent = 1.0f;
    state.currentSum = 0.3554f * v;
    state.stageSupply = Float4(state.node2, state.node3, state.filterCap, state.filterCap);
    state.stageSupplyInverse = Float4(1.0f) / state.stageSupply;
    state.powerSupplyInverse = 1.0f / state.reservoir.voltage;
    bank.ResetState();
    resampler.Reset();
}

void TavAC30::setParamNormalVolume(float x) {
    Request(kNormal, VolumeLaw(x) * 1.0326555f);
}

void TavAC30::setParamBrilliantVolume(float x) {
    Request(kBrilliant, VolumeLaw(x) * 1.8360614f);
    Request(kBrilliantLoad, -2.123821f * ((x - 0.5f) * (x - 0.5f) - 0.25f));
}

void TavAC30::setParamBass(float x) {
    bass = x;
    UpdateTrebleBass();
}

void TavAC30::setParamTreble(float x) {
    treble = x;
    UpdateTrebleBass();
}

void TavAC30::UpdateTrebleBass() {
    const float t = treble;
    const float direct = (0.0292f - 0.02f * t) * 0.562f;
    Request(kTrebleDirect, direct);
    Request(kTrebleShare, 0.08390659f * t * t * t);
    Request(kBassShare, bass * direct * 4.4884f);
    toneInput.Set(1, OnePoleCoefficient(omega, NoteHz(25.0f - 17.0f * bass)));
    toneSecond.Set(2, OnePoleCoefficient(omega, NoteHz(73.0f - 24.0f * bass)));
    toneSecond.Set(1, OnePoleCoefficient(omega, NoteHz(27.7f * t * t * t + 86.3f)));
}

void TavAC30::setParamToneCut(float x) {
    Request(kCutDirectA, kToneCutLevel * (1.0f - x));
    Request(kCutDirectB, kToneCutLevel * (1.0f - x));
    Request(kCutLowA, kToneCutLevel * x);
    Request(kCutLowB, kToneCutLevel * x);
}

void TavAC30::setParamTremoloSpeed(float x) {
    tremoloRate = 5.0f * x + 2.0f;
    tremoloIncrement = 4.0f * tremoloRate * period;
}

void TavAC30::setParamTremoloDepth(float x) {
    const bool wasOn = tremoloOn;
    tremoloDepth = 10.0f * x;
    tremoloOn = tremoloDepth != 0.0f;
    if (tremoloOn && !wasOn) state.tremoloPhase = 0.0f;
}

void TavAC30::ScaleSupply(float ratio) {
    state.reservoir.voltage *= ratio;
    state.filterCap *= ratio;
    state.node2 *= ratio;
    state.node3 *= ratio;
    state.currentSum *= ratio;
    state.stageSupply *= Float4(ratio);
    state.stageSupplyInverse = Float4(1.0f) / state.stageSupply;
    state.powerSupplyInverse = 1.0f / std::max(state.reservoir.voltage, kSupplyFloor);
}

void TavAC30::setParamBias(float x) {
    cathodeFeedback = 0.11f * x;
}

void TavAC30::UpdateResponse() {
    const float r = powerSection.Response();
    ladderRate[0] = OnePoleCoefficient(omega, NoteHz(r + 2.0f));
    ladderRate[2] = OnePoleCoefficient(omega, NoteHz(r - 42.0f));
    ladderRate[3] = OnePoleCoefficient(omega, NoteHz(r - 56.0f));
}

void TavAC30::MapCabinet() {
    bank.Apply(cabinet.type, cabinet.Record(), fs4, 1.0f, {.first = 0.0f, .second = 0.0f, .firstOrder = 1.0f});
    outputScale = kOutputScale;
}

void TavAC30::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::Process(*this, in, out, frames);
}

void TavAC30::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup3 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 h = coupling, p = stageLowPass, f = cathode, e = toneInput, l = toneSecond, q = gridCoupling;
    const float kCurrent = currentLowPass, kOutput = outputLowPass, kHigh = outputHighPass, kc = cathodeFeedback;
    const float r0 = ladderRate[0], r2 = ladderRate[2], r3 = ladderRate[3], r0Squared = r0 * r0;
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const float powerScale = pw.inputScale.First(), scale = outputScale;
    const float tremoloStep = tremoloOn ? tremoloIncrement : 0.0f, depth = tremoloOn ? tremoloDepth : 0.0f;
    const Float4 powerStart = pw.operatingFraction - pw.lower;

    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it.
    WithRamp(r, [&](auto& rr) {
        RunOversampled(in, out, frames, resampler, rr, kMix, [&](float u) {
            const Float4 cut = rr.current[0], gains = rr.current[1], shares = rr.current[2];

            // First triode, brilliant triode and the mixer pair, each with its cathode; the mixer outputs' low-passes
            // feed the tone cut.
            // The supply's reciprocal waits for the power valves of the sub-sample before; each position takes it in
            // one multiply-add, with the scaled drive and the operating point with its cathode formed beside it.
            const Float4 j = Float4(u, s.brilliantDrive, s.mixerDrive, s.mixerDrive) - s.coupling;
            s.coupling += h * j;
            const Float4 y = st.Lookup(j * st.inputScale * s.stageSupplyInverse +
                                       (st.operatingFraction + s.cathode * st.feedbackScale));
            const Float4 stageGain = p * s.stageSupply;
            const Float4 stageHeld = s.stageOut - p * s.stageOut;
            s.stageOut = y * stageGain + stageHeld;
            const Float4 po = s.stageOut;
            const Float4 cathodeBefore = s.cathode;
            s.cathode += f * (Float4(y.Get<0>(), y.Get<1>(), po.Get<2>(), po.Get<3>()) - s.cathode);

            // The brilliant channel's high-pass, the normal channel's coupling, and the treble and bass network.
            const Float4 e0 = s.toneInput, l0 = s.toneSecond;
            s.toneInput += e * (Float4(po.Get<0>(), po.Get<1>(), l0.Get<3>(), l0.Get<3>()) - e0);
            const Float4 highPassed = po - e0; // lanes 0 and 1: the bright and the brilliant signals
            const float bright = highPassed.Get<0>();
            const float brilliant = highPassed.Get<1>();
            const Float4 brilliantAndFirst = PairBroadcast<1>(highPassed, po.Broadcast<0>()).Shuffle<0, 2, 0, 2>();
            s.toneSecond += l * (LowHalves(highPassed, brilliantAndFirst) - l0);
            s.brilliantDrive = gains.Get<0>() * bright + shares.Get<0>() * (bright - l0.Get<0>());
            s.mixerDrive = gains.Get<2>() * (l0.Get<3>() - e0.Get<2>()) + gains.Get<1>() * brilliant +
                           shares.Get<1>() * (brilliant - l0.Get<1>()) + shares.Get<2>() * s.toneSecond.Get<2>();

            // Tone cut and the power grids' coupling.
            // Lanes 0 and 1 carry the two grids; lanes 2 and 3 repeat them, and their coupling coefficient is zero.
            const Float4 cutLow = LowHalves(cut, cut), cutHigh = HighHalves(cut, cut);
            const Float4 gridCoupling = s.gridCoupling;
            const Float4 g = (HighHalves(po, po) * cutLow + HighHalves(s.cathode, s.cathode) * cutHigh) - gridCoupling;
            s.gridCoupling += q * g;

            // Tremolo: a parabola of alternating sign on both grids.
            s.tremoloPhase += tremoloStep;
            if (s.tremoloPhase > 1.0f) {
                s.tremoloPhase -= 2.0f;
                s.tremoloSign = -s.tremoloSign;
            }
            const float tremolo = (1.0f - s.tremoloPhase * s.tremoloPhase) * depth * s.tremoloSign;

            // The power valves' grid position, folded into one multiply-add on the mixer's new lookup: the mixer
            // outputs, their cathodes and the tone cut are linear in it, and the factors come from the held states.
            const Float4 fHigh = HighHalves(f, f), cathodeHigh = HighHalves(cathodeBefore, cathodeBefore);
            const Float4 powerFactor = Float4(powerScale) * Float4(s.powerSupplyInverse);
            const Float4 perMixer = (cutLow + cutHigh * fHigh) * powerFactor;
            const Float4 gridRest = Float4(kScreenShare * s.filterCap + tremolo - kc * s.currentSum) +
                                    (cutHigh * (cathodeHigh - fHigh * cathodeHigh) - gridCoupling);
            const Float4 powerRest =
                gridRest * powerFactor + (Float4(gridBias) * Float4(s.powerSupplyInverse) + powerStart);
            // Only the two valves' lanes are read: the pair's lookup fetches their entries alone.
            const Float4 valves =
                pw.LookupPairFromStart(HighHalves(y, y) * (HighHalves(stageGain, stageGain) * perMixer) +
                                       (HighHalves(stageHeld, stageHeld) * perMixer + powerRest));
            const float supply = s.reservoir.voltage;
            const Float4 i = valves * Float4(supply);
            const float i0 = i.Get<0>(), i1 = i.Get<1>();
            s.currentSum += kCurrent * (i0 + i1 - s.currentSum);
            s.difference += kOutput * (i0 - i1 - s.difference);

            // Supply, the output transformer's high-pass and the ladder. The reservoir's draw takes the valves' two
            // shares at once, its load factor scaled by the supply they were drawn at beside them. Node 0's damping
            // and the filter capacitor are summed ahead, so that node 0 waits only for the reservoir's new voltage.
            const float charged = s.reservoir.Charge(ripple, nominal, kCharge);
            const float loadFactor = kLoad * supply, drawn = valves.Get<0>() + valves.Get<1>();
            s.reservoir.Draw(charged, loadFactor, drawn);
            const float ladderLoad = 0.84f * s.nodeCurrent + s.filterCap;
            const float n0 = s.nodeCurrent + r0 * (s.reservoir.voltage - ladderLoad);
            // The mixers read the filter capacitor's new voltage, its held part plus r0^2 times the reservoir's new
            // voltage, as one multiply-add on the valves' draw, floored as the reservoir is: it waits for neither the
            // reservoir nor node 0. The capacitor itself steps through node 0, so the two never drift apart.
            const float capHeld = (s.filterCap + r0 * s.nodeCurrent) - r0Squared * ladderLoad;
            const float mixerSupply = std::max((capHeld + r0Squared * charged) + (r0Squared * loadFactor) * drawn,
                                               capHeld + r0Squared * kSupplyFloor);
            const float x = s.difference - s.outputHighPass;
            s.outputHighPass += kHigh * x;
            const float n2 = s.node2 + r2 * (0.96f * s.filterCap - s.node2);
            const float n3 = s.node3 + r3 * (0.91f * s.node2 - s.node3);
            s.nodeCurrent = n0, s.node2 = n2, s.node3 = n3;
            s.filterCap += r0 * n0;
            // The mixers' supply joins the nodes' pair with one shuffle.
            s.stageSupply = Max(ShuffleTwo<0, 1, 0, 0>(InterleaveLow(LowLane(n2), LowLane(n3)), LowLane(mixerSupply)),
                                Float4(kSupplyFloor));
            s.stageSupplyInverse = Reciprocal(s.stageSupply);
            s.powerSupplyInverse = Reciprocal(std::max(s.reservoir.voltage, kSupplyFloor));

            return b.Process(x) * scale;
        });
    });

    state = s;
    bank = b;
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
