#include "dsp/amps/TavModPlexi.h"

#include "dsp/base/Double2.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

// The glide of this model's knobs: longer than the others', the pot network follows it.
constexpr float kGlideSeconds = 0.03f;

constexpr float kVariacCentre = 471.0f;
constexpr PowerSectionConstants kPower{
    .variacCentre = kVariacCentre,
    .variacSpan = 942.0f, // V = 942 x
    .variacFloor = 5.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.46f, // 2 - 2 (1.23 x)
    .gridPerVolt = -0.091295116f,
    .gridOffset = 52.8f,
    .chargeDb = 13.0f,
    .loadDb = 40.0f,
    .loadScale = 1000.0f,
};

constexpr float kLevelStage = 0.031771f, kLevelBank = 0.016406f;
constexpr float kOutputLevel = kLevelStage * kLevelBank;
constexpr float kPowerInput = 0.000825f, kPowerOutput = 1212.0f;
constexpr float kScreenShare = 0.13333334f; // of the filtered supply, at the power valves' grids
constexpr float kGridBiasFactor = 1.1111112f;
constexpr float kSupplyDamping = 0.46f;
constexpr float kSupplyShare = 0.99f;
const Float4 kLadderShare(0.0f, 0.75f, 0.88f, 0.97f); // each node of the ladder from the one before

// The tone stack's output level (no master: the stage's fixed level and 15 dB), the bass path's gain and the treble
// path's.
constexpr float kToneLevel = kLevelBank * 5.6234136f;
constexpr float kBassGain = 1.1220185f;
constexpr float kTrebleGain = 0.53088444f;

// The middle pot's share of the bass path, at middle 0, 0.1 .. 1.
constexpr float kMiddleShare[11] = {0.0053088f, 0.0211349f, 0.1083927f, 0.1778279f, 0.2317395f, 0.2900681f,
                                    0.3427678f, 0.3758374f, 0.4120975f, 0.4365158f, 0.4340103f};

// The three-knob stack as nine tables over bass (rows) and middle (columns) at steps of 0.1: the corners of its bass
// and treble paths, their low-passed shares and the resonant middle. They are the passive network's fitted response
// (a 33k slope resistor, 1M bass and 25k middle pots, 220k treble pot, 470p and two 22n), its corners taken down to
// whole notes.
enum ToneTable {
    kBassHighPassHz,   // T1
    kBassLowPassHz,    // T2
    kBassLowShare,     // T3, relative to the direct share
    kTrebleHighPassHz, // T4
    kTrebleLowPassHz,  // T5
    kTrebleLowShare,   // T6
    kMiddleHz,         // T7
    kMiddleMix,        // T8
    kMiddleQ,          // T9, the damping's denominator
    kToneTables,
};

struct ToneTables {
    float t[kToneTables][11][11];

    static float NoteBelow(float hz) {
        const float note = std::floor(12.0f * std::log2(std::max(hz, 1.0f) / 8.1757989f) + 1e-3f);
        return 8.1757989f * std::exp2(note / 12.0f);
    }

    ToneTables() {
        for (int row = 0; row < 11; ++row) {
            for (int column = 0; column < 11; ++column) {
                const float a = 0.1f * static_cast<float>(row), b = 0.1f * static_cast<float>(column);
                const float c = 87.3070602f - 61.3505135f * a;
                const float fB = (69.2956543f - 43.3391151f * a - c) * b + c;
                const float l = ((3512.3f - 1511.7f * a) * a - 2636.5f) * a + 946.3f;
                const float fL = ((((2766.8f - 998.45f * a) * a - 2538.9f) * a + 947.65f - l) * b) + l;
                const float k = (((1.4336f * a - 3.0688f) * a + 1.415f) * a + 0.75803f) * a + 0.26767f;
                const float kTop = ((((1.1243f * a - 2.4493f) * a + 1.1882f) * a + 0.5478f) * a + 0.40344f);
                const float share = kMiddleShare[column];
                const float E = std::clamp(2.0f * (a - 0.3f), 0.0f, 1.0f);
                const float fT = 8.1757989f * std::exp2(((35.0f - 20.0f * E) + 4.0f * (1.0f - E) * b) / 12.0f);
                const float a5 = std::min(a, 0.5f);
                const float fT2 = ((3140.38989f * a5 - 1847.81995f) * a5 - 507.476013f) * a5 + 469.976013f;
                const float Cm = (((1.2364f * b - 3.0531f) * b + 2.3111f) * b - 0.23654f) * b + 0.16086f;
                const float m5 = std::min(1.25f * b, 1.0f);
                const float P1 =
                    ((((120.15f - 42.201f * m5) * m5 - 124.14f) * m5 + 56.677f) * m5 - 11.296f) * m5 + 0.57709f;
                const float P2 =
                    ((((55.338f * m5 - 156.56f) * m5 + 161.2f) * m5 - 73.88f) * m5 + 14.981f) * m5 - 0.47557f;
                const float P3 = (((4.2561f * m5 - 9.8707f) * m5 + 8.1957f) * m5 - 2.8836f) * m5 - 0.23847f;
                const float P4 = (0.42032f - 0.16689f * m5) * m5 + 0.28409f;
                t[kBassHighPassHz][row][column] = NoteBelow(fB);
                t[kBassLowPassHz][row][column] = NoteBelow(fL);
                t[kBassLowShare][row][column] = ((kTop - k) * b + k - share) / share;
                t[kTrebleHighPassHz][row][column] = NoteBelow(fT);
                t[kTrebleLowPassHz][row][column] = NoteBelow(fT2);
                t[kTrebleLowShare][row][column] = (0.630957365f - Cm) * a + Cm - 1.0f;
                t[kMiddleHz][row][column] = NoteBelow(622.253967f - 99.0028381f * m5);
                t[kMiddleMix][row][column] = ((P1 * a + P2) * a + P3) * a + P4;
                t[kMiddleQ][row][column] = 0.25f - 0.01f * static_cast<float>(column);
            }
        }
    }

    // Bilinear interpolation at bass `a` and middle `b` (0..1); the last row and column are read at fraction 1.
    float Read(int table, float a, float b) const {
        const float r = 10.0f * std::clamp(a, 0.0f, 1.0f), c = 10.0f * std::clamp(b, 0.0f, 1.0f);
        const int i = std::min(static_cast<int>(r), 9), j = std::min(static_cast<int>(c), 9);
        const float fr = r - static_cast<float>(i), fc = c - static_cast<float>(j);
        const auto& v = t[table];
        const float top = v[i][j] + (v[i][j + 1] - v[i][j]) * fc;
        const float bottom = v[i + 1][j] + (v[i + 1][j + 1] - v[i + 1][j]) * fc;
        return top + (bottom - top) * fr;
    }
};

const ToneTables& Tone() {
    static const ToneTables tables;
    return tables;
}

float MiddleShare(float b) {
    const float c = 10.0f * std::clamp(b, 0.0f, 1.0f);
    const int j = std::min(static_cast<int>(c), 9);
    return kMiddleShare[j] + (kMiddleShare[j + 1] - kMiddleShare[j]) * (c - static_cast<float>(j));
}

// The pot network between the first and the second triode: from the first triode's plate, one 22n coupling capacitor
// per channel into its 1M volume pot (1k at each end), each wiper through 470k to the second triode's grid, which
// sees 120p of Miller capacitance to ground. D(s) V = N(s) w + M(s) I, I the grid current. Coefficients of s^0 .. s^3,
// each by monomial p1^i p2^j (i, j = 0 .. 2, j fastest), scaled by 1/5.8875e21.
constexpr double kPotN[4][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2.2e-05, 0.0110233546, 0, 0.0110233546, 0.0467091295, 0, 0, 0, 0},
    {4.84966972e-07, 0.000242997287, -5.13800425e-07, 0.000242997287, 0.00102760085, -0.000513800425, -5.13800425e-07,
     -0.000513800425, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr double kPotD[4][9] = {
    {1, 1.06157113, 0, 1.06157113, 0, 0, 0, 0, 0},
    {0.0441162133, 0.0468158386, -0.0233545648, 0.0468158386, 0.000127388535, 0, -0.0233545648, 0, 0},
    {0.000487182831, 0.000517470663, -0.000516148025, 0.000517470663, 5.60509554e-06, -2.80254777e-06, -0.000516148025,
     -2.80254777e-06, 0},
    {1.37325479e-08, 2.90980183e-08, -2.90980183e-08, 2.90980183e-08, 6.1656051e-08, -6.1656051e-08, -2.90980183e-08,
     -6.1656051e-08, 6.1656051e-08},
};
constexpr double kPotM[4][9] = {
    {-235500, -500000, 0, -500000, -1061571.13, 0, 0, 0, 0},
    {-10382.702, -22021.9766, 11000, -22021.9766, -46709.1295, 23354.5648, 11000, 23354.5648, 0},
    {-114.437899, -242.483486, 242.483486, -242.483486, -513.800425, 513.800425, 242.483486, 513.800425, -513.800425},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// The second triode's grid: conduction resistance and the bias it conducts above (volts).
constexpr double kSecondConduction = 1584.89, kSecondThreshold = 1.2;

// The phase inverter's input: the tone stack's output less the feedback, through 22n into its 1M grid leak, with the
// inverter's input gain.
constexpr double kInverterGain = 16.0, kInverterTau = 0.022, kInverterLeak = 1.0e6;
constexpr double kInverterConduction = 1584.89, kInverterThreshold = 4.0;

// The grids of group B, first order: N, D and M by power of s, the conduction resistance and threshold.
struct GridShape {
    double n[2], d[2], m[2];
    double conduction, threshold;
};
// The first triode behind its 68k grid stopper and 100p of Miller capacitance.
constexpr GridShape kFirstGrid{{1.0, 0.0}, {1.0, 6.8e-6}, {-68000.0, 0.0}, 2818.38, 1.0};
// The third triode: 22n into 470k, fed from a divider that passes a fifth of the second triode's swing.
constexpr GridShape kThirdGrid{{0.0, 0.2 * 0.01034}, {1.0, 0.01034}, {-470000.0, 0.0}, 1584.89, 1.0};
// The power valves: half the splitter's swing through 0.1u into 220k; they conduct as their grid swings up to the
// bias.
constexpr GridShape kPowerGrid{{0.0, 0.5 * 0.022}, {1.0, 0.022}, {-220000.0, 0.0}, 40000.0, 37.0};

// A ramp group between glides, for the frame's loop: nothing to advance.
struct HeldRamp {
    const ParamRampGroup6& group;
    void Advance() const {}
    float Current(int lane) const { return group.Current(lane); }
};

void SetGrid(GridConductionSection& g, int lane, const GridShape& shape, double K) {
    double n[3] = {}, d[3] = {}, m[3] = {};
    BilinearPolynomial(shape.n, 1, K, n);
    BilinearPolynomial(shape.d, 1, K, d);
    BilinearPolynomial(shape.m, 1, K, m);
    SetGridLane(g, lane, n, d, m, shape.conduction, shape.threshold);
}

} // namespace

TavModPlexi::TavModPlexi()
    : ValveAmpFrame(kPower, kMix) {}

bool TavModPlexi::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    stage1 = std::make_unique<ModPlexiStage1>();
    stage1->BuildWorkingTable(true, 0.83f, 30.549212f, 0.0f, true);
    stage2 = std::make_unique<ModPlexiStage2>();
    stage2->BuildWorkingTable(true, 0.386f, 16.982437f, 0.0f, true);
    stage3 = std::make_unique<ModPlexiStage3>();
    stage3->BuildWorkingTable(true, 0.701f, 59.566216f, 0.0f, true);
    splitterP = std::make_unique<ModPlexiSplitterP>();
    splitterP->BuildWorkingTable(true, 0.554f, 23.442287f, 0.0f, true);
    splitterN = std::make_unique<ModPlexiSplitterN>();
    splitterN->BuildWorkingTable(true, 0.583f, 21.627186f, 0.0f, true);
    powerValves = std::make_unique<ModPlexiPowerTube>();
    powerValves->BuildWorkingTable(false, 1.107f, 16.59587f, 0.0f, true);
    // Lane 0 of group A carries no stage; it repeats the second triode so that its lookup stays in range.
    groupA.Bind(0, *stage2, 1.13003f);
    groupA.Bind(1, *stage2, 1.13003f);
    groupA.Bind(2, *splitterP, 1.4125376f);
    groupA.Bind(3, *splitterN, 1.4125376f);
    groupB.Bind(0, *stage1, 1.4125376f);
    groupB.Bind(1, *stage3, 1.7685897f);
    groupB.Bind(2, *powerValves, 0.9f);
    groupB.Bind(3, *powerValves, 0.9f);
    powerSection.SetPowerInputScale(groupB.Lanes().inputScale.Get<2>() * kGridBiasFactor);

    setParamVolume1(0.5f);
    setParamVolume2(0.5f);
    setParamPresence(0.5f);
    DefaultPowerSection();
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavModPlexi::DoRelease() {
    stage1.reset();
    stage2.reset();
    stage3.reset();
    splitterP.reset();
    splitterN.reset();
    powerValves.reset();
}

void TavModPlexi::DoSetup() {
    SetupFrame(kGlideSeconds);
    auto c = [this](float hz) { return OnePoleCoefficient(omega, hz); };
    groupALowPass = Float4(0.0f, c(21096.0f), c(13290.0f), c(18795.0f));
    groupBLowPass = Float4(0.0f, c(13290.0f), c(9956.1f), c(9956.1f)); // lane 0 follows the first volume

    const double K = 2.0 * fs4;
    SetGrid(grids, 0, kFirstGrid, K);
    SetGrid(grids, 1, kThirdGrid, K);
    SetGrid(grids, 2, kPowerGrid, K);
    SetGrid(grids, 3, kPowerGrid, K);

    // The pot network's bilinear coefficients by monomial; the positions weight them in SetPotNetwork.
    for (int monomial = 0; monomial < 9; ++monomial) {
        const double* tables[3][4] = {{kPotN[0], kPotN[1], kPotN[2], kPotN[3]},
                                      {kPotD[0], kPotD[1], kPotD[2], kPotD[3]},
                                      {kPotM[0], kPotM[1], kPotM[2], kPotM[3]}};
        for (int poly = 0; poly < 3; ++poly) {
            const double p[4] = {tables[poly][0][monomial], tables[poly][1][monomial], tables[poly][2][monomial],
                                 tables[poly][3][monomial]};
            double v[4];
            BilinearPolynomial(p, 3, K, v);
            for (int k = 0; k < 4; ++k)
                pot.z[poly][k][monomial / 3][monomial % 3] = v[k];
        }
    }
    // The phase inverter's input section does not depend on the pots.
    {
        const double pn[2] = {0.0, kInverterGain * kInverterTau}, pd[2] = {1.0, kInverterTau},
                     pm[2] = {-kInverterLeak, 0.0};
        double n[2], d[2], m[2];
        BilinearPolynomial(pn, 1, K, n);
        BilinearPolynomial(pd, 1, K, d);
        BilinearPolynomial(pm, 1, K, m);
        network.pb0 = n[0];
        network.pb1 = n[1];
        network.pa1 = d[1];
        network.pc1 = m[1];
        network.pBend.Set(d[0], m[0], kInverterConduction, kInverterThreshold);
    }

    UpdateResponse();
    UpdateTone();
    UpdatePresence();
    UpdateVolume1();
    UpdateVolume2();
    SetPotNetwork(network, ramp.Current(kPot1), ramp.Current(kPot2));
    recompute = true;
}

void TavModPlexi::SetPotNetwork(VolumeNetwork& v, double p1, double p2) const {
    const double monomial[3][3] = {
        {1.0, p2, p2 * p2}, {p1, p1 * p2, p1 * p2 * p2}, {p1 * p1, p1 * p1 * p2, p1 * p1 * p2 * p2}};
    double value[3][4];
    for (int poly = 0; poly < 3; ++poly) {
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    sum += pot.z[poly][k][i][j] * monomial[i][j];
            value[poly][k] = sum;
        }
    }
    for (int k = 0; k < 4; ++k) {
        v.b[k] = value[0][k];
        v.a[k] = value[1][k];
        v.c[k] = value[2][k];
    }
    v.bend.Set(value[1][0], value[2][0], kSecondConduction, kSecondThreshold);
}

// Below the threshold a0 Vth the output is x / a0; above it (Gc x - Vth m0) / (Gc a0 - m0), continuous at the
// threshold; the grid current is (x - a0 Vth) / (Gc a0 - m0).
void TavModPlexi::Bend::Set(double a0, double m0, double conduction, double threshold) {
    const double conducting = conduction * a0 - m0;
    linearSlope = 1.0 / a0;
    bendSlope = conduction / conducting - linearSlope;
    bendOffset = -bendSlope * a0 * threshold;
    loadSlope = 1.0 / conducting;
    loadOffset = -threshold * a0 / conducting;
}

void TavModPlexi::DoReset() {
    state = State{};
    grids.Reset();
    LoadRest();
    bank.ResetState();
    resampler.Reset();
}

// The supply and the power valves at rest for the present Variac, bias and response: the reservoir run over a few
// ripple cycles against the idle current until its cycle repeats, the filter and ladder at its mean. With silence in,
// every other node rests at 0.
void TavModPlexi::LoadRest() {
    if (!(fs4 > 0.0f)) return; // before the first Setup there is no ripple to run; Prepare loads the rest
    const ValveLanes& b = groupB.Lanes();
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad();
    const float increment = powerSection.RippleIncrement();
    const float steps = 2.0f / increment; // one sweep of the ripple's phase
    const int cycle = steps > 1.0f && steps < 1.0e7f ? static_cast<int>(steps + 0.5f) : 1;
    auto idle = [&](float filtered) {
        const float screen = kScreenShare * filtered;
        const Float4 position =
            (Float4(screen) * b.inputScale + Float4(powerSection.GridBias())) * Float4(kPowerInput) +
            b.operatingFraction;
        return b.Lookup(position).Get<2>() * kPowerOutput;
    };
    float filtered = 439.607f * powerSection.StartScale();
    float current = idle(filtered);
    // Below the mean by the charge the reservoir takes each cycle: 2/3 d^(3/2) of the peak, d its relative dip.
    const float dip = std::cbrt(std::pow(1.5f * -kLoad * 2.0f * current / (kCharge * nominal), 2.0f));
    Reservoir supply{-1.0f, nominal * (1.0f - std::min(dip, 1.0f))};
    for (int pass = 0; pass < 3; ++pass) {
        double sum = 0.0;
        for (int n = 0; n < 3 * cycle; ++n) {
            supply.Step(increment, nominal, kCharge, kLoad, 2.0f * current);
            if (n >= 2 * cycle) sum += supply.voltage;
        }
        filtered = kSupplyShare * static_cast<float>(sum / cycle);
        current = idle(filtered);
    }
    state.supply = supply;
    state.filterRate = 0.0f;
    state.filterVoltage = filtered;
    const float e1 = kLadderShare.Get<1>() * filtered, e2 = kLadderShare.Get<2>() * e1, e3 = kLadderShare.Get<3>() * e2;
    state.node = Float4(filtered, e1, e2, e3);
    state.nodeInverse = Float4(1.0f) / state.node;
    state.b = Float4(0.0f, 0.0f, current, current);
}

void TavModPlexi::DoSwitchOn(bool smooth) {
    ValveAmpFrame::DoSwitchOn(smooth);
    recompute = true;
}

void TavModPlexi::ProcessControl() {
    const RampState before = ramp.state;
    ramp.Tick();
    if (ramp.state == RampState::Started || (ramp.state == RampState::Finished && before == RampState::Requested))
        recompute = true;
    CompleteSwitchOffIfFinished(ramp);
}

void TavModPlexi::setParamVolume1(float x) {
    volume1 = x;
    UpdateVolume1();
}

// The first pot's taper; the bright capacitor across it, as a blend of the first triode's output and its low-passed
// copy; the low-pass's corner.
void TavModPlexi::UpdateVolume1() {
    const float a = volume1;
    const float b = 0.8004213f * a + 0.0995787f;
    const float c = b < 0.5f   ? 0.21416835f * b - 0.02130293f
                    : b < 0.6f ? 3.30625f * b - 1.5673437f
                               : 1.94531f * b - 0.750781f;
    const float d = ((20.622f * a - 23.826f) * a + 9.5549f) * a - 0.73705f;
    const float e = 0.095762f * a + 0.75519f;
    const float m = std::min(std::max(std::min(d, e), 0.0f), 0.84139514f) * 1.1091748f;
    const float hz = ((12043.0f - 1916.1f * a) * a - 20256.0f) * a + 10321.0f;
    Request(kPot1, c);
    Request(kBrightLowPass, OnePoleCoefficient(omega, std::max(hz, 0.0f)));
    Request(kBrightLow, (1.0f - m) * 0.70794576f);
    Request(kBrightDirect, m * 0.70794576f);
    if (IsOff()) SetPotNetwork(network, ramp.Current(kPot1), ramp.Current(kPot2));
    recompute = true;
}

void TavModPlexi::setParamVolume2(float x) {
    volume2 = x;
    UpdateVolume2();
}

void TavModPlexi::UpdateVolume2() {
    const float b = 0.80009747f * volume2 + 0.0999025f;
    const float c = b < 0.5f   ? 0.21087845f * b - 0.02103555f
                    : b < 0.6f ? 3.5688074f * b - 1.7f
                               : 1.8623853f * b - 0.6761468f;
    Request(kPot2, c);
    if (IsOff()) SetPotNetwork(network, ramp.Current(kPot1), ramp.Current(kPot2));
    recompute = true;
}

void TavModPlexi::setParamBass(float x) {
    bass = x;
    UpdateTone();
}

void TavModPlexi::setParamMid(float x) {
    middle = x;
    UpdateTone();
}

void TavModPlexi::setParamTreble(float x) {
    treble = x;
    UpdateTone();
}

void TavModPlexi::UpdateTone() {
    const ToneTables& tone = Tone();
    const float a = bass, b = middle, t = treble;
    auto coefficient = [&](int table) { return OnePoleCoefficient(omega, tone.Read(table, a, b)); };
    const float share = MiddleShare(b);
    Request(kBassHighPass, coefficient(kBassHighPassHz));
    Request(kBassLowPass, coefficient(kBassLowPassHz));
    Request(kTrebleHighPass, coefficient(kTrebleHighPassHz));
    Request(kTrebleLowPass, coefficient(kTrebleLowPassHz));
    Request(kMiddleFrequency, coefficient(kMiddleHz));
    Request(kMiddleDamping, 1.0f / tone.Read(kMiddleQ, a, b));
    Request(kMiddleAmount, tone.Read(kMiddleMix, a, b));
    Request(kBassDirect, share * kBassGain * (1.0f - t) * kToneLevel);
    Request(kBassLow, share * tone.Read(kBassLowShare, a, b) * kBassGain * (1.0f - t) * kToneLevel);
    Request(kTrebleDirect, t * kTrebleGain * kToneLevel);
    Request(kTrebleLow, tone.Read(kTrebleLowShare, a, b) * kTrebleGain * t * kToneLevel);
}

void TavModPlexi::setParamPresence(float x) {
    presence = x;
    UpdatePresence();
}

// Presence: a shelf on the stack's output and a shelf in the feedback, whose low-pass corners move with the knob.
void TavModPlexi::UpdatePresence() {
    const float p = presence;
    const float c = std::max(p, 0.3f);
    const float d = OnePoleCoefficient(omega, (((1124.7f - 636.72f * p) * p - 338.36f) * p + 132.45f) * p + 161.48f);
    const float e = ((0.10919f - 0.011184f * p) * p + 0.02387f) * p + 0.0958f;
    const float q = 0.929085f * p;
    const float f = ((-0.35621f - 0.28154f * q) * q - 0.089064f) * q - 0.38398f;
    Request(kPresenceShelf, e);
    Request(kFeedbackShelf, (1.0f - d) * f);
    Request(kPresenceLowPass, OnePoleCoefficient(omega, (311.22f * c - 107.64f) * c + 189.33f));
    Request(kFeedbackLowPass, d);
}

void TavModPlexi::UpdateResponse() {
    const float r = powerSection.Response();
    supplyFilter = OnePoleCoefficient(omega, NoteHz(r - 2.0f));
    ladderRate = Float4(0.0f, OnePoleCoefficient(omega, NoteHz(r - 65.0f)),
                        OnePoleCoefficient(omega, NoteHz(r - 48.0f)), OnePoleCoefficient(omega, NoteHz(r - 36.0f)));
}

void TavModPlexi::MapCabinet() {
    // Only the first-order section of a cabinet's response: this amplifier's bank leaves out its resonances.
    bank.Apply(cabinet.type, cabinet.Record(), fs4, kOutputLevel, {0.0f, 0.0f, 1.0f});
}

// Without fused multiply-adds on the wide unit: with them its feedback carries their rounding to -89.9 dB of its peak
// through its cabinet at 96 kHz; without them it gives the baseline's samples.
void TavModPlexi::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void TavModPlexi::Run(const float* const* in, float* const* out, int frames) {
    // With a cabinet the bank is its first-order section alone.
    if (bank.FirstOrderOnly()) {
        FirstOrderBank first = FirstOrderBank::From(bank);
        RunWith(first, in, out, frames);
        first.StoreTo(bank);
    } else {
        OutputBank bk = bank;
        RunWith(bk, in, out, frames);
        bank = bk;
    }
}

// The two networks' coefficients as lanes: the pot network's in lane 0, the phase inverter input's in lane 1; the
// pot network's second and third states' (b23, a23, c23).
struct TavModPlexi::NetworkLanes {
    Double2 b0, linearSlope, bendSlope, bendOffset, loadSlope, loadOffset;
    Double2 b1, a1, c1;
    Double2 b23, a23, c23;

    static NetworkLanes From(const VolumeNetwork& n) {
        return {{n.b[0], n.pb0},
                {n.bend.linearSlope, n.pBend.linearSlope},
                {n.bend.bendSlope, n.pBend.bendSlope},
                {n.bend.bendOffset, n.pBend.bendOffset},
                {n.bend.loadSlope, n.pBend.loadSlope},
                {n.bend.loadOffset, n.pBend.loadOffset},
                {n.b[1], n.pb1},
                {n.a[1], n.pa1},
                {n.c[1], n.pc1},
                {n.b[2], n.b[3]},
                {n.a[2], n.a[3]},
                {n.c[2], n.c[3]}};
    }
};

template <class Bank>
inline void TavModPlexi::RunWith(Bank& outputBank, const float* const* in, float* const* out, int frames) {
    State s = state;
    Bank bk = outputBank; // a local copy: the output stores could otherwise alias it
    ParamRampGroup6 r = ramp;
    GridConductionSection grid = grids;
    VolumeNetwork net = network;
    const ValveLanes la = groupA.Lanes(), lb = groupB.Lanes();
    const Float4 startA = la.operatingFraction - la.lower, startB = lb.operatingFraction - lb.lower;
    const Float4 kA = groupALowPass, kB = groupBLowPass;
    const Float4 ladder = ladderRate;
    const float cS = supplyFilter;
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const Float4 bias(0.0f, 0.0f, gridBias, gridBias);
    const Float4 screenShare(0.0f, 0.0f, kScreenShare, kScreenShare);
    const Float4 firstLane = Float4(1.0f, 0.0f, 0.0f, 0.0f) > Float4(0.5f);
    bool update = recompute;
    // The pot network (lane 0) and the phase inverter's input (lane 1) side by side; `ahead` holds the pot network's
    // second and third states.
    NetworkLanes lanes = NetworkLanes::From(net);
    Double2 input(s.first, s.inverterInput), held(s.s1, s.p1), ahead(s.s2, s.s3);

    // One sub-sample of the stage chain, with the ramp's current values v.
    auto subSample = [&](float u, const Float4* v) __attribute__((always_inline)) {
        const Float4 v0 = v[0], v1 = v[1], v2 = v[2], v3 = v[3], v4 = v[4];
        const Float4 node = s.node, inverse = s.nodeInverse;
        const Float4 w = s.feed;

        // The tone stack's resonant middle on the treble path, with the bass path added: it reads only what the last
        // sub-sample left, so it is known before the feedback loop below needs it. With the presence shelf and the
        // feedback's shelf state, everything of the phase inverter's next input but the new output.
        const float e0 = w.Get<3>() - (v4.Get<1>() * s.middleBand + s.middleLow);
        s.middleBand += v1.Get<0>() * e0;
        s.middleLow += v1.Get<0>() * s.middleBand;
        const float mid = e0 + s.middleLow;
        const float y = mid + v4.Get<0>() * (w.Get<3>() - mid) + w.Get<2>();
        const Float4 f = s.output;
        const float feedbackShelf = v2.Get<1>();
        const float inverterRest = (y + v2.Get<0>() * (y - f.Get<0>())) + feedbackShelf * f.Get<1>();
        const Float4 feedbackGains(0.0f, 1.0f + feedbackShelf, 0.0f, 0.0f);

        // The pot network at the second triode's grid, and the phase inverter's input with the feedback.
        const Double2 x = lanes.b0 * input + held;
        const Double2 passed = lanes.linearSlope * x + Min(lanes.bendSlope * x + lanes.bendOffset, Double2(0.0));
        const Double2 current = Max(lanes.loadSlope * x + lanes.loadOffset, Double2(0.0));
        held = lanes.b1 * input - lanes.a1 * passed + lanes.c1 * current + ahead.FirstOnly();
        const Double2 w0 = input.BroadcastFirst(), a0 = passed.BroadcastFirst(), g0 = current.BroadcastFirst();
        ahead = lanes.b23 * w0 - lanes.a23 * a0 + lanes.c23 * g0 + ahead.ShiftDown();
        const Float4 bent = passed.ToFloat4(); // the second triode's grid, the phase inverter's

        // The second triode on the first ladder node, the phase inverter's halves on the third. The scales and the
        // low-pass's held part come from the last sub-sample's nodes, off the signal's path.
        const Float4 supplyA = node.Shuffle<1, 1, 3, 3>();
        const Float4 scaleA = inverse.Shuffle<1, 1, 3, 3>() * la.inputScale;
        // Lane 0 carries no stage: its gain is 0, and its held part is the sub-sample, which so reaches the first
        // triode's grid without a step on the signal's path.
        Float4 heldA = s.a - kA * s.a;
        heldA.Set(0, u);
        const Float4 gainA = kA * supplyA;
        s.a = la.LookupFromStart(bent.Shuffle<0, 0, 1, 1>() * scaleA + startA) * gainA + heldA;

        // Grids of the first and third triodes and of the power valves; the triodes on the third and second nodes,
        // the power valves on their fixed scale with the screen's share of the supply.
        const Float4 normB = LowHalves(inverse.Shuffle<3, 2, 3, 2>(), Float4(kPowerInput));
        const Float4 scaleB = lb.inputScale * normB;
        const Float4 offsetB = (screenShare * Float4(s.filterVoltage) * lb.inputScale + bias) * normB + startB;
        const Float4 supplyB = LowHalves(node.Shuffle<3, 2, 3, 2>(), Float4(kPowerOutput));
        const Float4 kBNow = Select(firstLane, v1.Broadcast<1>(), kB);
        const Float4 heldB = s.b - kBNow * s.b, gainB = kBNow * supplyB;
        Float4 unbent;
        const Float4 g = grid.Process(s.a, unbent);
        const Float4 yb = lb.LookupFromStart(g * scaleB + offsetB);
        s.b = yb * gainB + heldB;
        const float first = v4.Get<2>() * s.b.Get<0>() + v4.Get<3>() * (yb.Get<0>() * node.Get<3>());
        const float third = s.b.Get<1>(), ia = s.b.Get<2>(), ib = s.b.Get<3>();

        // The bank and both networks' next inputs with the pair's difference in every lane: lane 0 keeps the first
        // triode's output (its feedback gain is 0) and lane 1 takes the phase inverter's, so that the next input
        // needs no shuffle into the networks' lanes.
        const Float4 results = bk.ProcessSpread(s.b.Broadcast<2>() - s.b.Broadcast<3>());
        const float result = results.First();
        const Float4 next = Float4(first, inverterRest, 0.0f, 0.0f) - feedbackGains * results;

        // Supply: reservoir, its second-order filter, the ladder.
        s.supply.Step(ripple, nominal, kCharge, kLoad, ia + ib);
        s.filterRate += (kSupplyShare * s.supply.voltage - (kSupplyDamping * s.filterRate + s.filterVoltage)) * cS;
        s.filterVoltage = std::max(s.filterVoltage + cS * s.filterRate, kSupplyFloor);
        // Each node follows the one before it (lane 0's share and rate are 0, so it keeps its own value). The
        // reciprocals are taken before the filter's new voltage joins lane 0, whose own is not used: they need not
        // wait for the supply filter.
        const Float4 ladderNodes =
            Max(node + ladder * (kLadderShare * node.Shuffle<0, 0, 1, 2>() - node), Float4(kSupplyFloor));
        s.nodeInverse = Reciprocal(ladderNodes);
        s.node = ladderNodes;
        s.node.Set(0, s.filterVoltage);

        // Both paths' high-passes after the third triode, the output filters, and the paths' shares for the next
        // sub-sample.
        // Lanes 2 and 3 carry the bass and treble paths throughout.
        const Float4 tone = s.toneHigh;
        const Float4 high = Float4(third) - tone; // hc, hd
        s.toneHigh += v1 * high;
        s.output += v0 * (LowHalves(Float4(y, result, 0.0f, 0.0f), HighHalves(high, high)) - f);
        const Float4 paths = v3 * high + v2 * s.output;
        s.feed = paths;
        input = Double2::FromLow(next);
        return result;
    };

    if (r.running) {
        // Gliding: the ramp advances on every sub-sample and the pot network follows its positions.
        RunOversampled(in, out, frames, resampler, r, kMix, [&](float u) {
            if (update) {
                SetPotNetwork(net, r.Current(kPot1), r.Current(kPot2));
                lanes = NetworkLanes::From(net);
                update = r.running;
            }
            return subSample(u, r.current);
        });
    } else {
        // Between glides every step is 0: the values hold for the whole block.
        if (update) {
            SetPotNetwork(net, r.Current(kPot1), r.Current(kPot2));
            lanes = NetworkLanes::From(net);
            update = false;
        }
        const HeldRamp held{r};
        const Float4 values[5] = {r.current[0], r.current[1], r.current[2], r.current[3], r.current[4]};
        RunOversampled(in, out, frames, resampler, held, kMix, [&](float u) { return subSample(u, values); });
    }

    s.first = input.First();
    s.inverterInput = input.Second();
    s.s1 = held.First();
    s.p1 = held.Second();
    s.s2 = ahead.First();
    s.s3 = ahead.Second();
    state = s;
    outputBank = bk;
    grids = grid;
    network = net;
    recompute = update;
    for (int v = 0; v < 6; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
