#include "dsp/amps/TavTweedLux.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr float kInputGain = 1.25892544f;
constexpr float kOutputLevel = 0.354813397f * 0.0055346475f;
constexpr float kVariacCentre = 595.0f;
// Variac 595 V +- 595 V (floor 5 V); the cathode bias is the model's own; charge -28 dB, load -26 dB x 1000.
constexpr PowerSectionConstants kPower{kVariacCentre, 1190.0f, 5.0f, 0.0f, 0.5f, 0.0f, 0.0f, 28.0f, 26.0f, 1000.0f};
constexpr float kPowerDriveShare = 0.148648649f;
constexpr float kGridThreshold = 40.0f;
constexpr float kMismatch = 1.0253267f;
constexpr float kNormalTaperEdge = 0.045f, kNormalTaperSlope = 11.118749037824555f;

// The pots' taper: 0.0001 at 0, 0.11888 at the middle, 0.9999 at the end.
float PotTaper(float x) {
    return ((((((-13.7052965f * x + 30.4597721f) * x - 20.5804672f) * x + 4.30889463f) * x + 0.518911302f) * x -
             0.00201500184f) *
                x +
            0.0001f);
}

// The fitted parts of the knob network, tabulated at the tapered volumes of the quarter, middle and three-quarter
// positions and interpolated linearly between them (held beyond). Fitted to the network's behaviour at those
// positions and at tone 0, 0.5 and 1:
// - the normal channel's third filter H3 = 1 / (1 + K (1 - v)^m), which is 1 at full tone;
// - the bright channel's G = 1 / (b0 v + 1) and F = 1 / (b1 v^2 + b2 v + 1);
// - its high-pass share I, piecewise linear in v through its values at tone 0, 0.5 and 1.
constexpr float kFitVolume[3] = {0.0453621f, 0.1188756f, 0.3855012f};
constexpr float kH3Scale[3] = {45.30f, 45.95f, 48.50f};
constexpr float kH3Power[3] = {2.80f, 2.72f, 2.44f};
constexpr float kB0[3] = {1.9951f, 2.0807f, 2.5683f};
constexpr float kB1[3] = {3.9926f, 4.4481f, 6.7387f};
constexpr float kB2[3] = {3.8570f, 3.9770f, 4.9035f};
constexpr float kI0[3] = {0.7326f, 0.7026f, 0.6826f};
constexpr float kI1[3] = {1.0480f, 1.0476f, 1.0352f};
constexpr float kI2[3] = {7.60f, 8.9536f, 12.0867f};
constexpr float kToneMiddle = 0.1188756f; // the tapered tone at the middle

float Fitted(const float (&row)[3], float u) {
    if (u <= kFitVolume[0]) return row[0];
    if (u >= kFitVolume[2]) return row[2];
    const int i = u < kFitVolume[1] ? 0 : 1;
    const float f = (u - kFitVolume[i]) / (kFitVolume[i + 1] - kFitVolume[i]);
    return row[i] + f * (row[i + 1] - row[i]);
}

} // namespace

TavTweedLux::TavTweedLux()
    : ValveAmpFrame(kPower, kMix) {}

bool TavTweedLux::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    firstValve = std::make_unique<TweedLuxStage1>();
    firstValve->BuildWorkingTable(true, 0.658f, 21.627186f, 0.0164f, true);
    secondValve = std::make_unique<TweedLuxStage2>();
    secondValve->BuildWorkingTable(true, 1.011f, 71.61434f, 0.015f, true);
    splitterP = std::make_unique<TweedLuxSplitterP>();
    splitterP->BuildWorkingTable(true, 0.658f, 1.9498446f, 0.0f, true);
    splitterN = std::make_unique<TweedLuxSplitterN>();
    splitterN->BuildWorkingTable(true, 0.456f, 3.083188f, 0.0f, true);
    powerValves = std::make_unique<TweedLuxPowerTube>();
    powerValves->BuildWorkingTable(false, 0.3553543f, 0.021937374f, 0.0f, true);
    stages.Bind(0, *firstValve, kInputGain);
    stages.Bind(1, *secondValve);
    stages.Bind(2, *splitterP);
    stages.Bind(3, *splitterN);
    power.BindAll(*powerValves);
    ValveLanes& pw = power.Lanes();
    const float lower = pw.lower[1];
    pw.operatingFraction.Set(1, lower + (pw.operatingFraction[1] - lower) * kMismatch);

    ApplySettings(kNoCabinet, nullptr);
    bright = normal = tone = 0.5f;
    powerSection.SetVariac(0.5f);
    nominal = kVariacCentre;
    UpdatePowerScale();
    powerSection.SetSag(0.5f);
    setParamResponse(0.5f);
    cathodeBias = -0.25f;
    setParamHz(false);
    UpdateNormal();
    UpdateBright();
    ramp.JumpToTarget();
    return true;
}

void TavTweedLux::DoRelease() {
    firstValve.reset();
    secondValve.reset();
    splitterP.reset();
    splitterN.reset();
    powerValves.reset();
}

void TavTweedLux::DoSetup() {
    SetupFrame();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    supplyPoles = Float4(c(-50.0f), c(20.0f), supplyPoles[2], 0.0f);
    cathodeA = c(-1.0f);
    cathodeB = c(-11.0f);
    splitterCoupling = c(-2.0f);
    discharge = std::min(1.0f, 45.454544f * period);
    charge = std::min(1.0f, 6666.6665f * period);
    ladderRate[0] = c(-20.0f);
    ladderRate[1] = OnePoleCoefficient(omega, 16000.0f);
    UpdateResponse();
    UpdateNormal();
    UpdateBright();
}

void TavTweedLux::SettlePreampSupply() {
    const float s2 = state.s[2];
    state.preampSupply = std::max(s2 + supplyPoles[2] * (state.preamp - s2), kSupplyFloor);
}

void TavTweedLux::DoReset() {
    const float s = nominal / kVariacCentre;
    state = State{};
    state.supply.voltage = 339.434f * s;
    state.supply.phase = -0.238928f;
    state.x = Float4(0.0f, -20.5216f, 231.209f, 240.908f) * Float4(s);
    state.s = Float4(0.0f, -20.6094f, 231.501f, 0.0f) * Float4(s);
    state.preamp = state.x[2];
    state.bias = state.s[1] + supplyPoles[1] * (state.x[1] - state.s[1]);
    SettlePreampSupply();
    state.n = Float4(1.6432f, 1.63308f, 312.44f, 349.471f) * Float4(s);
    bank.ResetState();
    resampler.Reset();
}

void TavTweedLux::Commit() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void TavTweedLux::setParamVolBright(float x) {
    bright = x;
    UpdateBright();
}

void TavTweedLux::setParamVolNormal(float x) {
    normal = x;
    UpdateNormal();
}

void TavTweedLux::setParamTone(float x) {
    tone = x;
    UpdateNormal();
    UpdateBright();
}

void TavTweedLux::UpdateTreble(bool brightChannel) {
    const float ak = std::max(2.0f, 11.0f * (brightChannel ? bright : normal) + 1.0f);
    const float g = std::max(2.0f, 11.0f * tone + 1.0f);
    const float base =
        ak < 5.81310944622567f
            ? DbGain((((-1.4708f * ak + 27.125f) * ak - 184.28f) * ak + 548.32f) * ak - 609.061176133349818f) - 1.0f
            : 0.0f;
    float gain, note;
    if (ak >= 11.0f) {
        const float gt =
            g * (g * (g * (g * (g * (g * (g * (0.000084523f - 1.7566e-6f * g) - 0.0017116f) + 0.018956f) - 0.12541f) +
                           0.51442f) -
                      1.3599f) +
                 2.5247f) -
            3.2208f;
        gain = gt * (ak - 11.0f) + (12.0f - ak) * base;
        note = g < 5.0f ? 104.666664f - 7.3333335f * g : g > 10.0f ? 26.5f * g - 197.0f : 68.0f;
    } else {
        gain = base;
        note = 49.0f - 5.0f * ak;
    }
    ramp.SetTarget(brightChannel ? kBrightTrebleGain : kNormalTrebleGain, gain);
    ramp.SetTarget(brightChannel ? kBrightTreblePole : kNormalTreblePole, OnePoleCoefficient(omega, NoteHz(note)));
}

// Three parallel low-pass branches whose weights sum to the channel gain.
void TavTweedLux::UpdateNormal() {
    const float u = PotTaper(normal), v = PotTaper(tone);
    const float gain = normal > kNormalTaperEdge ? 1.0f / (2.0f - u) : kNormalTaperSlope * normal;
    const float q = (1.0f - u) / (2.0f - u);
    ramp.SetTarget(kNormalCoupling, std::min(1.0f, period / (0.1f * u)));
    UpdateTreble(false);

    const float alpha = 1.0f / (((-0.18648404f * u - 0.05227681f) * u - 0.3128157f) * u + 0.5542083f);
    const float beta =
        1.0f / ((((0.303681f * u - 0.36398473f) * u + 0.101723015f) * u - 0.34410268f) * u + 0.30213913f);
    const float gamma = 1.0f / ((-0.15124677f * u - 0.08981071f) * u + 0.25029248f);
    const float h0 = 1.0f / (alpha * v + 1.0f);
    // The second branch takes over what the first leaves as the tone opens beyond its middle.
    const float open = std::max(0.0f, (v - kToneMiddle) / (1.0f - kToneMiddle));
    const float h1 = std::max((1.003f - h0) * open * open, 0.001f);
    const float c = std::max(1.0f - (h0 + h1), 0.001f);
    const float h2 = std::max(1.0f / ((beta * v + gamma) * v + 1.03020322f), 0.001f);
    const float h3 = std::max(1.0f / (1.0f + Fitted(kH3Scale, u) * std::pow(1.0f - v, Fitted(kH3Power, u))), 0.001f);
    ramp.SetTarget(kNormalPole0, std::min(1.0f, period / (q * h0 * 0.00515f / h2)));
    ramp.SetTarget(kNormalPole1, std::min(1.0f, period / (q * h1 * 0.00065f / h3)));
    ramp.SetTarget(kNormalPole2, std::min(1.0f, period / (q * c * 0.00015f)));
    ramp.SetTarget(kNormalWeight0, h0 * gain);
    ramp.SetTarget(kNormalWeight1, h1 * gain);
    ramp.SetTarget(kNormalWeight2, c * gain);
    Commit();
}

// Two parallel low-pass branches weighted G and 1 - G, and a high-pass branch.
void TavTweedLux::UpdateBright() {
    const float t = PotTaper(bright), v = PotTaper(tone);
    const float gain = bright > kNormalTaperEdge ? 1.0f / (2.0f - t) : kNormalTaperSlope * bright;
    const float q = (1.0f - t) / (2.0f - t);
    ramp.SetTarget(kBrightCoupling, std::min(1.0f, period / (0.1f * t)));
    UpdateTreble(true);

    const float g = 1.0f / (Fitted(kB0, t) * v + 1.0f);
    const float f = std::max(1.0f / ((Fitted(kB1, t) * v + Fitted(kB2, t)) * v + 1.0f), 0.0001f);
    const float hc = std::max(1.0f - g, 1e-6f);
    const float i0 = Fitted(kI0, t), i1 = Fitted(kI1, t), i2 = Fitted(kI2, t);
    const float share =
        v <= kToneMiddle ? i0 + (i1 - i0) * v / kToneMiddle : i1 + (i2 - i1) * (v - kToneMiddle) / (1.0f - kToneMiddle);
    const float r =
        ((((((8.919956f * v - 25.889818f) * v + 29.557827f) * v - 16.745663f) * v + 5.2183247f) * v - 0.8572421f) * v +
         1.0213373f);
    const float s =
        ((((((32.677273f - 12.275019f * v) * v - 33.96772f) * v + 17.277428f) * v - 4.716695f) * v + 0.61918443f) * v -
         1.0394199f);
    ramp.SetTarget(kBrightPole0, std::min(1.0f, period / (g / f * q * 0.00515f)));
    ramp.SetTarget(kBrightPole1, std::min(1.0f, period / (hc / share * q * 0.00015f)));
    ramp.SetTarget(kBrightWeight0, g * gain);
    ramp.SetTarget(kBrightWeight1, hc * gain);
    ramp.SetTarget(kBrightHighWeight, (s * t + r) * gain);
    ramp.SetTarget(kBrightHighPole, std::min(1.0f, period / (q * 0.00065f)));
    Commit();
}

TavTweedLux::Branches TavTweedLux::NormalBranches() const {
    const float gain = ramp.Target(kNormalWeight0) + ramp.Target(kNormalWeight1) + ramp.Target(kNormalWeight2);
    auto seconds = [this](int lane) { return ramp.Target(lane) >= 1.0f ? 0.0f : period / ramp.Target(lane); };
    return {
        {ramp.Target(kNormalWeight0) / gain, ramp.Target(kNormalWeight1) / gain, ramp.Target(kNormalWeight2) / gain},
        {seconds(kNormalPole0), seconds(kNormalPole1), seconds(kNormalPole2)}};
}

TavTweedLux::Branches TavTweedLux::BrightBranches() const {
    const float gain = ramp.Target(kBrightWeight0) + ramp.Target(kBrightWeight1);
    auto seconds = [this](int lane) { return ramp.Target(lane) >= 1.0f ? 0.0f : period / ramp.Target(lane); };
    return {
        {ramp.Target(kBrightWeight0) / gain, ramp.Target(kBrightWeight1) / gain, ramp.Target(kBrightHighWeight) / gain},
        {seconds(kBrightPole0), seconds(kBrightPole1), seconds(kBrightHighPole)}};
}

void TavTweedLux::RestAtVariac(float /*ratio*/) {
    // The supply's state follows the slewed nominal voltage, so it is scaled from there.
    const float ratio = powerSection.Variac() / nominal;
    nominal = powerSection.Variac();
    UpdatePowerScale();
    state.supply.voltage *= ratio;
    state.x *= Float4(1.0f, ratio, ratio, ratio);
    state.s *= Float4(1.0f, ratio, ratio, ratio);
    state.preamp = state.x[2];
    state.bias = state.s[1] + supplyPoles[1] * (state.x[1] - state.s[1]);
    SettlePreampSupply();
    state.n *= Float4(ratio);
}

void TavTweedLux::setParamBias(float x) {
    cathodeBias = -0.5f * x;
}

void TavTweedLux::UpdateResponse() {
    const float response = powerSection.Response();
    supplyPoles.Set(2, OnePoleCoefficient(omega, NoteHz(response - 53.0f)));
    ladderRate[2] = OnePoleCoefficient(omega, NoteHz(response - 27.0f));
    ladderRate[3] = OnePoleCoefficient(omega, NoteHz(response - 24.0f));
}

void TavTweedLux::MapCabinet() {
    // The bank runs after the decimation; only the record's first-order section shapes the output.
    bank.Apply(cabinet.type, cabinet.Record(), sampleRate, kOutputLevel, {0.0f, 0.0f, 1.0f});
}

void TavTweedLux::ProcessControl() {
    FinishSwitchOffAfterRamp(ramp);
    const float variac = powerSection.Variac();
    if (nominal != variac) {
        nominal += std::clamp(variac - nominal, -0.5f, 0.5f);
        UpdatePowerScale();
    }
}

// Without fused multiply-adds on the wide unit: with them its feedback carries their rounding to -92.3 dB of its peak
// at 96 kHz; without them it gives the baseline's samples.
void TavTweedLux::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void TavTweedLux::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup5 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 sp = supplyPoles;
    const float ca = cathodeA, cb = cathodeB, bc = splitterCoupling, dis = discharge, chg = charge;
    const Float4 ladder(ladderRate[0], ladderRate[1], ladderRate[2], ladderRate[3]);
    const float r2 = ladderRate[2];
    const float ripple = powerSection.RippleIncrement(), vnom = nominal, kc = powerSection.KCharge(),
                kl = powerSection.KLoad(), bias = cathodeBias, ps = powerScale;
    const float preampDrive = sp.Get<2>() * (0.74f * r2), preampDraw = preampDrive * kl;
    const Float4 chargeLanes(chg, 0.0f, chg, 0.0f);
    // The operating points of the splitter halves and the power valves counted from their tables' first points,
    // once per block rather than by a subtraction on the supply's loop in every sub-sample.
    const Float4 splitterScale = st.inputScale.Shuffle<2, 3, 2, 3>(),
                 splitterStart = (st.operatingFraction - st.lower).Shuffle<2, 3, 2, 3>(),
                 powerStart = pw.operatingFraction - pw.lower;

    // The resampler is held in a local copy (the output stores could otherwise alias it), and between glides the
    // loop runs on a held copy of the ramps, whose steps are all 0.
    Oversampler4x rs = resampler;
    // The preamp supply for the next sub-sample in every lane.
    Float4 supplyLanes(s.preampSupply);
    WithRamp(r, [&](auto& rr) {
        for (int n = 0; n < frames; ++n) {
            const float x = 0.5f * (in[0][n] + in[1][n]);
            alignas(16) float ui[4], y[4];
            rs.Upsample(x).Store(ui);
            for (int k = 0; k < 4; ++k) {
                rr.Advance();
                const Float4 g0 = rr.current[0], g1 = rr.current[1], g2 = rr.current[2], g3 = rr.current[3],
                             g4 = rr.current[4];
                // The rates of the couplings in `g`: the second stage's, the third normal branch's and the bright
                // high-pass's (the power grid's lane is formed on its own below).
                const Float4 gridRates(0.0f, bc, g4.Get<0>(), g4.Get<3>());

                // Input coupling, cathode-bias smoothing and the preamp supply. The preamp supply's lane and the
                // cathode bias are also stepped on their own, from their own inputs, so that neither path waits for the
                // other lanes of the vector.
                s.x.Set(0, ui[k]);
                const float s0 = s.s.Get<0>();
                const Float4 vpLanes = supplyLanes;
                s.s += sp * (s.x - s.s);
                const Float4 inverse = Reciprocal(vpLanes);

                // First and second triodes (lanes 0 and 1, each with its cathode bypass) and both splitter halves
                // (lanes 2 and 3, which have none), looked up as two pairs: the splitter's, on the power valves'
                // path, does not wait for the triodes' bypass.
                Float4 lanes = s.j;
                lanes.Set(0, ui[k] - s0);
                const Float4 placed = lanes * (inverse * st.inputScale) + st.operatingFraction;
                const Float4 triodes = st.LookupPairOfLanesFromStart<0>(
                    placed + Float4(s.a.Get<2>(), s.a.Get<3>(), 0.0f, 0.0f) - st.lower);
                // The splitter's positions are formed in the lower half (P, N, P, N), from its input repeated: its
                // halves come out in the order in which the power grids take them.
                const Float4 halves =
                    st.LookupPairOfLanesFromStart<2>(Float4(s.j.Get<2>()) * (inverse * splitterScale) + splitterStart);
                const Float4 yt = triodes * vpLanes, yy = halves * vpLanes;
                const Float4 fb = triodes * st.feedbackScale;
                const float y0 = yt.Get<0>(), y2 = yy.Get<1>(), y3 = yy.Get<0>();

                // The two volume couplings and both cathode bypasses.
                const float hn = y0 - s.a.Get<0>(), hb = y0 - s.a.Get<1>();
                s.a += Float4(g0.Get<0>(), g0.Get<1>(), ca, cb) * (Float4(y0, y0, fb.Get<0>(), fb.Get<1>()) - s.a);

                // Splitter couplings and the two treble filters: lanes 2 and 3 of `treble` are the channels' drives.
                const Float4 bOld = s.b;
                const Float4 bIn(y3, y2, hn, hb);
                s.b += Float4(bc, bc, g0.Get<2>(), g0.Get<3>()) * (bIn - bOld);
                const Float4 treble = bIn + g1 * (bIn - bOld);
                const float bias1 = s.bias;
                // The power grids' drives from the splitter halves, P then N, as one vector (its upper pair repeats
                // them for the pair lookup below), so that the splitter's output goes on to the power valves unpacked.
                const Float4 w = (yy - bOld.Shuffle<0, 1, 0, 1>()) + Float4(bias1);
                const float w0 = w.Get<0>();

                // The channels' low-pass branches, summed by channel: (normal, normal, bright, bright).
                s.l += g2 * (treble.Shuffle<2, 2, 3, 3>() - s.l);
                const Float4 weighted = g3 * s.l;
                const Float4 sums = weighted + weighted.Shuffle<1, 0, 3, 2>();

                // The power grid's charge (lane 0), the second stage's coupling, the third normal branch and the
                // bright high-pass, from their inputs (the grid's lane is replaced).
                const Float4 gOld = s.g;
                const float g0Old = gOld.Get<0>();
                // The grid's charge in the lanes of the P halves (0 in the others), formed on the drives' vector so
                // that the valves' positions need not wait for it to be moved into place.
                Float4 gridLanes;
                if (w0 < g0Old) {
                    const float discharged = g0Old - dis * g0Old;
                    gridLanes = Float4(discharged, 0.0f, discharged, 0.0f);
                } else {
                    const Float4 from(g0Old, 0.0f, g0Old, 0.0f);
                    gridLanes = from + chargeLanes * (w - from);
                }
                const Float4 gIn = ShuffleTwo<1, 1, 0, 2>(yt, ShuffleTwo<2, 2, 2, 2>(treble, sums));
                const Float4 gStep = gIn - gOld;
                s.g = gOld + gridRates * gStep;
                s.g.Set(0, gridLanes.First());
                // The second triode's input and the splitter's (lanes 1 and 2 of the next `j`) from the coupling's
                // step; lane 0 is replaced by the first triode's input before it is read.
                const float sumB = sums.Get<2>();
                const float j1 = sums.First() + sumB + g4.Get<1>() * s.g.Get<2>() + g4.Get<2>() * gStep.Get<3>();
                s.j = ShuffleTwo<0, 0, 1, 1>(Float4(j1), gStep);

                // Power valves, their grid current and the cathode bias it shifts.
                const float drive = kPowerDriveShare * s.x.Get<2>();
                const Float4 q = (Float4(drive) + w) - gridLanes;
                const Float4 current =
                    pw.LookupPairOfLanesFromStart<0>(q * pw.inputScale + powerStart) * Float4(s.x.Get<3>());
                const float i0 = current.Get<0>(), i1 = current.Get<1>();
                // Sums of the pair in every lane: lanes 2 and 3 repeat the valves, so no lane waits for a move.
                const Float4 over = Max(Float4(0.0f), current - Float4(kGridThreshold));
                const Float4 excess = over + over.Shuffle<1, 0, 3, 2>();
                const Float4 drawLanes = current + current.Shuffle<1, 0, 3, 2>() + Float4(0.08f) * excess;
                const float draw = drawLanes.First();
                // The excess's share of the valves' drop, also taken from the preamp supply below.
                const Float4 excessDrop = Float4(0.8f) * excess;
                const float drop = 35.0f + excessDrop.First();

                // Supply, output transformer and the preamp and power nodes. `charged` is the reservoir's voltage
                // with this step's charge and without the draw, known before the valves are.
                const float charged = s.supply.Charge(ripple, vnom, kc);
                s.supply.Draw(charged, kl, draw);
                const float vs = s.supply.voltage;
                const Float4 nodes = s.n;
                y[k] = nodes.Get<1>() - nodes.First();
                // The next preamp supply, s2 + p (0.74 (n2 + r2 (V - drop - n2)) - s2) with s2 its filter's state and
                // V the reservoir's new voltage, as one multiply-add on the draw: the power valves' loop through the
                // triodes' supply waits for that rather than for the reservoir, the node and the filter in turn. The
                // form leaves out the reservoir's floor, which only a starved supply reaches: there the supply is
                // formed again below from the floored voltage (a branch off the loop's path); the nodes step exactly.
                const float n2 = nodes.Get<2>(), s2Next = s.s.Get<2>();
                const float supplyHeld =
                    s2Next + sp.Get<2>() * (0.74f * (n2 - r2 * n2) - s2Next) + preampDrive * (charged - 35.0f);
                // Formed in every lane, so that the next sub-sample's triodes take it with no broadcast on the way.
                supplyLanes = Max(Float4(kSupplyFloor), (Float4(supplyHeld) - Float4(preampDrive) * excessDrop) +
                                                            Float4(preampDraw) * drawLanes);
                // Each node follows the one before it: the transformer's current into nodes 0 and 1, the reservoir
                // less the valves' drop into node 2, the reservoir into node 3.
                s.n += ladder * (Float4(nodes.Get<1>(), i1 - i0, vs - drop, vs) - nodes);
                s.preamp = 0.74f * s.n.Get<2>();
                if (vs <= kSupplyFloor) [[unlikely]]
                    supplyLanes = Float4(std::max(s2Next + sp.Get<2>() * (s.preamp - s2Next), kSupplyFloor));
                const float biasInput = (i0 + i1) * bias;
                s.x = Float4(0.0f, biasInput, s.preamp, -484.0f + s.n.Get<3>() * ps);
                const float s1 = s.s.Get<1>();
                s.bias = s1 + sp.Get<1>() * (biasInput - s1);
            }
            const float a = b.Process(rs.Decimate(Float4::Load(y)));
            const float o = SwitchCrossfade(x, a, rr.Current(kMix));
            out[0][n] = o;
            out[1][n] = o;
        }
    });
    resampler = rs;
    s.preampSupply = supplyLanes.First();

    state = s;
    bank = b;
    for (int v = 0; v < 5; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
