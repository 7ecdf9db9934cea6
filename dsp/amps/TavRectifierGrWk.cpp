#include "dsp/amps/TavRectifierGrWk.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace MV::DSP {
namespace {

constexpr float kOutputLevel = 0.354813397f * 0.0679297447f;
constexpr float kModeOutputGain[3] = {1.77827942f, 0.0446683578f, 0.0354813375f};
constexpr float kNegativeFeedback = -0.0891250968f;
constexpr float kFourthBright = 0.412537545f;
constexpr float kPowerNormal = 0.00206611562f; // 1/484 V: the power grids see a fixed reference
constexpr float kPowerScale = 716.32f;
constexpr float kScreenShare = 0.12f;
constexpr float kGridPerVolt = -0.0844793692f, kGridOffset = 58.4f;
// Variac 509 V +- 509 V (floor 5 V), bias factor 2 - 2 x, charge 0 dB x 1000, load -54 dB x 1000.
constexpr PowerSectionConstants kPower{509.0f,       1018.0f,     5.0f, 2.0f,  2.0f,
                                       kGridPerVolt, kGridOffset, 0.0f, 54.0f, 1000.0f};
constexpr float kSupplyDamping = 0.54f;
constexpr float kPi = 3.14159274f, kTwoPi = 6.28318548f;

// Tapers read at X in 0..10.
using Taper = float[11];
constexpr Taper kBrightFactor = {0.056234f, 0.070795f, 0.1f,      0.141254f, 0.16788f, 0.194984f,
                                 0.269153f, 0.421697f, 0.707946f, 0.881049f, 0.881049f};
constexpr Taper kBrightCorner = {4978.03f, 4978.03f, 4978.03f, 4978.03f, 4698.64f, 4434.92f,
                                 4186.01f, 3951.07f, 3322.44f, 1244.51f, 1244.51f};
constexpr Taper kFirstCorner = {84384.7f, 84384.7f, 84384.7f, 84384.7f, 84384.7f, 84384.7f,
                                84384.7f, 56320.0f, 31608.5f, 23679.6f, 23679.6f};
constexpr Taper kDg0 = {274334304.0f, 2405701.75f, 283835.0f, 141917.5f, 84384.7f, 63217.1f,
                        44701.2f,     23679.6f,    10548.1f,  7458.62f,  5919.91f};
constexpr Taper kHg0 = {0.0f,      0.000316f, 0.001f,    0.001995f, 0.003162f, 0.004027f,
                        0.006383f, 0.012445f, 0.032359f, 0.062373f, 0.073282f};
constexpr Taper kNg0 = {0.0f,      0.000316f, 0.001f,    0.001995f, 0.003162f, 0.004732f,
                        0.007499f, 0.015849f, 0.039811f, 0.089125f, 0.094406f};
constexpr Taper kDg12 = {274334304.0f, 2405701.75f, 100350.8f, 42192.3f, 31608.5f, 22350.6f,
                         16744.0f,     9397.27f,    4186.01f,  4186.01f, 698.456f};
constexpr Taper kHg12 = {0.0f,      0.000316f, 0.003758f, 0.007943f, 0.01f,    0.014125f,
                         0.018836f, 0.031623f, 0.089125f, 0.16788f,  0.223872f};
constexpr Taper kNg12 = {0.0f,      0.000316f, 0.005957f, 0.014125f, 0.017783f, 0.025119f,
                         0.035481f, 0.059566f, 0.199526f, 0.530884f, 0.223872f};
constexpr Taper kMasterTaper = {0.0f,     0.016942f, 0.033884f, 0.083176f, 0.112202f, 0.153109f,
                                0.20893f, 0.298538f, 0.501187f, 0.822243f, 1.0f};
constexpr Taper kBassMode2 = {0.004f, 0.004f, 0.029f, 0.049f, 0.076f, 0.106f, 0.15f, 0.3f, 0.6f, 0.85f, 1.0f};
constexpr Taper kBassMode01 = {0.001f, 0.001f, 0.021f, 0.042f, 0.063f, 0.093f, 0.161f, 0.34f, 0.63f, 1.0f, 1.0f};

float Read(const Taper& row, float x) {
    const int i = std::clamp(static_cast<int>(x), 0, 9);
    const float fr = x - static_cast<float>(i);
    return row[i] + fr * (row[i + 1] - row[i]);
}

} // namespace

void TavRectifierGrWk::GridNetwork::Set(int lane, double n, double k, double g, double u, double c1, double c2,
                                        double c3, double c4) {
    k1.Set(lane, static_cast<float>(c1));
    k2.Set(lane, static_cast<float>(c2));
    k3.Set(lane, static_cast<float>(c3));
    k4.Set(lane, static_cast<float>(c4));
    threshold.Set(lane, static_cast<float>(k * n));
    inverseN.Set(lane, static_cast<float>(1.0 / n));
    conductingGain.Set(lane, static_cast<float>(g));
    conductingOffset.Set(lane, static_cast<float>(k * u));
    inverseConducting.Set(lane, static_cast<float>(1.0 / (g * n - u)));
    overSlope.Set(lane, static_cast<float>(g / (g * n - u)));
    overShift.Set(lane, static_cast<float>(k * u / (g * n - u)));
    extraShift.Set(lane, static_cast<float>(k * n / (g * n - u)));
}

TavRectifierGrWk::TavRectifierGrWk()
    : ValveAmpFrame(kPower, kMix) {
    // A nominal rate until Setup, so that the tone model formed in Init stays finite.
    fs4 = 4.0f;
    period = 0.25f;
    omega = kTwoPiApprox * period;
}

bool TavRectifierGrWk::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    stage1 = std::make_unique<RectifierGrWkStage1>();
    stage1->BuildWorkingTable(true, 0.669f, 55.5904274f, 0.01f, false);
    stage2 = std::make_unique<RectifierGrWkStage2>();
    stage2->BuildWorkingTable(true, 0.872f, 51.8800049f, 0.0f, true);
    stage3 = std::make_unique<RectifierGrWkStage3>();
    stage3->BuildWorkingTable(true, 0.25f, 7.37055159f, 0.0f, true);
    stage4 = std::make_unique<RectifierGrWkStage4>();
    stage4->BuildWorkingTable(true, 0.757f, 86.0993729f, 0.0f, true);
    splitterP = std::make_unique<RectifierGrWkSplitterP>();
    splitterP->BuildWorkingTable(true, 0.521f, 23.7137375f, 0.0f, true);
    splitterN = std::make_unique<RectifierGrWkSplitterN>();
    splitterN->BuildWorkingTable(true, 0.439f, 19.2752495f, 0.0f, true);
    powerTube = std::make_unique<RectifierGrWkPowerTube>();
    powerTube->BuildWorkingTable(false, 1.24f, 7.58577585f, 0.0f, true);
    first.Bind(0, *stage1);
    first.Bind(1, *stage3);
    first.Bind(2, *splitterP, 1.25892544f);
    first.Bind(3, *splitterN, 1.25892544f);
    second.Bind(0, *stage2, 1.58489323f);
    second.Bind(1, *stage4);
    second.Bind(2, *powerTube);
    second.Bind(3, *powerTube);

    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    toneRecompute = false;
    UpdateTone(!IsOff());
    setParamPresence(0.5f);
    setParamGain(0.5f);
    setParamMaster(0.5f);
    powerSection.SetPowerInputScale(second.Lanes().inputScale[2]);
    powerSection.SetVariac(0.5f);
    powerSection.SetSag(0.5f);
    powerSection.SetBias(0.5f);
    setParamResponse(0.5f);
    setParamHz(false);
    setParamMode(2);
    ramp.SetTarget(kToneFade, 1.0f);
    ramp.SetCurrent(kToneFade, 1.0f);
    ramp.JumpToTarget();
    toneRecompute = false;
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavRectifierGrWk::DoRelease() {
    stage1.reset();
    stage2.reset();
    stage3.reset();
    stage4.reset();
    splitterP.reset();
    splitterN.reset();
    powerTube.reset();
}

void TavRectifierGrWk::DoSetup() {
    SetupFrame(0.01f);
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    cathodeLowPass = c(50.0f);
    firstLowPass = Float4(0.0f, c(89.0f), c(115.0f), c(115.0f));
    brightLowPass = c(113.0f);
    secondLowPass = Float4(c(103.0f), c(110.0f), 1.0f, 1.0f);
    pipeLowPass = Float4(c(113.0f), c(122.0f), c(123.0f), c(123.0f));

    const double sb = 2.0 * fs4, sb2 = sb * sb;
    GridNetwork& a = firstNetwork;
    a.Set(0, 1 + 1.5266 * sb, 1.4, 28184, -1360000, 1 + 1.5266 * sb, 1 - 1.5266 * sb, 1 - 1.5266 * sb, -1360000);
    a.Set(1, 1 + 0.0147 * sb, 1.2, 1883650, -4700 * sb - 1000000, 0.01 * sb * 0.707945764, -0.01 * sb * 0.707945764,
          1 - 0.0147 * sb, 4700 * sb - 1000000);
    a.Set(2, 1 + 0.02849 * sb, -0.1, 595662, -2590000, 0.02849 * sb, -0.02849 * sb, 1 - 0.02849 * sb, -2590000);
    a.Set(3, 1 + 0.0327712 * sb, 0.0, 473151, -1520000, 0.0327712 * sb, -0.0327712 * sb, 1 - 0.0327712 * sb, -1520000);
    GridNetwork& b = secondNetwork;
    b.Set(0, 1 + 0.0121205 * sb + 1.1495e-7 * sb2, 1.6, 2511.88989, -11495 * sb - 2050000, 0.0121 * sb, 0.0,
          2 - 2.299e-7 * sb2, -4100000);
    b.Set(1, 1 + 0.017182 * sb, 0.8, 3350, -6760.49023 * sb - 795000, 0.01232 * sb * 1.25892544,
          -0.01232 * sb * 1.25892544, 1 - 0.017182 * sb, 6760.49023 * sb - 795000);
    secondStageDrive = static_cast<float>(0.0121 * sb);
    secondStageLoad = static_cast<float>(1 - 0.0121205 * sb + 1.1495e-7 * sb2);
    secondStageExtra = static_cast<float>(11495 * sb - 2050000);
    for (int lane = 2; lane < 4; ++lane) {
        const double drive = lane == 2 ? 0.891250908 : 1.0;
        b.Set(lane, 1 + 0.01034 * sb, 45, 4467, -40.7137489 * sb - 223937.5, 0.01034 * sb * drive,
              -0.01034 * sb * drive, 1 - 0.01034 * sb, 40.7137489 * sb - 223937.5);
    }

    UpdateResponse();
    UpdateMasterPresence();
    UpdateGain();
    UpdateTone(!IsOff());
}

void TavRectifierGrWk::DoReset() {
    const float s = powerSection.StartScale();
    state = State{};
    state.supply.voltage = 469.031036f * s;
    state.supply.phase = 0.693981469f;
    state.vc = 462.083435f * s;
    state.n0 = 0.307955295f * s;
    state.nodes = Float4(429.702667f, 410.211517f, 392.362579f, 429.702667f) * Float4(s);
    state.inverse = Reciprocal(state.nodes);
    state.pipe = Float4(0.0f, 0.0f, 89.9614868f, 89.9621124f);
    Settle();
    tone.x = oldTone.x = Float4(0.0f);
    bank.ResetState();
    resampler.Reset();
}

// The supply's rest with the valves' idle current: the reservoir charges on the ripple's peaks just enough to
// replace what the power valves draw, and the filter and ladder nodes sit at their fixed ratios of it. The idle
// current depends on the screen voltage, which depends on the reservoir, so the two are found together.
void TavRectifierGrWk::SettleSupply() {
    const ValveLanes& pw = second.Lanes();
    const Float4 bias(0.0f, 0.0f, powerSection.GridBias(), powerSection.GridBias());
    const float variac = powerSection.Variac();
    State& s = state;
    for (int pass = 0; pass < 16; ++pass) {
        const float screen = kScreenShare * s.vc;
        const Float4 position =
            (Float4(0.0f, 0.0f, screen, screen) * pw.inputScale + bias) * Float4(kPowerNormal) + pw.operatingFraction;
        const Float4 idle = pw.Lookup(mode == 2 ? Clamp(position, pw.lower, pw.upper) : position) * Float4(kPowerScale);
        const float current = std::max(idle.Get<2>() + idle.Get<3>(), 0.0f);
        s.pipe = Float4(0.0f, 0.0f, idle.Get<2>(), idle.Get<3>());
        // Mean charge over one ripple cycle, (2/3) V a^1.5 for a reservoir at V (1 - a), equals the mean draw.
        const float draw = -powerSection.KLoad() * current / std::max(powerSection.KCharge(), 1e-12f);
        const float a = std::min(std::cbrt(std::pow(1.5f * draw / variac, 2.0f)), 1.0f);
        s.supply.voltage = std::max(variac * (1.0f - a), kSupplyFloor);
        s.vc = 0.99f * s.supply.voltage;
        s.n0 = 0.0f;
        const float n1 = 0.93f * s.vc, n23 = 0.95f * n1;
        s.nodes = Max(Float4(n1, n23, n23, n1), Float4(kSupplyFloor));
    }
    s.inverse = Reciprocal(s.nodes);
}

// The grid networks' rest with no signal. A grid whose conduction threshold lies below zero (the splitter's P
// half) rests conducting, and its stage and the coupling after it rest off zero: they start there, not from 0.
Float4 TavRectifierGrWk::GridNetwork::Rest(Float4 in) {
    const Float4 one(1.0f);
    const Float4 feed = (k1 + k2) * in;
    const Float4 linear = feed / (one + k3 * inverseN);
    const Float4 conducting = (feed + (k3 * conductingOffset - k4 * threshold) * inverseConducting) /
                              (one + (k3 * conductingGain - k4) * inverseConducting);
    const Float4 v = Select(linear > threshold, conducting, linear);
    s = v - k1 * in;
    const Float4 over = v > threshold;
    return Select(over, (conductingGain * v - conductingOffset) * inverseConducting, v * inverseN);
}

void TavRectifierGrWk::Settle() {
    SettleSupply();
    SettleGrids();
}

void TavRectifierGrWk::SettleGrids() {
    State& s = state;
    const ValveLanes& fa = first.Lanes();
    const Float4 ya = firstNetwork.Rest(Float4(0.0f));
    const Float4 inverseA(s.inverse.Get<2>(), s.inverse.Get<1>(), s.inverse.Get<0>(), s.inverse.Get<0>());
    const Float4 nodesA(s.nodes.Get<2>(), s.nodes.Get<1>(), s.nodes.Get<0>(), s.nodes.Get<0>());
    const Float4 yA = fa.Lookup(ya * inverseA * fa.inputScale + fa.operatingFraction);
    s.firstOut = yA * nodesA;
    s.fb = yA.Get<0>() * fa.feedbackScale.First();
    s.h = Float4(s.fb, 0.0f, 0.0f, 0.0f);
    s.q = Float4(s.firstOut.Get<1>(), s.firstOut.Get<0>(), 0.0f, 0.0f);
    const Float4 yb = secondNetwork.Rest(Float4(0.0f, s.firstOut.Get<1>(), s.firstOut.Get<2>(), s.firstOut.Get<3>()));
    s.secondOut = yb;
    s.secondZ = 0.0f;
}

void TavRectifierGrWk::DoSwitchOn(bool smooth) {
    SwitchMix(ramp, kMix, true, smooth);
    if (!smooth) {
        // Switched on at once, a tone change made while off takes effect at once as well.
        if (toneRecompute) UpdateTone(false);
    }
}

void TavRectifierGrWk::Commit() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void TavRectifierGrWk::setParamGain(float x) {
    gain = x;
    UpdateGain();
}

void TavRectifierGrWk::UpdateGain() {
    const float x = 10.0f * gain;
    const float cc = OnePoleCoefficient(omega, Read(kBrightCorner, x));
    const float gg = OnePoleCoefficient(omega, Read(kFirstCorner, x));
    const bool first = mode == 0;
    const float m = first ? 0.0f : (Read(kBrightFactor, x) - 1.0f) * (1.0f - cc);
    const float fc = NoteHz(first ? 85.0f : 71.0f);
    const float dv = Read(first ? kDg0 : kDg12, x), hv = Read(first ? kHg0 : kHg12, x),
                nv = Read(first ? kNg0 : kNg12, x);
    const float o = first ? 0.281838298f : 0.860993743f;
    const float r1 = 1.0f / (kPi * fc + fs4), u1 = 1.0f / (kPi * dv + fs4);
    // Bilinear one-pole high-passes at fc and Dv, their gains fs4 / (pi f + fs4) folded into the shelves.
    float sh1 = r1 * fs4 * (nv - hv), sh2 = u1 * fs4 * (o - nv), direct = 0.5f * hv;
    const float modeFactor = mode == 1 ? 1.09647822f : mode == 2 ? 1.10917485f : 1.0f;
    sh1 *= modeFactor, sh2 *= modeFactor, direct *= modeFactor;
    ramp.SetTarget(kBrightShare, m);
    ramp.SetTarget(kShelf1, sh1);
    ramp.SetTarget(kShelf2, sh2);
    ramp.SetTarget(kInputShare, first ? 1.0f : 0.0f);
    ramp.SetTarget(kFirstStageShare, first ? 0.0f : 1.0f);
    ramp.SetTarget(kDirectShare0, direct);
    ramp.SetTarget(kDirectShare1, direct);
    ramp.SetTarget(kFirstLowPass, gg);
    ramp.SetTarget(kBrightPole, cc);
    ramp.SetTarget(kShelfPole1, kTwoPi * r1 * fc);
    ramp.SetTarget(kShelfPole2, kTwoPi * u1 * dv);
    Commit();
}

void TavRectifierGrWk::setParamMaster(float x) {
    master = x;
    UpdateMasterPresence();
}

void TavRectifierGrWk::setParamPresence(float x) {
    if (x == presence) return;
    presence = x;
    if (mode == 2)
        toneRecompute = true;
    else
        UpdateMasterPresence();
}

void TavRectifierGrWk::UpdateMasterPresence() {
    const float p = presence < 0.0f ? 0.5f : presence;
    const float bp = std::clamp(p, 0.6f, 0.9f);
    const float dp = (1822.5f * bp - 2120.2f) * bp + 823.78f;
    const float e = std::clamp(p, 0.2f, 0.9f);
    const float g = (((0.60053f * e - 0.32826f) * e - 0.16479f) * e + 0.17749f) * e + 1.0076f - 1.0f;
    const float pf = 0.9f * p;
    const float h = std::max(pf, 0.2f);
    const float l = std::min(1.0f, omega * ((((2259.3f * h - 2522.8f) * h + 1030.1f) * h) - 62.809f));
    const float qp = ((((2.2888f - 2.7992f * pf) * pf - 0.88546f) * pf + 0.041698f) * pf + 0.89278f) - 1.0f;
    const float kf = mode == 2 ? 0.0f : kNegativeFeedback;
    const float t = mode == 2 ? 0.0f : (1.0f - l) * qp * kf;
    const float b = Read(kMasterTaper, 10.0f * master);
    ramp.SetTarget(kMasterGain, b);
    ramp.SetTarget(kFeedbackShare, kf);
    ramp.SetTarget(kPresenceBoost, b * g);
    ramp.SetTarget(kFilteredFeedbackShare, t);
    ramp.SetTarget(kFeedbackHighPass, l);
    ramp.SetTarget(kPresenceHighPass, std::min(1.0f, omega * dp));
    Commit();
}

void TavRectifierGrWk::setParamMode(int m) {
    if (m == mode) return;
    mode = m;
    UpdateMasterPresence();
    UpdateGain();
    toneRecompute = true;
    if (m >= 0 && m <= 2) {
        ramp.SetTarget(kModeGain, kModeOutputGain[m]);
        ramp.MarkPending();
    }
}

void TavRectifierGrWk::setParamBass(float x) {
    if (x == bass) return;
    bass = x;
    toneRecompute = true;
}

void TavRectifierGrWk::setParamMid(float x) {
    if (x == mid) return;
    mid = x;
    toneRecompute = true;
}

void TavRectifierGrWk::setParamTreble(float x) {
    if (x == treble) return;
    treble = x;
    toneRecompute = true;
}

void TavRectifierGrWk::UpdateResponse() {
    const float response = powerSection.Response();
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    ladderRate[0] = c(response - 9.0f);
    ladderRate[1] = c(response - 27.0f);
    ladderRate[2] = c(response - 63.0f);
    ladderRate[3] = c(response - 68.0f);
    SettleIfOff();
}

void TavRectifierGrWk::UpdateTone(bool fade) {
    toneRecompute = false;
    oldTone = tone;
    tone.x = Float4(0.0f);

    const bool m2 = mode == 2;
    const double rt = m2 ? 216657 : 226000, rb = m2 ? 1085970 : 1140240, rm = m2 ? 23310 : 26498.1,
                 rp = m2 ? 318420 : 16518, cc = m2 ? 50207.5 : 47600, bc = m2 ? 22100 : 18974.4;
    const double cap[4] = {m2 ? 5.7579e-10 : 5.4844e-10, m2 ? 2.07557e-8 : 1.73809e-8, m2 ? 2.08133e-8 : 2.02442e-8,
                           m2 ? 4.1841e-9 : 5.04254e-9};
    const double gt = m2 ? 0.920449555 : 1.0;
    const double p = presence < 0.0f ? 0.5 : presence;
    const double tr = m2 ? treble : 0.99 * treble;
    const double mi = m2 ? 0.97 * mid + 0.03 : 0.95 * mid;
    const double bv =
        m2 ? Read(kBassMode2, (0.9f * bass + 0.1f) * 10.0f) : Read(kBassMode01, (0.8f * bass + 0.1f) * 10.0f);
    const double pr = m2 ? 0.99 * p + 0.01 : 0.0;

    const double tu = tr * rt, tl = (1 - tr) * rt, mm = mi * rm, qb = (1 - mi) * rm + bv * rb, rg = pr * rp + bc;
    const double ps = qb + tu, m6 = 1000000.0;
    const double e1 = (tu + cc) * mm + tu * cc, fm = tl * (mm + cc);
    const double f = tu * tl * cc + (tu + cc) * tl * mm;
    const double fp = ps * tl * cc + (ps + cc) * tl * mm;
    const double fh = ps * tl * cc + (tu + cc) * tl * mm;
    const double fmm = (mm + qb) * (tu + cc) * tl + tu * tl * cc;
    const double dn = m6 * (((tu + tl) * cc + (tu + tl + cc) * mm) * rg + f) + f * rg;
    double y[4];
    for (int i = 0; i < 4; ++i)
        y[i] = 1.0 / (fs4 * cap[i]);

    const double c1 = -gt * m6 * rg * e1 / dn, c2 = -gt * m6 * rg * fm / dn, c3 = gt * m6 * rg * tl * cc / dn,
                 c4 = gt * m6 * f / dn;
    tone.c = Float4(static_cast<float>(c1), static_cast<float>(c2), static_cast<float>(c3), static_cast<float>(c4));
    tone.d = static_cast<float>(gt * m6 * rg * (tu * cc + (tu + tl + cc) * mm) / dn);

    const double shared23 = (m6 * (((ps + tl) * cc + (tu + tl + cc) * mm) * rg + fh) + fh * rg) / (qb * dn);
    const double a[4][4] = {
        {-y[0] * (m6 * ((mm + cc) * rg + e1) + e1 * rg) / dn, y[0] * m6 * (mm + cc) * rg / dn,
         -y[0] * m6 * rg * cc / dn, -y[0] * m6 * e1 / dn},
        {y[1] * m6 * (mm + cc) * rg / dn,
         -y[1] * (m6 * (((ps + tl + cc) * mm + (ps + tl) * cc) * rg + fp) + fp * rg) / (qb * dn), y[1] * shared23,
         -y[1] * m6 * fm / dn},
        {-y[2] * m6 * rg * cc / dn, y[2] * shared23,
         -y[2] * (m6 * (((mm + qb) * (tu + tl + cc) + (tu + tl) * cc) * rg + fmm) + fmm * rg) / (qb * dn),
         y[2] * m6 * tl * cc / dn},
        {-y[3] * m6 * e1 / dn, -y[3] * m6 * fm / dn, y[3] * m6 * tl * cc / dn,
         -y[3] * (m6 * ((tu + tl + cc) * mm + (tu + tl) * cc) + f) / dn},
    };
    for (int j = 0; j < 4; ++j)
        tone.column[j] = Float4(static_cast<float>(a[0][j]), static_cast<float>(a[1][j]), static_cast<float>(a[2][j]),
                                static_cast<float>(a[3][j]));
    const double b1 = y[0] * (m6 * ((rg + tu) * cc + (tu + cc) * mm) + e1 * rg) / dn;
    const double b2 = y[1] * (m6 * (mm * tl - rg * cc) + rg * mm * tl) / dn;
    const double b3 = y[2] * (m6 * ((tu + tl + cc) * rg + tu * tl) + rg * tu * tl) / dn;
    const double b4 = y[3] * m6 * (tu * cc + (tu + tl + cc) * mm) / dn;
    tone.b = Float4(static_cast<float>(b1), static_cast<float>(b2), static_cast<float>(b3), static_cast<float>(b4));

    if (!fade) {
        toneFading = false;
        ramp.SetCurrent(kToneFade, 1.0f);
    } else {
        toneFading = true;
        ramp.SetCurrent(kToneFade, 0.0f);
        ramp.SetTarget(kToneFade, 1.0f);
        ramp.MarkPending();
    }
}

void TavRectifierGrWk::MapCabinet() {
    // The two resonances keep their poles but pass nothing: only the first-order section carries the cabinet.
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, {0.0f, 0.0f, 1.0f});
}

void TavRectifierGrWk::ProcessControl() {
    if (toneRecompute && ramp.state != RampState::Started && ramp.state != RampState::Running) {
        UpdateTone(!IsOff());
    }
    FinishSwitchOffAfterRamp(ramp);
}

// Without fused multiply-adds on the wide unit: with them the loop carries their rounding round its feedback, and its
// reference render moves by as much as -54.5 dB of its peak; without them it gives the baseline's samples.
// Its loop holds more values than 16 registers do, so it takes 32 where the CPU has them.
void TavRectifierGrWk::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

namespace {
// The bank's output less its feed-forward part: what it gives before this sub-sample's input is known.
float Held(const OutputBank& b) {
    return HorizontalSum(b.s1);
}
float Held(const FirstOrderBank& b) {
    return b.s1;
}
float Held(const PlainBank&) {
    return 0.0f;
}
} // namespace

void TavRectifierGrWk::Run(const float* const* in, float* const* out, int frames) {
    // With a cabinet the bank is its first-order section alone; without one, once at rest, a plain gain.
    if (bank.FirstOrderOnly()) {
        FirstOrderBank first = FirstOrderBank::From(bank);
        RunWith(first, in, out, frames);
        first.StoreTo(bank);
    } else if (bank.PlainAtRest()) {
        PlainBank plain = PlainBank::From(bank);
        RunWith(plain, in, out, frames);
    } else {
        OutputBank b = bank;
        RunWith(b, in, out, frames);
        bank = b;
    }
}

template <class Bank>
inline void TavRectifierGrWk::RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames) {
    State s = state;
    Bank bk = outputBank; // a local copy: the output stores could otherwise alias it
    ParamRampGroup5 r = ramp;
    GridNetwork na = firstNetwork, nb = secondNetwork;
    ToneModel tn = tone, to = oldTone;
    bool fading = toneFading;
    const ValveLanes fa = first.Lanes(), fb2 = second.Lanes();
    const Float4 saFixed = firstLowPass, sbc = secondLowPass, pc = pipeLowPass;
    const float h0 = cathodeLowPass, q0c = brightLowPass;
    const Float4 powerLanes = Float4(0.0f, 0.0f, 1.0f, 1.0f) > Float4(0.5f);
    const float secondStageDrive = this->secondStageDrive, secondStageLoad = this->secondStageLoad,
                secondStageExtra = this->secondStageExtra;
    const float ripple = powerSection.RippleIncrement(), nominal = powerSection.Variac(), kc = powerSection.KCharge(),
                kl = powerSection.KLoad();
    const float r0 = ladderRate[0], r1 = ladderRate[1], r2 = ladderRate[2], r3 = ladderRate[3];
    const float firstFeedback = fa.feedbackScale.First();
    const Float4 bias(0.0f, 0.0f, powerSection.GridBias(), powerSection.GridBias());
    // In mode 2 the power valves hold their table ends; elsewhere the end segments continue.
    const Float4 holdEnds = mode == 2 ? Float4(0.0f, 0.0f, 1.0f, 1.0f) > Float4(0.5f) : Float4(0.0f) > Float4(1.0f);

    // The loop that sets the speed runs from the pipe through the mix, the first vector stage, the second and back
    // to the pipe, once per sub-sample. Along it every linear step between two lookups is folded into one
    // multiply-add on the signal: the tone stack's output and the output bank into the mix, the mix and the
    // pipe into the first input network, the network's bend into the table position, the first stage's low-pass,
    // the bright network and the second input network's gain into one product, and the second stage's low-pass into
    // its table position. The states themselves are stepped beside it, off the loop.
    const Float4 one(1.0f);
    const Float4 firstStart = fa.operatingFraction - fa.lower, secondStart = fb2.operatingFraction - fb2.lower;
    const Float4 holdLow = Select(holdEnds, Float4(0.0f), Float4(-1e30f));
    const Float4 holdHigh = Select(holdEnds, fb2.upper - fb2.lower, Float4(1e30f));
    const Float4 pipeKeep = one - pc, secondKeep = one - sbc;
    const Float4 powerScale(0.0f, 0.0f, kPowerScale, kPowerScale);
    const Float4 fourthBright(0.0f, 1.0f + kFourthBright, 1.0f, 1.0f);
    const Float4 mixLanes(0.0f, 0.0f, 1.0f, 1.0f);
    const Float4 pipeToThird = na.k1 * Float4(0.0f, 1.0f, 0.0f, 0.0f);
    const Float4 secondDrive = nb.k1 * fourthBright;
    const Float4 secondLinear = nb.inverseN * sbc, secondOver = nb.overSlope * sbc, secondShift = nb.overShift * sbc;

    // A block that starts without a tone cross-fade cannot begin one (only a control step starts it), so its loop
    // carries neither the previous tone model nor the test for it.
    const auto subSample = [&](auto& rr, float u, auto mayFade) {
        const Float4 g0 = rr.current[0], g1 = rr.current[1], g2 = rr.current[2], g3 = rr.current[3], g4 = rr.current[4];

        // Tone stack on the fourth stage's previous output ti: y = cy + dy ti, cross-faded from the previous
        // model after a change.
        const float ti = s.pipe.Get<1>();
        float cy = tn.Output(), dy = tn.d;
        if (decltype(mayFade)::value && fading) {
            const float f = g4.Get<0>(), cy0 = to.Output();
            cy = cy0 + (cy - cy0) * f;
            dy = to.d + (tn.d - to.d) * f;
            to.Advance(ti);
            fading = rr.running;
        }
        const float y = cy + dy * ti;

        // Master, presence and feedback mix: G0.0 y + G0.1 yp + G0.2 (y - H2) + G0.3 (yp - H1), where yp, the
        // bank's previous output, is b0Sum (Pp2 - Pp3) plus the bank's held states.
        const float toneShare = g0.Get<0>() + g0.Get<2>(), bankShare = g0.Get<1>() + g0.Get<3>();
        const float pipeShare = bankShare * bk.b0Sum;
        const float mixRest =
            toneShare * cy + bankShare * s.bankHeld - (g0.Get<2>() * s.h.Get<2>() + g0.Get<3>() * s.h.Get<1>());
        const float mx = toneShare * dy * ti + pipeShare * (s.pipe.Get<2>() - s.pipe.Get<3>()) + mixRest;

        // Cathode of the first stage, feedback and presence high-pass states. The first stage reads its cathode
        // as a lane of its own, the same steps as the vector's: it need not wait for the bank's last output.
        const float cathode = s.h.Get<0>() + h0 * (s.fb - s.h.Get<0>());

        // First stage, third stage and the phase splitter on (u, Pp0, mx, mx), their nodes (N3, N2, N1, N1).
        const Float4 inA(u, s.pipe.Get<0>(), mx, mx);
        const Float4 toMix = na.k1 * mixLanes;
        // The third stage's weight on Pp0 sits in lane 1 alone and the tone stack's on Pp1 in lanes 2 and 3 alone, so
        // one product of (Pp0, Pp0, Pp1, Pp1) gives both terms, without the zero products the two broadcasts added.
        const Float4 pipeWeights = pipeToThird + toMix * Float4(toneShare * dy);
        const Float4 vA = s.pipe.Shuffle<0, 0, 1, 1>() * pipeWeights +
                          ((s.pipe.Broadcast<2>() - s.pipe.Broadcast<3>()) * (toMix * Float4(pipeShare)) +
                           (na.k1 * Float4(u, 0.0f, mixRest, mixRest) + na.s));
        // The tone stack and the high-pass states step once the first vector stage's input is formed: it reads the
        // fourth stage's last output first.
        tn.Advance(ti);
        s.h += Float4(h0, g4.Get<1>(), g4.Get<2>(), 0.0f) * (Float4(s.fb, s.yp, y, 0.0f) - s.h);
        // The bends here and in the networks' steps are taken by the comparisons with the thresholds, one blend
        // each on the wide unit.
        const Float4 scaleA = s.inverse.Shuffle<2, 1, 0, 0>() * fa.inputScale;
        const Float4 startA = firstStart + Float4(cathode, 0.0f, 0.0f, 0.0f);
        const Float4 pointA =
            SelectAbove(vA, na.threshold, vA * (na.overSlope * scaleA) + (startA - na.overShift * scaleA),
                        vA * (na.inverseN * scaleA) + startA);
        const Float4 yA = fa.LookupFromStart(pointA);
        na.Step(inA, vA);
        s.fb = yA.Get<0>() * firstFeedback;

        // SA low-passes of the stage outputs on their nodes, then the second stage's drive
        // (in0, SA1 + bright x (SA1 - Q0), SA2, SA3), all from state x keep + YA x gain.
        Float4 sa = saFixed;
        sa.Set(0, g3.Get<0>());
        const Float4 firstGain = sa * s.nodes.Shuffle<2, 1, 0, 0>();
        const Float4 firstHeld = s.firstOut * (one - sa);
        const float q0 = s.q.Get<0>();
        const float in0 = (g2.Get<2>() + g2.Get<3>()) * s.blend + g1.Get<2>() * (s.blend - s.q.Get<2>()) +
                          g1.Get<3>() * (s.blend - s.q.Get<3>());
        const Float4 bRest(in0, -kFourthBright * q0, 0.0f, 0.0f);
        const Float4 vB = yA * (firstGain * secondDrive) + (nb.k1 * (firstHeld * fourthBright + bRest) + nb.s);
        s.firstOut = firstHeld + yA * firstGain;
        const Float4 bIn = s.firstOut * fourthBright + bRest;

        // Second stage, fourth stage and the push-pull power valves: the SB low-pass and the table position.
        const float screen = kScreenShare * s.vc;
        const Float4 inverseB(s.inverse.Get<1>(), s.inverse.Get<0>(), kPowerNormal, kPowerNormal);
        const Float4 scaleB = fb2.inputScale * inverseB;
        const Float4 startB = s.secondOut * secondKeep * scaleB +
                              ((Float4(0.0f, 0.0f, screen, screen) * fb2.inputScale + bias) * inverseB + secondStart);
        const Float4 pointB =
            SelectAbove(vB, nb.threshold, vB * (secondOver * scaleB) + (startB - secondShift * scaleB),
                        vB * (secondLinear * scaleB) + startB);
        // The held ends are the lookup's own clamp (mode 2's power lanes) or lie beyond any position (the
        // others), so the entry follows pointB and only the step along it waits for the hold.
        const Float4 yB = fb2.LookupHeldFromStart(pointB, Min(Max(pointB, holdLow), holdHigh));
        const Float4 yb = nb.Step(bIn, vB);
        nb.s.Set(0, nb.s.Get<0>() + s.secondZ);
        s.secondZ = -secondStageDrive * in0 - secondStageLoad * yb.Get<0>() + secondStageExtra * nb.extra.Get<0>();
        s.secondOut = s.secondOut * secondKeep + yb * sbc;
        const Float4 nodesB = Select(powerLanes, powerScale, s.nodes.Shuffle<1, 0, 0, 0>());
        s.pipe = s.pipe * pipeKeep + yB * (pc * nodesB);

        // The bright and gain network states ahead of the second stage, and the new blend. Nothing on the loop waits
        // for them before the next sub-sample's second stage, so they follow the power valves' lookup.
        const float sa0 = s.firstOut.Get<0>(), sa1 = s.firstOut.Get<1>();
        const Float4 l = Float4(sa1, sa0, s.blend, s.blend) - s.q;
        s.q += Float4(q0c, g3.Get<1>(), g3.Get<2>(), g3.Get<3>()) * l;
        s.blend = g2.Get<0>() * u + g2.Get<1>() * sa0 + g1.Get<1>() * l.Get<1>();

        const float p2 = s.pipe.Get<2>(), p3 = s.pipe.Get<3>();
        s.bankHeld = Held(bk);
        const float yo = bk.Process(p2 - p3);
        s.yp = yo;

        // Supply: reservoir, the resonant filter and the ladder.
        s.supply.Step(ripple, nominal, kc, kl, p2 + p3);
        const float vc = s.vc, n1 = s.nodes.Get<0>();
        s.n0 += r0 * (0.99f * s.supply.voltage - kSupplyDamping * s.n0 - vc);
        const float nn1 = n1 + r1 * (0.93f * vc - n1);
        const float nn2 = s.nodes.Get<1>() + r2 * (0.95f * n1 - s.nodes.Get<1>());
        const float nn3 = s.nodes.Get<2>() + r3 * (0.95f * n1 - s.nodes.Get<2>());
        s.vc += r0 * s.n0;
        s.nodes = Max(Float4(nn1, nn2, nn3, nn1), Float4(kSupplyFloor));
        s.inverse = Reciprocal(s.nodes);
        return yo * g1.Get<0>();
    };
    // The loop runs in passes: some 5 % less time with its cabinet than frame by frame.
    WithRamp(r, [&](auto& rr) {
        const auto run = [&](auto mayFade) {
            RunOversampledInPasses(in, out, frames, resampler, rr, kMix,
                                   [&](float u) { return subSample(rr, u, mayFade); });
        };
        if (fading)
            run(std::true_type{});
        else
            run(std::false_type{});
    });

    state = s;
    outputBank = bk;
    firstNetwork.s = na.s;
    secondNetwork.s = nb.s;
    tone.x = tn.x;
    oldTone.x = to.x;
    toneFading = fading;
    for (int v = 0; v < 5; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
