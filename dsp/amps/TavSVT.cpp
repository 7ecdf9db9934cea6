/*
 * Models a valve amplifier block by block. Setters turn knob positions into ramp targets, mostly
 * in `pre` (stepped four times per frame) and `eq` (stepped once); ProcessControl advances the
 * glide state between blocks and raises `recompute`, on which Run has RecomputeEqualiser rebuild
 * the filter sections. Run averages the inputs, steps the triode stages side by side as lanes of
 * one vector at four times the host rate, decimates, then filters at the host rate. DoInit must
 * build and bind the valve tables before Run can look them up, and DoSetup replays the settings
 * whose coefficients depend on the sample rate.
 */
#include "dsp/amps/TavSVT.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr float kInputGain = 1.08045006f;
constexpr float kOutputLevel = 0.354813397f * 3.2f;
// Both factors are negative, so the drive stage's input is inverted in either position; switching
// on also raises its level by 1.2589 / 1.13501, about 1.11 times.
constexpr float kUltraLoOn = -1.2589f, kUltraLoOff = -1.13501f;
constexpr float kUltraLoMidBoost = 2.1134889f;
constexpr float kUltraHiBoost = 1.54881f;
constexpr float kBrightBoost = 0.7943f, kBrightGainFactor = 0.7943f;
constexpr float kMidScoop = -0.44668f;
constexpr float kStageVolts[3] = {310.0f, 320.0f, 310.0f}; // gain, drive and input stages
constexpr float kTrebleCorner = 3480.88477f;               // rad/s
constexpr float kBassCorner = 980.176941f;                 // rad/s
constexpr float kTwoPi = 6.28318548f;

// A slider's travel y in -1 .. 1 gives rangeDb * y of gain and a width of offset + slope * (1 -
// |y|), so a band narrows as it is pushed: the first goes from 43.26 at rest to 28.4 at either
// end.
struct Band {
    float note, rangeDb, offset, slope;
};
constexpr Band kBandTable[TavSVT::kBands] = {
    {28.0f, 11.3f, 28.4000015f, 14.8602715f},  {42.0f, 10.6f, 9.0f, 15.5645552f},
    {53.0f, 10.7f, 28.0f, 40.659996f},         {63.0f, 10.7f, 17.1999969f, 31.9610443f},
    {71.0f, 10.6f, 19.5f, 35.1974373f},        {84.0f, 10.3f, 16.1000061f, 33.5410156f},
    {97.0f, 10.8f, 15.3999939f, 23.2405071f},  {109.0f, 11.4f, 14.1999969f, 18.47089f},
    {127.0f, 12.4f, 26.7999954f, 14.6962948f},
};

// The peaking sections' bandwidth coefficient for a width in semitones-like units and a linear gain.
float BandwidthCoefficient(float width, float gain) {
    const float e = std::exp2(width / 24.0f);
    // Dividing by the root of the gain makes boost and cut mirror images: the denominator uses B /
    // sqrt(g) and the numerator g times that, B * sqrt(g), and the two swap when g becomes 1 / g.
    // A width of 24 at unit gain gives 2 - 0.5 = 1.5.
    return (e - 1.0f / e) / std::sqrt(gain);
}

} // namespace

TavSVT::TavSVT() {
    pre.Reset();
    eq.Reset();
}

bool TavSVT::DoInit() {
    using namespace WaveShapingTables;
    pre.Reset();
    eq.Reset();
    inputValve = std::make_unique<SVTIntoV16>();
    inputValve->BuildWorkingTable(true, 0.804f, 35.89f, 0.015f, true);
    gainValve = std::make_unique<SVTV16toV11>();
    gainValve->BuildWorkingTable(true, 0.578f, 34.28f, 0.009873949f, true);
    driveValve = std::make_unique<SVTR35toV33>();
    driveValve->BuildWorkingTable(true, 0.926f, 38.02f, 0.01039823f, true);
    // The table positions are per volt of each stage's supply; lane 3 has no valve and stays at 0.
    stages.Bind(0, *gainValve, 1.0f / kStageVolts[0]);
    stages.Bind(1, *driveValve, 1.0f / kStageVolts[1]);
    stages.Bind(2, *inputValve, 1.0f / kStageVolts[2]);

    activeVectors = requestedVectors = 1;
    pre.SetTarget(kInputGainLane, kInputGain);
    pre.SetCurrent(kInputGainLane, kInputGain);
    // UpdateBand reads these arrays, so they are filled before setParamGraphicOn below. The width
    // is the one SetBand gives at the slider's middle.
    for (int b = 0; b < kBands; ++b) {
        bandDb[b] = 0.0f;
        bandWidth[b] = kBandTable[b].offset + kBandTable[b].slope;
    }
    // Must be false here: setParamGraphicOn returns early when the state is unchanged, and the
    // call with true below would then leave the band targets and section vectors unset.
    graphicOn = false;
    bright = ultraLo = false;
    setParamVolume(0.5f);
    setParamGain(0.5f);
    setParamDrive(0.5f);
    setParamTreble(0.5f);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamMidFreq(0.5f);
    setParamUltraLo(false);
    setParamBright(false);
    setParamUltraHi(false);
    setParamGraphicOn(true);
    setParamGraphicVolume(0.5f);
    pre.JumpToTarget();
    eq.JumpToTarget();
    recompute = true;
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavSVT::DoRelease() {
    inputValve.reset();
    gainValve.reset();
    driveValve.reset();
}

void TavSVT::DoSetup() {
    fs4 = 4.0f * sampleRate;
    omega = kTwoPiApprox / fs4;
    // The last argument matches how often Run advances the group per host frame: four times for
    // `pre`, once for `eq`.
    pre.Configure(sampleRate, blockSize, 0.02f, 4);
    eq.Configure(sampleRate, blockSize, 0.02f, 1);
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    for (int i = 0; i < 3; ++i)
        bandK[i] = 0.0f;
    // Pi f / fs stands in for tan(pi f / fs) of the bilinear transform. The bands run after
    // decimation, hence the host rate and not fs4.
    for (int b = 0; b < kBands; ++b)
        bandK[3 + b] = std::numbers::pi_v<float> * NoteHz(kBandTable[b].note) / sampleRate;
    coupling = Float4(c(-20.0f), c(-20.0f), c(-20.0f), c(-18.0f));
    // Lane 0 follows the drive knob and is kept here; setParamDrive below recalculates it with the
    // new omega.
    stageLowPass = Float4(stageLowPass[0], c(123.0f), c(120.0f), 0.0f);
    // A coefficient of 1 makes lane 1 follow its input at once, so the drive stage's feedback is
    // unsmoothed.
    cathode = Float4(c(-9.0f), 1.0f, c(-9.0f), 0.0f);
    toneLowPass = Float4(c(58.0f), c(-30.0f), c(60.0f), c(0.0f));
    boostLowPass = Float4(c(72.0f), c(97.0f), c(104.0f), c(66.0f));
    setParamMidFreq(midFrequencyKnob);
    setParamDrive(drive);
    // The equaliser's coefficients depend on the rate: they are rebuilt from the settled values.
    eq.SetCurrent(kMidFrequency, eq.Target(kMidFrequency));
    recompute = true;
    ApplySettings(cabinet.type, cabinet.Record()); // the bank's roots are mapped at the rate
}

void TavSVT::DoReset() {
    state = State{};
    bank.ResetState();
    resampler.Reset();
}

// The effect fades in through the kMix crossfade at the end of Run. `recompute` makes the first
// frame rebuild the sections from the present `eq` values.
void TavSVT::DoSwitchOn(bool smooth) {
    pre.SetTarget(kMix, 1.0f);
    pre.MarkPending();
    recompute = true;
    if (!smooth) {
        pre.JumpToTarget();
        eq.JumpToTarget();
    }
}

void TavSVT::DoSwitchOff(bool smooth) {
    pre.SetTarget(kMix, 0.0f);
    pre.MarkPending();
    if (!smooth) {
        pre.JumpToTarget();
        eq.JumpToTarget();
    }
}

void TavSVT::setParamGain(float x) {
    // The subtracted constant is DbGain(-28.04), so the knob reaches silence at 0 instead of
    // stopping at -28 dB; at 1 the gain is about 0.562. `gain` is stored without the bright
    // factor, so setParamBright can apply or remove it.
    gain = (DbGain(28.04f * x - 28.04f) - 0.0396278f) * 0.5855022f;
    RequestPre(kGainStageLane, bright ? gain * kBrightGainFactor : gain);
}

void TavSVT::setParamBright(bool on) {
    bright = on;
    // At 1 the gain stage feeds back its smoothed cathode signal, at 0 the immediate one. The gain
    // lane is retargeted along with it because its factor depends on the switch.
    RequestPre(kBrightBypassLane, on ? 1.0f : 0.0f);
    RequestPre(kBrightBoostLane, on ? kBrightBoost : 0.0f);
    RequestPre(kGainStageLane, on ? gain * kBrightGainFactor : gain);
}

void TavSVT::setParamUltraLo(bool on) {
    ultraLo = on;
    RequestPre(kUltraLoMixLane, on ? 1.0f : 0.0f);
    RequestPre(kUltraLoBoostLane, on ? kUltraLoMidBoost : 0.0f);
    driveSign = on ? kUltraLoOn : kUltraLoOff;
    // driveGain and driveSign are stored apart and multiplied in both setters, so the drive knob
    // and this switch can change in either order.
    RequestPre(kDriveStageLane, driveGain * driveSign);
}

void TavSVT::setParamUltraHi(bool on) {
    RequestPre(kUltraHiBoostLane, on ? kUltraHiBoost : 0.0f);
}

void TavSVT::setParamDrive(float x) {
    drive = x;
    // The corner falls from note 135 to note 109 as drive rises. It is written straight to the
    // coefficient, without a ramp, and Run picks it up at its next block.
    stageLowPass.Set(0, OnePoleCoefficient(omega, NoteHz(135.0f - 26.0f * x)));
    driveGain = DbGain(2.5f * x - 19.5f);
    RequestPre(kDriveStageLane, driveGain * driveSign);
    RequestPre(kDriveBoostLane, DbGain(18.45f * x - 3.0999985f));
    // Lowers the output as drive rises: the bracket is 1 at 0, about 0.94 at the middle and 0.531
    // at full drive.
    driveCompensation = (1.0f - 0.469f * x * x * x) * 0.0354813f;
    UpdateVolume();
}

void TavSVT::setParamVolume(float x) {
    volume = (DbGain(31.35f * x - 31.35f) - 0.027070733f) * 0.3104028f;
    UpdateVolume();
}

void TavSVT::setParamGraphicVolume(float x) {
    // Gives -10 dB at 0, 0 dB at the middle and +8 dB at 1.
    graphicVolume = DbGain((22.0f - 4.0f * x) * x - 10.0f);
    UpdateVolume();
}

void TavSVT::UpdateVolume() {
    // One lane carries the whole product, so a setter that changes any factor must call this. The
    // graphic volume counts only while the graphic equaliser is on.
    RequestPre(kOutputGainLane, kOutputLevel * volume * driveCompensation * (graphicOn ? graphicVolume : 1.0f));
}

void TavSVT::setParamTreble(float x) {
    // The root is stored because the shelf section uses the factor twice, once in a zero and once
    // in a pole; its top-end gain is the factor squared, here -19 to +19 dB.
    RequestEq(kTrebleFactor, std::sqrt(DbGain(38.0f * x - 19.0f)));
}

void TavSVT::setParamBass(float x) {
    RequestEq(kBassFactor, std::sqrt(DbGain(30.0f * x - 15.0f)));
}

void TavSVT::setParamMid(float x) {
    const float y = 2.0f * x - 1.0f;
    // The quadratic term makes the range lopsided: -16 dB at 0, 0 dB at the middle, +10.7 dB at 1.
    const float db = 13.35f * y - 2.65f * y * y;
    const float width = 30.0f + 26.26506f * (1.0f - std::fabs(y));
    const float c = DbGain(db);
    RequestEq(kGain0 + 2, c);
    RequestEq(kBandwidth0 + 2, BandwidthCoefficient(width, c));
}

void TavSVT::setParamMidFreq(float x) {
    // Kept so that DoSetup can work out the coefficient again for a new sample rate.
    midFrequencyKnob = x;
    RequestEq(kMidFrequency, std::numbers::pi_v<float> * NoteHz(48.0f * x + 55.35f) / sampleRate);
}

void TavSVT::setParamGraphicOn(bool on) {
    if (on == graphicOn) return;
    graphicOn = on;
    for (int b = 0; b < kBands; ++b)
        UpdateBand(b);
    if (on) {
        // The extra vectors run at once, so the bands can glide up from flat. Their states are
        // cleared because vectors 1 and 2 may have stood idle with old values.
        activeVectors = requestedVectors = 3;
        // The nine bands' sections start from rest: section 3 and vectors 1 and 2.
        state.s1[0].Set(3, 0.0f);
        state.s2[0].Set(3, 0.0f);
        for (int j = 1; j < 3; ++j)
            state.s1[j] = state.s2[j] = Float4(0.0f);
    } else {
        // activeVectors stays at 3 while the band gains glide to 1; ProcessControl drops the two
        // vectors once the ramp has finished, when they are flat.
        requestedVectors = 1;
    }
    UpdateVolume();
}

void TavSVT::SetBand(int band, float x) {
    const float yp = 2.0f * x - 1.0f;
    // The cubic gives finer control near the middle: x = 0.75 gives yp = 0.5 and y = 0.2, which is
    // 2.26 dB on the first band.
    const float y = (0.8f * yp * yp + 0.2f) * yp;
    bandDb[band] = kBandTable[band].rangeDb * y;
    bandWidth[band] = kBandTable[band].offset + kBandTable[band].slope * (1.0f - std::fabs(y));
    UpdateBand(band);
}

void TavSVT::UpdateBand(int band) {
    // With the graphic equaliser off the gain is 1, so numerator and denominator coincide and the
    // section passes its input unchanged. The slider's own value stays in bandDb.
    const float c = graphicOn ? DbGain(bandDb[band]) : 1.0f;
    RequestEq(kGain0 + 3 + band, c);
    RequestEq(kBandwidth0 + 3 + band, BandwidthCoefficient(bandWidth[band], c));
}

void TavSVT::RecomputeEqualiser() {
    Sections& q = sections;
    q.gainProduct = Float4(1.0f);
    // Numerators are scaled to a leading 1 and their true leading gains gathered per lane in
    // gainProduct. In vector 0, lanes 0 and 1 have k = 0 and so contribute a gain of 1; that also
    // lets the mid frequency travel in the otherwise unused bandwidth lane 1.
    for (int j = 0; j < activeVectors; ++j) {
        const Float4 k =
            j == 0 ? Float4(0.0f, 0.0f, eq.current[0].Get<1>(), bandK[3]) : Float4::LoadUnaligned(bandK + 4 * j);
        const Float4 bw = eq.current[j], gn = eq.current[j + 3];
        const Float4 one(1.0f), k2 = k * k;
        const Float4 d0 = one + bw * k + k2, n0 = one + gn * bw * k + k2;
        const Float4 rd = Reciprocal(d0), rn = Reciprocal(n0);
        q.a1[j] = Float4(2.0f) * (k2 - one) * rd;
        q.a2[j] = (one - bw * k + k2) * rd;
        q.b1[j] = Float4(2.0f) * (k2 - one) * rn;
        q.b2[j] = (one - gn * bw * k + k2) * rn;
        q.gainProduct *= n0 * rd;
    }

    // The bass and treble shelves replace sections 0 and 1: real roots mapped by the bilinear rule.
    const float p = eq.Current(kTrebleFactor), bq = eq.Current(kBassFactor);
    const float c = 2.0f * sampleRate;
    auto map = [c](float s0) { return (c + s0) / (c - s0); };
    auto section = [&](int lane, float zs1, float zs2, float ps1, float ps2) {
        const float z1 = map(zs1), z2 = map(zs2), p1 = map(ps1), p2 = map(ps2);
        q.b1[0].Set(lane, -(z1 + z2));
        q.b2[0].Set(lane, z1 * z2);
        q.a1[0].Set(lane, -(p1 + p2));
        q.a2[0].Set(lane, p1 * p2);
    };
    const float p2 = p * p;
    // In the analogue form this section's gain is bq squared at DC and p squared at the top. With
    // both factors at 1 its zeros fall on its poles and it is flat.
    section(0, -kTrebleCorner / p, -kBassCorner * bq, -kTrebleCorner * p, -kBassCorner / bq);
    q.shelfGain0 =
        (c + kTrebleCorner / p) * (c + kBassCorner * bq) * p2 / ((c + kTrebleCorner * p) * (c + kBassCorner / bq));
    const float wh = kTwoPi * NoteHz(120.0f);
    const float share = p2 / (1.0f + p2);
    // The second root is the same in zero and pole and cancels, filling the second-order form.
    // What remains has gain 1 at DC and 1 + 1 / p2 at the top, so together with section 0 the
    // top-end gain is p2 + 1.
    section(1, -wh * share, -kTwoPi, -wh, -kTwoPi);
    q.shelfGain1 = (c + wh * share) * (1.0f + p2) / (p2 * (c + wh));
}

void TavSVT::ApplySettings(int type, const CabinetResponseRecord* record) {
    cabinet.Store(type, record);
    bank.Apply(cabinet.type, cabinet.Record(), sampleRate, 1.0f, {});
    UpdateVolume();
}

void TavSVT::ProcessControl() {
    // Read before Tick so that a change that goes from Requested to Finished in one tick, without
    // a Started in between, still rebuilds the sections.
    const RampState before = eq.state;
    FinishSwitchOffAfterRamp(pre);
    eq.Tick();
    if (eq.state == RampState::Started || (eq.state == RampState::Finished && before == RampState::Requested))
        recompute = true;
    if (eq.state == RampState::Finished) activeVectors = requestedVectors;
}

// Without fused multiply-adds on the wide unit: with them the loop carries their rounding round its feedback, and its
// reference render moves by as much as -71.9 dB of its peak; without them it gives the baseline's samples. Its loop
// holds more values than 16 registers do, so it takes 32 where the CPU has them: some 3 % less time.
void TavSVT::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

void TavSVT::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup3 r = pre;
    const ValveLanes st = stages.Lanes();
    const Float4 h = coupling, sc = stageLowPass, fc = cathode, uc = toneLowPass, wc = boostLowPass;
    const Float4 volts(kStageVolts[0], kStageVolts[1], kStageVolts[2], 0.0f);
    const int vectors = activeVectors;

    // The resampler is held in a local copy (the output stores could otherwise alias it), and between glides the
    // loop runs on a held copy of the ramps, whose steps are all 0.
    Oversampler4x rs = resampler;
    WithRamp(r, [&](auto& rr) {
        for (int n = 0; n < frames; ++n) {
            eq.Advance();
            if (recompute) {
                RecomputeEqualiser();
                // Tested after the ramp has advanced, so the frame that ends a glide still
                // rebuilds from the final values before rebuilding stops.
                recompute = eq.running;
            }
            // The shelves' leading gains are applied early, in the volume path's lane, since
            // gainProduct leaves them out.
            const Float4 lanePath(1.0f, 1.0f, 1.0f, sections.shelfGain0 * sections.shelfGain1);

            const float x = 0.5f * (in[0][n] + in[1][n]);
            alignas(16) float ui[4], y4[4];
            rs.Upsample(x).Store(ui);
            for (int k = 0; k < 4; ++k) {
                rr.Advance();
                const Float4 r0 = rr.current[0], r1 = rr.current[1], r2 = rr.current[2];
                // Lanes compute in parallel, so stages pass signals on through `pipe`, read here
                // as the previous sub-sample left it. The path is input triode (lane 2), gain
                // triode (0), drive triode (1), volume (3).
                const Float4 pp = s.pipe;

                // Couplings into the gain, drive and input triodes and the volume path.
                const Float4 d = Float4(pp.Get<3>(), pp.Get<0>(), ui[k], s.stageOut.Get<1>()) - s.coupling;
                // The state is a low-pass of the input, so `d`, the input less that state, is the
                // high-passed signal a coupling capacitor would let through.
                s.coupling += h * d;
                const Float4 z = r0 * d * lanePath;
                const Float4 y = st.Lookup(z * st.inputScale + st.operatingFraction + st.feedbackScale * s.feedback);
                s.stageOut += sc * (y * volts - s.stageOut);
                s.cathode += fc * (y - s.cathode);
                const float y0 = y.Get<0>();
                s.feedback = s.cathode;
                s.feedback.Set(0, y0 + r2.Get<1>() * (s.cathode.Get<0>() - y0));

                // Tone weighting of the gain stage, the ultra-lo low-pass and the output high-pass.
                const float s0 = s.stageOut.Get<0>();
                const float z3 = z.Get<3>();
                const Float4 e1 = Float4(pp.Get<2>(), z3, s0, s0) - s.tone;
                s.tone += uc * e1;
                // Both terms are high-passed copies of the gain stage's output. Above the upper
                // corner about 1 - 0.447 = 0.553 of the signal is left; between the two corners
                // nearly all of it.
                const float wt = e1.Get<3>() + kMidScoop * e1.Get<2>();
                const float l1 = pp.Get<2>() + r2.Get<0>() * (s.tone.Get<0>() - pp.Get<2>());

                // The boosts: drive treble, ultra-lo mid, ultra-hi and bright, each a high-passed share added back.
                const float s2 = s.stageOut.Get<2>();
                const Float4 e2 = Float4(pp.Get<1>(), pp.Get<2>(), wt, s2) - s.boost;
                s.boost += wc * e2;
                s.pipe = Float4(pp.Get<1>(), l1, wt, s2) + r1 * e2;
                y4[k] = e1.Get<1>();
            }
            const float v = rs.Decimate(Float4::Load(y4));

            // The shelves, the mid filter and the graphic bands: each lane one sample behind the one before it.
            Float4 e = Float4(v, s.lanes.Get<0>(), s.lanes.Get<1>(), s.lanes.Get<2>());
            for (int j = 0; j < vectors; ++j) {
                // Transposed direct form II with a leading coefficient of 1. Output yj must be
                // formed before s1 changes, and s1 takes the old s2 before that is replaced.
                const Float4 yj = e + s.s1[j];
                s.s1[j] = sections.b1[j] * e - sections.a1[j] * yj + s.s2[j];
                s.s2[j] = sections.b2[j] * e - sections.a2[j] * yj;
                e = yj;
            }
            s.lanes = e * sections.gainProduct;

            // Lane 3 has passed through all the running sections. Handing each lane's result to
            // the next one a frame later delays the signal by three host samples.
            const float a = b.Process(s.lanes.Get<3>());
            const float o = SwitchCrossfade(x, a, rr.Current(kMix));
            out[0][n] = o;
            out[1][n] = o;
        }
    });
    resampler = rs;

    // Run worked on local copies, so without these stores the next block would restart from old
    // filter states and ramp values.
    state = s;
    bank = b;
    for (int v = 0; v < 3; ++v)
        pre.current[v] = r.current[v];
}

} // namespace MV::DSP
