#include "dsp/amps/TavUeberschall.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 540.0f,
    .variacSpan = 1080.0f,
    .variacFloor = 10.0f,
    .biasBase = 2.0f,
    .biasSlope = 2.0f,
    .gridPerVolt = -0.074074075f,
    .gridOffset = 58.8f,
    .chargeDb = 27.0f, // the sag law's 27 dB offset folded into the charge reference of 54 dB
    .loadDb = 54.0f,
    .loadScale = 1000.0f,
};

constexpr float kInputFactor = 1.0f;
constexpr float kFifthStageDrive = 1.1220185f;
constexpr float kPowerSupplyInverse = 0.0018221467f; // the power valves' grids see a fixed 548.8 V reference
constexpr float kPlateCurrent = 1097.60645f;
constexpr float kScreenShare = 0.1188f;
constexpr float kSupplyDamping = 0.4f;

// One step of a feedback filter: a second-order low-pass (`band` and `low` its states, `pole` its corner, `damping`
// its damping) whose output blends the input back in by `blend`.
template <class T>
T FeedbackSection(T in, T& band, T& low, T pole, T damping, T blend) {
    const T e = in - (damping * band + low);
    band += pole * e;
    low += pole * band;
    return (e + low) + blend * (in - e - low);
}

// Four triodes side by side: coupling high-pass, grid lookup with cathode feedback, and plate low-pass.
struct TriodeGroup {
    Float4 input, coupling, feedback, cathode, plate;

    // One sub-sample on the supply's gains; returns the plate outputs. `lookup` reads the tables at positions counted
    // from each table's first point.
    template <class Lookup>
    Float4 Step(const ValveLanes& v, Float4 c1, Float4 c2, Float4 c3, Float4 supplyInverse, Float4 supplyGain,
                Lookup&& lookup) {
        const Float4 h = input - coupling;
        coupling += c1 * h;
        const Float4 y = lookup(supplyInverse * h * v.inputScale + v.operatingFraction + feedback - v.lower);
        const Float4 fy = v.feedbackScale * y;
        cathode += (fy - cathode) * c2;
        feedback = cathode + Float4(fy.Get<0>(), 0.0f, 0.0f, 0.0f); // drive 2's cathode is not bypassed
        plate += (supplyGain * y - plate) * c3;
        return plate;
    }
};

// ValveStage::Lookup with its index truncated and turned back to a float in a vector register: the same entry and the
// same samples, without the trip through an integer register and its sign extension that the scalar conversions take
// on the third drive triode's path to the tone network. The clamped index is never negative.
inline float LookupStage(const ValveStage& v, float position) {
    const float limited = std::min(std::max(v.lower, position), v.upper);
    const Int4 index = Truncate(LowLane(limited - v.lower));
    const WaveShapingTables::TableEntry& e = v.table[static_cast<unsigned>(FirstLane(index))];
    return e.value + (position - v.lower - ToFloat(index).First()) * e.slope;
}

} // namespace

TavUeberschall::TavUeberschall()
    : ValveAmpFrame(kPower, kMix) {
    // A nominal rate until Setup: the channel laws that run in Init leave coefficients that Setup scales to the rate.
    fs4 = 4.0f;
    period = 0.25f;
    omega = kTwoPiApprox * period;
}

bool TavUeberschall::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    inputValve = std::make_unique<UeberschallInput>();
    inputValve->BuildWorkingTable(true, 0.336f, 22.38721f, 0.01f, true);
    drive1Valve = std::make_unique<UeberschallDrive1>();
    drive1Valve->BuildWorkingTable(true, 0.428f, 32.359367f, 0.024f, true);
    drive2Valve = std::make_unique<UeberschallDrive2>();
    drive2Valve->BuildWorkingTable(true, 0.25f, 7.762471f, 0.03f, true);
    drive3Valve = std::make_unique<UeberschallDrive3>();
    drive3Valve->BuildWorkingTable(true, 0.422f, 14.791084f, 0.0082f, true);
    cleanValve = std::make_unique<UeberschallClean>();
    cleanValve->BuildWorkingTable(true, 1.028f, 69.1831f, 0.014705882f, true);
    commonValve = std::make_unique<UeberschallCommon>();
    commonValve->BuildWorkingTable(true, 0.57f, 11.614486f, 0.018f, true);
    splitterP = std::make_unique<UeberschallSplitterP>();
    splitterP->BuildWorkingTable(true, 0.54f, 31.622776f, 0.0f, true);
    splitterN = std::make_unique<UeberschallSplitterN>();
    splitterN->BuildWorkingTable(true, 0.504f, 32.173626f, 0.0f, true);
    powerValves = std::make_unique<PlexiG4toIA4>();
    powerValves->BuildWorkingTable(false, 1.091f, 7.943282f, 0.0f, true);

    stages.Bind(0, *drive2Valve);
    stages.Lanes().feedbackScale.Set(0, 0.5f * drive2Valve->Feedback());
    stages.Bind(1, *drive1Valve);
    stages.Bind(2, *inputValve, kInputFactor);
    stages.Bind(3, *commonValve);
    drive3.Bind(*drive3Valve);
    power.Bind(0, *splitterP);
    power.Bind(1, *splitterN);
    power.Bind(2, *powerValves);
    power.Bind(3, *powerValves);
    powerSection.SetPowerInputScale(power.Lanes().inputScale[2]);

    gain = bass = middle = treble = presence = volume = master = 0.5f;
    lead = requestedLead = true;
    switchPending = false;
    ApplyChannel();
    setParamVariac(0.5f);
    setParamBias(0.5f);
    setParamSag(0.5f);
    setParamResponse(0.5f);
    setParamHz(false);
    ramp.JumpToTarget();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavUeberschall::DoRelease() {
    inputValve.reset();
    drive1Valve.reset();
    drive2Valve.reset();
    drive3Valve.reset();
    cleanValve.reset();
    commonValve.reset();
    splitterP.reset();
    splitterN.reset();
    powerValves.reset();
}

void TavUeberschall::DoSetup() {
    // The coefficients the other channel left behind follow the rate as the rest do.
    const float previousFs4 = fs4;
    SetupFrame();
    const float scale = previousFs4 / fs4;
    feedbackPole3 = std::min(1.0f, feedbackPole3 * scale);
    // Every coefficient follows the new rate, the knob-driven ones from the stored knobs.
    LoadChannelCoefficients();
    UpdateResponse();
    const bool off = IsOff();
    RunChannelLaws();
    MasterLaw();
    // The coefficient lanes take their new values at once: a glide from the old rate's values means nothing.
    for (int lane = kNetPole0; lane <= kDamping2; ++lane)
        ramp.SetCurrent(lane, ramp.Target(lane));
    if (off) ramp.JumpToTarget();
}

void TavUeberschall::LoadChannelCoefficients() {
    const float hpWide = Coef(0.4552f);
    firstCoupling = Float4(NoteCoef(27.0f), lead ? NoteCoef(-50.0f) : NoteCoef(-27.0f), hpWide, NoteCoef(-38.0f));
    cathode = Float4(NoteCoef(32.0f), lead ? NoteCoef(48.0f) : NoteCoef(5.0f), NoteCoef(15.0f), NoteCoef(-29.0f));
    stageLowPass = Float4(NoteCoef(101.0f), lead ? NoteCoef(129.0f) : NoteCoef(133.0f), NoteCoef(82.0f), 0.0f);
    secondCoupling = Float4(NoteCoef(9.0f), Coef(8.8421f), 0.0f, NoteCoef(-30.0f));
    filterT = Float4(lead ? NoteCoef(120.0f) : hpWide, NoteCoef(6.0f), NoteCoef(6.0f), NoteCoef(6.0f));
    inverterLowPass = NoteCoef(135.0f);
    transformerHighPass = hpWide;
    ladderPole[2] = NoteCoef(135.0f);
    feedbackPole1 = Coef(91.967f);
    if (lead) {
        netH1 = NoteCoef(67.0f);
    } else {
        netH0 = hpWide;
        netH1 = NoteCoef(112.0f);
        netH3 = NoteCoef(58.0f);
    }
}

void TavUeberschall::UpdateResponse() {
    const float r = powerSection.Response();
    feedbackPole0 = NoteCoef(r + 5.0f);
    ladderPole[0] = ladderPole[3] = NoteCoef(r - 40.0f);
    ladderPole[1] = NoteCoef(r - 35.0f);
}

void TavUeberschall::LoadOperatingPoint() {
    const float x = powerSection.StartScale();
    State& s = state;
    if (lead) {
        s.supply.voltage = 480.14917f * x;
        s.supply.phase = -0.38241199f;
        s.supplyGain = Float4(277.968f, 277.968f, 277.968f, 353.478f) * Float4(x);
        s.fifthFeedback = 0.0f;
        s.ladder[0] = 296.13705f * x, s.ladder[1] = 277.7256f * x, s.ladder[3] = 353.17093f * x;
        s.low = Float4(483.51666f * x, 0.0f, 0.0f, 0.0f);
    } else {
        s.supply.voltage = 481.46606f * x;
        s.supply.phase = -0.66184032f;
        s.supplyGain = Float4(277.7256f, 353.17087f, 277.7256f, 353.17087f) * Float4(x);
        s.fifthFeedback = 1.01613f * x;
        s.ladder[0] = 296.13702f * x, s.ladder[1] = 277.7256f * x, s.ladder[3] = 353.17087f * x;
        s.low = Float4(483.50055f * x, 0.0f, 0.0f, 0.0f);
    }
    s.ladder[2] = 0.0f;
    s.supplyInverse = Reciprocal(s.supplyGain);
    s.ladderInverse0 = 0.003376815f / x;
}

void TavUeberschall::DoReset() {
    state = State{};
    LoadOperatingPoint();
    bank.ResetState();
    resampler.Reset();
}

void TavUeberschall::Commit(bool alwaysGlide) {
    ramp.MarkPending();
    if (IsOff() && !alwaysGlide) ramp.JumpToTarget();
}

void TavUeberschall::setParamChannel(bool leadChannel) {
    requestedLead = leadChannel;
    if (requestedLead == lead) {
        // Back to the playing channel before a pending switch was applied: the common stage fades back in.
        if (switchPending) {
            switchPending = false;
            MasterLaw();
        }
        return;
    }
    if (IsOff()) {
        ApplyChannel();
        return;
    }
    ramp.SetTarget(kCommonMix, 0.0f);
    ramp.MarkPending();
    switchPending = true;
}

void TavUeberschall::ApplyChannel() {
    // The lanes the two channels share hand their values over to the filters only the other channel drives.
    if (lead) {
        damping1 = ramp.Current(kDamping1);
    } else {
        feedbackPole3 = ramp.Current(kNetH3);
        damping3 = ramp.Current(kDamping1);
    }
    lead = requestedLead;
    switchPending = false;
    stages.Bind(1, lead ? static_cast<const WaveShapingTables::TableBase&>(*drive1Valve) : *cleanValve);
    interstage = lead ? kLeadInterstage : kCleanInterstage;
    LoadChannelCoefficients();
    RunChannelLaws();
    const float mix = ramp.Target(kMix), mixNow = ramp.Current(kMix);
    ramp.JumpToTarget();
    ramp.SetCurrent(kMix, mixNow); // a switch-on glide in progress goes on
    ramp.SetTarget(kMix, mix);
    ramp.SetTarget(kOutputLevel, lead ? kLeadLevel : kCleanLevel);
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
    LoadOperatingPoint();
    MasterLaw();
}

void TavUeberschall::RunChannelLaws() {
    if (lead) {
        LeadGainLaw();
        LeadToneLaw();
        LeadPresenceLaw();
    } else {
        // The clean channel holds these lanes fixed and leaves out the feedback node.
        ramp.SetTarget(kNetPole0, NoteCoef(110.0f));
        ramp.SetTarget(kNetPole2, NoteCoef(108.0f));
        ramp.SetTarget(kDamping2, 4.347826f);
        ramp.SetTarget(kFeedbackMix0, 0.0f);
        ramp.SetTarget(kFeedbackMix1, 0.0f);
        ramp.SetTarget(kFeedbackMix2, 0.0f);
        CleanGainBassLaw();
        CleanToneLaw();
    }
}

void TavUeberschall::setParamGain(float x) {
    gain = x;
    lead ? LeadGainLaw() : CleanGainBassLaw();
}

void TavUeberschall::setParamBass(float x) {
    bass = x;
    lead ? LeadToneLaw() : CleanGainBassLaw();
}

void TavUeberschall::setParamMiddle(float x) {
    middle = x;
    lead ? LeadToneLaw() : CleanToneLaw();
}

void TavUeberschall::setParamTreble(float x) {
    treble = x;
    lead ? LeadToneLaw() : CleanToneLaw();
}

void TavUeberschall::setParamPresence(float x) {
    presence = x;
    lead ? LeadPresenceLaw() : CleanToneLaw();
}

void TavUeberschall::setParamVolume(float x) {
    volume = x;
    lead ? LeadToneLaw() : CleanToneLaw();
}

void TavUeberschall::setParamMaster(float x) {
    master = x;
    MasterLaw();
}

void TavUeberschall::MasterLaw() {
    const float m = master;
    const float common = switchPending ? 0.0f : ((0.372562f * m - 0.134294f) * m + 0.18342f) * m;
    const float lowPass = std::min(1.0f, omega * ((120730.0f * m - 242140.0f) * m + 131670.0f));
    ramp.SetTarget(kCommonMix, common);
    ramp.SetTarget(kCommonLowPass, lowPass);
    if (IsOff()) {
        ramp.SetCurrent(kCommonMix, common);
        ramp.SetCurrent(kCommonLowPass, lowPass);
    }
    ramp.MarkPending();
}

void TavUeberschall::LeadGainLaw() {
    const float g = gain;
    const float e = g < 0.2f ? NoteHz(70.0f - 100.0f * g) : g > 0.7f ? NoteHz(100.0f * g - 20.0f) : 146.83f;
    const float d = g < 0.2f   ? NoteHz(190.60136f - 346.0136f * g)
                    : g > 0.7f ? 4698.7f
                               : NoteHz((28.571f * g - 48.571f) * g + 129.97f);
    const float h = (((2.0872533f * g - 2.449513f) * g + 0.8026448f) * g - 0.011532367f) * g;
    Request(kNetPole0, Coef(e));
    Request(kNetPole1, Coef(d));
    Request(kNet0, h);
    Request(kNet1, (g < 0.1f ? 4.216965f * g : 0.4216965f) - h);
    Commit();
}

void TavUeberschall::LeadToneLaw() {
    const float b = bass, m = middle, t = treble;
    const float d1 = NoteHz(((75.786f * b - 118.63f) * b + 10.66f) * b + 34.969f);
    const float g1 = DbGain(((-3.2051f * b - 0.32051f) * b + 9.2949f) * b - 9.7448f);
    const float m1 = NoteHz((13.0f * b - 26.0f) * b + 73.0f);
    const float u = DbGain((7.3333335f - 6.6666665f * m) * (b - 1.0f) * (b - 1.0f) + (30.0f - 15.0f * m) * m - 25.0f);
    const float b1 = NoteHz(80.0f - 4.0f * m + std::max(26.666666f * t - 26.666666f, -8.0f));
    const float cm = std::min(1.0f, 3.3333333f - 3.3333333f * m);
    const float dHz = b < 0.1f ? 58.25f : b < 0.9f ? (30.585644f * b - 88.08565f) * b + 66.75271f : 12.25f;
    const float eDb = b < 0.1f ? -9.5f : b < 0.8f ? (26.12245f - 16.32653f * b) * b - 11.948979f : -1.5f;
    const float hGain = DbGain(eDb);
    const float k = NoteHz(57.0f - 2.0f * eDb - 10.0f * m);
    const float v = volume;
    float lv = v < 0.65f ? 0.227692f * v : v < 0.76f ? 0.763636f * v - 0.348364f : 3.2f * v - 2.2f;
    lv *= 0.7498942f;
    Request(kNetPole2, Coef(d1));
    Request(kNetPole3, Coef(dHz));
    Request(kNetH2, Coef(m1));
    Request(kNetH3, Coef(k));
    Request(kFeedbackPole2, Coef(b1));
    Request(kDamping2, 1.0f / ((0.18f - 0.03f * m) * (1.0f - cm) + 0.2f * cm));
    Request(kNet2, 0.8175231f);
    Request(kNet3, 0.39810717f * m);
    Request(kNet5, g1 - 1.0f);
    Request(kNet7, hGain - 0.39810717f * m);
    Request(kBlend2, u);
    Request(kNet4, lv * ((1.71717f * t - 0.978226f) * t + 0.261053f) * t);
    Request(kNet6, lv * (((0.63384f - 1.12527f * t) * t - 0.508574f) * t + 1.0f));
    Commit();
}

void TavUeberschall::LeadPresenceLaw() {
    const float p = presence;
    const float b = p < 0.3f   ? 0.011885022f
                    : p < 0.8f ? (0.007134031f - 0.011890052f * p) * p + 0.010814917f
                               : 0.04456255f - 0.04456255f * p;
    const float e = (-0.0680664f * p - 0.050783817f) * p + 0.11885022f - b;
    const float f = 1.0f - e - b;
    const float hp = p < 0.6f ? p / 3.0f + 0.4f : (15.416667f * p - 18.166666f) * p + 5.95f;
    Request(kSecondCoupling, NoteCoef((((67.016f * p - 55.361f) * p + 24.272f) * p + 6.859f) * p + 70.881f));
    Request(kDamping1, 1.0f / hp);
    Request(kFeedbackMix0, -b);
    Request(kFeedbackMix1, -e);
    Request(kFeedbackMix2, -f);
    Request(kBlend1, 0.0022387211f / std::max(e, 0.022387212f));
    Commit(true);
}

void TavUeberschall::CleanGainBassLaw() {
    const float g = gain, b = bass;
    const float d = b <= 0.6f ? NoteHz(108.0f - 13.333333f * b) : 2637.0205f;
    const float gb = DbGain(2.5f * b - 14.5f);
    const float cb = b < 0.2f ? 0.019905359f * b : DbGain(37.5f * b - 55.5f);
    float hg = g > 0.8f ? (19.403196f * g - 31.045115f) * g + 12.641918f : 0.22387211f;
    hg /= std::max(g, 0.01428894f);
    Request(kNetPole1, Coef(d));
    Request(kNetH2, Coef((127280.0f * g - 186400.0f) * g + 71153.0f));
    Request(kNet0, cb * g);
    Request(kNet1, gb * g);
    Request(kNet5, hg);
    Commit();
}

void TavUeberschall::CleanToneLaw() {
    const float m = middle, t = treble, p = presence, v = volume;
    const float b0 = std::max(0.0f, 5.5f - 61.11111f * m * m);
    const float f = DbGain(std::max(b0, 5.0f * p * m));
    const float ht = t > 0.6f ? (6.25f * t - 7.5f) * t + 2.25f : 0.0f;
    const float o = DbGain((1.0f - t * t) * (5.366667f - 3.3333333f * m) + (15.6f - 7.8f * m) * m - 20.0f +
                           (4.6666665f - p / 3.0f) * (1.0f - ht));
    const float u = NoteHz(std::max(75.0f, 78.0f - 3.75f * m));
    const float bt = NoteHz(std::clamp(75.0f * t + 47.5f, 110.0f, 115.0f));
    const float eLaw = p < 0.5f ? 4.0f * p - 10.0f : p < 0.7f ? 22.5f * p - 19.25f : 11.666667f * p - 11.666667f;
    const float e = DbGain(ht * eLaw);
    const float hp = NoteHz(110.0f - 10.0f * p);
    const float k = DbGain(-0.95f * t - 8.0f);
    const float mGain = DbGain(30.0539f * (t - 1.0f));
    const float pTaper = (mGain - 0.03142715f) * 1.0324469f;
    const float nv = v * 0.94406086f * 0.33496544f;
    Request(kNetPole3, Coef(bt));
    Request(kFeedbackPole2, Coef(u));
    Request(kNetH3, Coef(hp));
    Request(kDamping1, 1.0f / std::min(0.2f, 0.1f * p + 0.13f));
    Request(kNet7, 2.0f * (0.25185f - 0.125893f * m) * m);
    Request(kNet2, f - 1.0f);
    Request(kBlend2, o);
    Request(kNet3, 1.0535250f);
    Request(kBlend3, e);
    Request(kNet4, nv * pTaper * k);
    Request(kNet6, (1.0f - pTaper) * nv * 0.5f);
    Commit();
}

void TavUeberschall::RestAtVariac(float ratio) {
    state.supply.voltage *= ratio;
    for (double& n : state.ladder)
        n *= ratio;
    state.low *= Float4(ratio);
    state.fifthFeedback *= ratio;
    state.supplyGain *= Float4(ratio);
    state.supplyInverse = Reciprocal(state.supplyGain);
    state.ladderInverse0 /= ratio;
}

void TavUeberschall::MapCabinet() {
    // Only the first-order section carries the cabinet; two of the cabinets want it quieter.
    const int type = cabinet.type;
    OutputBank::Factors f{0.0f, 0.0f, (type == 18 || type == 19) ? 0.6f : 1.0f};
    bank.Apply(type, cabinet.Record(), fs4, kBankLevel, f);
}

void TavUeberschall::ProcessControl() {
    FinishSwitchOffAfterRamp(ramp);
    if (ramp.Finished() && switchPending) ApplyChannel();
}

// Without fused multiply-adds on the wide unit: with them the loop carries their rounding round its feedback, and its
// reference render moves by as much as -96.1 dB of its peak; without them it gives the baseline's samples. Its loop
// holds more values than 16 registers do, so it takes 32 where the CPU has them: some 9 % less time.
void TavUeberschall::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

void TavUeberschall::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    ParamRampGroup7 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const ValveStage d3 = drive3;
    const bool isLead = lead;
    const Float4 c1 = firstCoupling, c2 = cathode, c5 = filterT;
    const Float4 c3Fixed = stageLowPass, c4Fixed = secondCoupling;
    const float cInv = inverterLowPass, cOt = transformerHighPass;
    const float lp0 = ladderPole[0], lp1 = ladderPole[1], lp2 = ladderPole[2], lp3 = ladderPole[3];
    const float h0c = netH0, h1c = netH1, h3Fixed = netH3, c42 = interstage;
    const float fp0 = feedbackPole0, fp1 = feedbackPole1, fp3Fixed = feedbackPole3;
    const float dm1Fixed = damping1, dm3Fixed = damping3;
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    // The power valves' two tables as the lower pair of a lookup of their own: each of the valves and the inverter
    // uses half of the four lanes, and a pair's lookup reads only its two entries. Both pairs carry their tables'
    // distance in the load addresses: in this loop that saves the add on each index and its register.
    ValveLanes powerPair = pw;
    powerPair.tables = pw.tables + 2 * ValveLanes::kEntries;
    powerPair.lower = HighHalves(pw.lower, pw.lower);
    powerPair.upper = HighHalves(pw.upper, pw.upper);
    // The inverter's halves and the power valves, with the valves' T filters, run in lanes 0 and 1 (repeated in 2
    // and 3), each on the constants of its own lanes of `pw`: so both pair lookups take their positions where they
    // are formed, and the inverter's outputs reach the valves in the lanes they come out in, with no move between the
    // halves on the loop's feedback.
    const Float4 inverterScale = pw.inputScale.Shuffle<0, 1, 0, 1>();
    const Float4 inverterStart = pw.operatingFraction.Shuffle<0, 1, 0, 1>(),
                 inverterLower = pw.lower.Shuffle<0, 1, 0, 1>();
    const Float4 valveScale = pw.inputScale.Shuffle<2, 3, 2, 3>(), valveBias(gridBias), valveGrid(kPowerSupplyInverse);
    const Float4 valveStart = pw.operatingFraction.Shuffle<2, 3, 2, 3>(), valveLower = powerPair.lower;
    const Float4 valveCoupling = c5.Shuffle<2, 3, 2, 3>();

    // The ramped filter coefficients: formed on every sub-sample while the group glides, once per block otherwise
    // (without a glide the steps are 0 and the values hold).
    struct Ramped {
        Float4 c3, c4, damping, stablePole;
        float h2c, h3c;
        // The lead channel's network one-poles H2 and H3 in lanes 2 and 3 (lanes 0 and 1 are held at 0): their
        // corners, the weights of the tone one-poles' differences that feed them, and the weights with which their
        // outputs and those differences form the tone network's feedback input and the common triode's.
        Float4 toneOnePoleCorners, toneOnePoleInputs, toneSumOfOnePoles, toneSumOfInputs;
    };
    auto ramped = [&] {
        const Float4 p5 = r.current[5], p6 = r.current[6];
        Ramped k{c3Fixed, c4Fixed, Float4(), Float4(), p5.Get<2>(), isLead ? p5.Get<3>() : h3Fixed};
        k.c3.Set(3, p5.Get<0>());
        k.c4.Set(2, p5.Get<1>());
        const Float4 fbPole(fp0, fp1, p6.Get<0>(), isLead ? fp3Fixed : p5.Get<3>());
        k.damping =
            Float4(kSupplyDamping, isLead ? p6.Get<1>() : dm1Fixed, p6.Get<2>(), isLead ? dm3Fixed : p6.Get<1>());
        // A section with pole c and damping d is stable while c^2 + 2cd < 4; the corner is held below that with
        // margin, which only bites below 44.1 kHz.
        k.stablePole = Min(fbPole, Sqrt(k.damping * k.damping + Float4(3.0f)) - k.damping);
        const Float4 p2 = r.current[2], p3 = r.current[3];
        k.toneOnePoleCorners = ShuffleTwo<0, 1, 2, 3>(Float4(0.0f), p5);
        k.toneOnePoleInputs = Float4(0.0f, 0.0f, p2.Get<2>(), 1.0f);
        k.toneSumOfOnePoles = Float4(0.0f, 0.0f, p3.Get<1>(), p3.Get<3>());
        k.toneSumOfInputs = Float4(0.0f, 0.0f, 1.0f, p2.Get<3>());
        return k;
    };
    const Ramped held = ramped();
    // The lanes that run in vectors of their own while the loop runs: the valves' T filters, the tone network's.
    Float4 tValves = s.t.Shuffle<2, 3, 2, 3>(), toneBand = s.band, toneLow = s.low;
    // Without a cabinet the supply's and the speaker's feedback filters each run on a chain of their own: the filtered
    // supply feeds the power valves of the next sub-sample, the speaker's the feedback node, and in the tone network's
    // vector either would wait for the preamp (some 10 % more time). With the cabinet's section the loop is held
    // elsewhere, and the four filters share one vector: some 8 % fewer instructions per sub-sample, the same samples.
    const bool joinedFilters = bank.FirstOrderOnly();
    float supplyBand = s.band.Get<0>(), supplyLow = s.low.Get<0>();
    float speakerBand = s.band.Get<1>(), speakerLow = s.low.Get<1>();
    Float4 feedbackCoupling = s.secondCoupling;
    float driveCoupling = s.secondCoupling.Get<0>(), commonCoupling = s.secondCoupling.Get<1>();
    // On the lead channel the common triode's grid is the last value of a sub-sample to be ready (it waits for the
    // third drive triode and the tone network); in the lanes of the other three it would hold them, and through them
    // the third drive triode, back to it. So it steps in a group of its own there, of which only its lane is read.
    // Its states but the grid stay in lane 3 of the other three's vectors, which their step leaves unread, and its
    // cathode stands in for its feedback (the two differ only in drive 2's lane): fewer values carried round the
    // loop, the same samples, some 1 to 2 % less time.
    TriodeGroup triodes{s.input, s.coupling, s.feedback, s.cathode, s.stageOut};
    Float4 commonInput = s.input;
    // On the lead channel the grids of drive 2 and drive 1 are carried as scalars and the stages' input vector is
    // formed anew before each step, with the input triode's grid: fewer moves between lanes than setting three lanes
    // of a vector kept from one sub-sample to the next. Its lane 3 is the common triode's, whose grid is in
    // `commonInput`, and there it is read by no value that the loop keeps.
    float drive2Grid = s.input.Get<0>(), drive1Grid = s.input.Get<1>();
    const Float4 commonLane(0.0f, 0.0f, 0.0f, -1.0f); // the sign bit of the common triode's lane
    // The interstage one-poles on the input stage and those on the third drive triode, apart for the same reason.
    Float4 netInput = s.net, netTone = s.net;
    float t0 = s.t.Get<0>(), t1State = s.t.Get<1>();
    Float4 toneOnePoles(0.0f, 0.0f, s.h[2], s.h[3]);
    // The inverter's outputs P and N, repeated.
    Float4 inverter(s.inverterP, s.inverterN, s.inverterP, s.inverterN);
    double ladder0 = s.ladder[0], ladder1 = s.ladder[1], speakerNode = s.ladder[2], ladder3 = s.ladder[3];

    // Between glides every step is 0: the loop runs on a held copy whose values the optimiser keeps out of it; and
    // the channel is fixed for the block, so each channel has a loop of its own without the other's branches.
    auto runChannel = [&](auto leadChannel, auto& bk) {
        constexpr bool kLead = decltype(leadChannel)::value;
        constexpr bool kJoined = std::is_same_v<std::remove_reference_t<decltype(bk)>, FirstOrderBank>;
        WithRamp(r, [&](auto& rr) {
            constexpr bool kHeld = std::is_same_v<std::remove_reference_t<decltype(rr)>, HeldRamp<7>>;
            RunOversampled(in, out, frames, resampler, rr, kMix, [&](float u) {
                const Float4 w0 = rr.current[0], w1 = rr.current[1], w2 = rr.current[2], w3 = rr.current[3];
                const Float4 poles = rr.current[4];
                const Ramped k = kHeld ? held : ramped();
                const Float4 c3 = k.c3, c4 = k.c4, damping = k.damping, stablePole = k.stablePole;
                const float h2c = k.h2c, h3c = k.h3c;

                // The stages come in the order in which their inputs are ready, not in the signal's: the power
                // stage waits for the last sub-sample's inverter and the common triode for its tone network, so
                // they follow the preamp's early part here rather than hold the queue in front of it. Every stage
                // reads the values it read before: the ladder's new gains take effect at the end.

                // The lead channel's common triode, on its grid of the sub-sample before, from its states in lane 3
                // before the step of the other three passes over them.
                TriodeGroup common{commonInput, triodes.coupling, triodes.cathode, triodes.cathode, triodes.plate};
                Float4 commonPlate;
                if constexpr (kLead)
                    commonPlate = common.Step(st, c1, c2, c3, s.supplyInverse, s.supplyGain,
                                              [&](Float4 point) { return st.LookupUpperPairFromStart(point); });

                // Drive 2, drive 1 or clean and the input triode (on the lead channel the common triode's lane is
                // not read here), on the supply of the sub-sample before: coupling, grid, cathode and plate filters.
                if constexpr (kLead)
                    triodes.input = Float4(drive2Grid, drive1Grid, u, 0.0f);
                else
                    triodes.input.Set(2, u);
                const Float4 plates = triodes.Step(st, c1, c2, c3, s.supplyInverse, s.supplyGain,
                                                   [&](Float4 point) { return st.LookupFromStart(point); });
                const float l0 = plates.Get<0>(), l1 = plates.Get<1>(), l2 = plates.Get<2>();
                if constexpr (kLead) {
                    triodes.coupling = SelectBySign(commonLane, common.coupling, triodes.coupling);
                    triodes.cathode = SelectBySign(commonLane, common.cathode, triodes.cathode);
                    triodes.plate = SelectBySign(commonLane, common.plate, triodes.plate);
                }
                const float h2Drive = l0 - driveCoupling; // drive 2's second coupling
                driveCoupling += c4.Get<0>() * h2Drive;

                // The lead channel's third drive triode.
                float d;
                if constexpr (kLead) {
                    const float y5 = LookupStage(d3, kFifthStageDrive * h2Drive * s.ladderInverse0 * d3.inputScale +
                                                         d3.operatingFraction + s.fifthFeedback);
                    d = y5 * ladder0;
                    s.fifthFeedback = d3.feedbackScale * y5;
                } else {
                    d = l1;
                }

                t0 += c5.Get<0>() * (d - t0); // the T filter of the channel's output

                // The preamp nodes of the ladder behind the filtered supply (the one `u0` of before this
                // sub-sample's step), which the next sub-sample's preamp reads.
                const float u0 = kJoined ? toneLow.First() : supplyLow;
                const double lad0 = ladder0;
                ladder0 += (0.8415f * ladder3 - lad0) * lp0;
                ladder1 += (0.9405f * lad0 - ladder1) * lp1;
                ladder3 += (0.7326f * u0 - ladder3) * lp3;
                const Float4 nodes = Max(Float4(static_cast<float>(ladder0), static_cast<float>(ladder1),
                                                static_cast<float>(ladder3), static_cast<float>(ladder3)),
                                         Float4(kSupplyFloor));
                const Float4 inv = Reciprocal(nodes);
                const float nextInverse0 = inv.Get<0>();
                const float r1 = inv.Get<1>(), r3 = inv.Get<2>();
                const float n1 = nodes.Get<1>(), n3 = nodes.Get<2>();
                const Float4 nextGain = kLead ? Float4(n1, n1, n1, n3) : Float4(n1, n3, n1, n3);
                const Float4 nextInverse = kLead ? Float4(r1, r1, r1, r3) : Float4(r1, r3, r1, r3);

                // The common triode's second coupling.
                float l3 = plates.Get<3>();
                if constexpr (kLead) l3 = commonPlate.Get<3>();
                const float h2Common = l3 - commonCoupling;
                commonCoupling += c4.Get<1>() * h2Common;

                // The power stage, on the inverter's and the supply's outputs of the previous sub-sample: the
                // couplings into both valves, the push-pull valves and the output transformer.
                const Float4 tValvesHigh = inverter - tValves;
                tValves += valveCoupling * tValvesHigh;
                const Float4 valvesIn = tValvesHigh + Float4(kScreenShare * u0);
                const Float4 valvesPoint = (valvesIn * valveScale + valveBias) * valveGrid + valveStart - valveLower;
                const Float4 py = powerPair.LookupPairOfLanesFromStart<0>(valvesPoint);
                const float ia = kPlateCurrent * py.Get<0>(), ib = kPlateCurrent * py.Get<1>();
                const float o = (ia - ib) - s.transformer;
                s.transformer += cOt * o;
                // The speaker node of the supply ladder and the output bank on it.
                speakerNode += (o - speakerNode) * lp2;
                const float speaker = bk.Process(speakerNode);
                s.supply.Step(ripple, nominal, kCharge, kLoad, ia + ib);

                // Interstage network between the input stage, the drive stages and the common stage.
                float xp, q2 = 0.0f, q3 = 0.0f, sCommon;
                Float4 toneFeedbackIn; // the lead channel's q2 and q3 in lanes 2 and 3
                if constexpr (kLead) {
                    const Float4 eInput = Float4(l2) - netInput, eTone = Float4(t0) - netTone;
                    netInput += poles * eInput;
                    netTone += poles * eTone;
                    const Float4 weightedInput = eInput * w2;
                    s.h[0] += (l1 - s.h[0]) * h0c;
                    s.h[1] += (l1 - s.h[1]) * h1c;
                    // H2 on the weighted, H3 on the plain difference of their tone one-poles; q2 (lane 2) and the
                    // common triode's sum (lane 3) from them, q3 the weighted difference of H3's.
                    const Float4 toneIn = eTone * k.toneOnePoleInputs;
                    toneOnePoles += (toneIn - toneOnePoles) * k.toneOnePoleCorners;
                    const Float4 toneInputs = toneIn * k.toneSumOfInputs;
                    const Float4 sums = toneOnePoles * k.toneSumOfOnePoles + toneInputs;
                    drive2Grid = c42 * s.h[1] + l1;
                    xp = weightedInput.Get<0>() + weightedInput.Get<1>();
                    toneFeedbackIn = SelectBySign(commonLane, toneInputs, sums);
                    sCommon = sums.Get<3>();
                } else {
                    const Float4 e = Float4(s.b, s.b, s.a, s.a) - netInput;
                    netInput += poles * e;
                    const float e1 = e.Get<1>(), e2 = e.Get<2>(), e3 = e.Get<3>();
                    const float p = w2.Get<0>() * netInput.Get<0>() + w2.Get<1>() * e1;
                    const float q = s.a + w2.Get<2>() * e2;
                    q3 = s.a + w2.Get<3>() * e3;
                    const float g1 = l2 - s.h[0], g2 = d - s.h[1], g3 = p - s.h[2];
                    const float x0 = triodes.input.Get<0>(); // the drive 2 input of the previous sub-sample
                    const float h3Next = s.h[3] + h3c * (x0 - s.h[3]);
                    sCommon = w3.Get<3>() * x0 + h3Next;
                    s.h[0] += h0c * g1;
                    s.h[1] += h1c * g2;
                    s.h[2] += h2c * g3;
                    s.h[3] = h3Next;
                    triodes.input.Set(0, q);
                    xp = p + w3.Get<1>() * g3;
                    s.a = c42 * g2 + d;
                    s.b = g1;
                    q2 = s.feedback3;
                }

                // The feedback node's second couplings take its last value; then the supply's and the speaker's
                // feedback filters move on, on chains of their own.
                const float feedbackNode = s.r;
                const Float4 h2Feedback = Float4(feedbackNode) - feedbackCoupling;
                feedbackCoupling += c4 * h2Feedback;
                if constexpr (!kJoined) {
                    FeedbackSection(s.supply.voltage, supplyBand, supplyLow, stablePole.Get<0>(), damping.Get<0>(),
                                    w1.Get<0>());
                    s.r = FeedbackSection(speaker, speakerBand, speakerLow, stablePole.Get<1>(), damping.Get<1>(),
                                          w1.Get<1>());
                }

                // The tone mix.
                const Float4 weightedCouplings = w0 * feedbackCoupling;
                const float m = w0.Get<0>() * h2Common + w0.Get<1>() * feedbackNode + weightedCouplings.Get<2>() +
                                weightedCouplings.Get<3>();

                // The T filter of the coupling into the inverter, and the inverter's halves.
                const float t1 = m - t1State;
                t1State += c5.Get<1>() * t1;
                const float inv3 = s.supplyInverse.Get<3>();
                const Float4 inverterIn(t1 * inv3);
                // The inverter's lanes have no bias and a grid scale of 1: left out, they round the same.
                const Float4 pyInverter =
                    pw.LookupPairOfLanesFromStart<0>(inverterIn * inverterScale + inverterStart - inverterLower);
                const float g23 = s.supplyGain.Get<3>();
                inverter += (pyInverter * Float4(g23) - inverter) * Float4(cInv);

                // The tone network's feedback filters, which the next sub-sample's preamp reads first; in the lanes
                // before them the supply's and the speaker's where they join them.
                Float4 toneIn;
                if constexpr (kJoined)
                    toneIn = kLead
                                 ? ShuffleTwo<0, 1, 2, 3>(Float4(s.supply.voltage, speaker, 0.0f, 0.0f), toneFeedbackIn)
                                 : Float4(s.supply.voltage, speaker, q2, q3);
                else
                    toneIn = kLead ? toneFeedbackIn : Float4(0.0f, 0.0f, q2, q3);
                const Float4 toneOut = FeedbackSection(toneIn, toneBand, toneLow, stablePole, damping, w1);
                if constexpr (kJoined) s.r = toneOut.Get<1>();
                s.feedback3 = toneOut.Get<3>();

                if constexpr (kLead)
                    drive1Grid = xp;
                else
                    triodes.input.Set(1, xp);
                const float commonGrid = w3.Get<2>() * sCommon + w3.Get<0>() * toneOut.Get<2>();
                (kLead ? commonInput : triodes.input).Set(3, commonGrid);
                s.supplyGain = nextGain;
                s.supplyInverse = nextInverse;
                s.ladderInverse0 = nextInverse0;
                return w1.Get<0>() * speaker;
            });
        });
    };
    // With a cabinet the bank is this model's first-order section alone.
    auto runBank = [&](auto& bk) {
        if (isLead)
            runChannel(std::true_type{}, bk);
        else
            runChannel(std::false_type{}, bk);
    };
    if (bank.FirstOrderOnly()) {
        FirstOrderBank first = FirstOrderBank::From(bank);
        runBank(first);
        first.StoreTo(bank);
    } else {
        OutputBank bk = bank;
        runBank(bk);
        bank = bk;
    }

    const Float4 lowLanes = Float4(1.0f, 1.0f, 0.0f, 0.0f) > Float4(0.5f);
    if (isLead) {
        // The common triode's feedback as its step leaves it (its cathode), for a block on the clean channel.
        // The input triode's grid is set before each step on either channel: it is not kept.
        triodes.input = Float4(drive2Grid, drive1Grid, 0.0f, commonInput.Get<3>());
        triodes.feedback = SelectBySign(commonLane, triodes.cathode, triodes.feedback);
        s.net = Select(lowLanes, netInput, netTone);
        s.h[2] = toneOnePoles.Get<2>(), s.h[3] = toneOnePoles.Get<3>();
    } else {
        s.net = netInput;
    }
    s.input = triodes.input, s.coupling = triodes.coupling, s.feedback = triodes.feedback;
    s.cathode = triodes.cathode, s.stageOut = triodes.plate;
    s.t = Float4(t0, t1State, tValves.Get<0>(), tValves.Get<1>());
    s.secondCoupling = Float4(driveCoupling, commonCoupling, feedbackCoupling.Get<2>(), feedbackCoupling.Get<3>());
    s.ladder[0] = ladder0, s.ladder[1] = ladder1, s.ladder[2] = speakerNode, s.ladder[3] = ladder3;
    if (joinedFilters) {
        s.band = toneBand, s.low = toneLow;
    } else {
        s.band = Float4(supplyBand, speakerBand, toneBand.Get<2>(), toneBand.Get<3>());
        s.low = Float4(supplyLow, speakerLow, toneLow.Get<2>(), toneLow.Get<3>());
    }
    s.inverterP = inverter.Get<0>(), s.inverterN = inverter.Get<1>();
    state = s;
    for (int v = 0; v < 7; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
