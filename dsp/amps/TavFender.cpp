/*
 * Computes a clean valve amplifier at four times the host rate, with its triodes, phase splitter
 * and power valves read from lookup tables. DoInit builds and binds the tables and presets the
 * knobs, DoSetup derives the rate-dependent coefficients, and DoReset puts the supply at its
 * working voltages. The setters turn knob positions into ramp targets or filter coefficients. Run
 * takes these up at the start of a block, works on local copies and stores the state back at the
 * end. ProcessControl moves the ramps on and completes a fade-out.
 */
#include "dsp/amps/TavFender.h"

#include "dsp/amps/HeldRamp.h"
#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr PowerSectionConstants kPower{
    .variacCentre = 485.0f,
    .variacSpan = 970.0f,
    .variacFloor = 1.0f,
    .biasBase = 1.5f,
    .biasSlope = 1.0f,
    .gridPerVolt = -0.099f,
    .gridOffset = 9.7f,
    .chargeDb = 26.0f,
    .loadDb = 41.0f,
    .loadScale = 476.4f,
};

constexpr float kFeedback = -0.0098f;
constexpr float kSplitterDrive = 0.0794f;
constexpr float kFilterCapDrive = 0.14f;
constexpr float kReverbSendLimit = 10000.0f;
constexpr float kVibratoDuty = 0.8f;
// At full intensity the dip aims at 1 - 0.88 = 0.12 of the level, so the vibrato does not pulse
// down to silence.
constexpr float kIntensityFactor = 0.88f;

} // namespace

TavFender::TavFender()
    : powerSection(kPower) {
    ramp.Reset();
}

bool TavFender::DoInit() {
    using namespace WaveShapingTables;
    ramp.Reset();
    // A failure here returns before any valve table is built.
    if (!reverb.Initialize()) return false;
    reverb.setParamReverb(1.0f);
    reverb.setParamHighDamping(0.5f);
    reverb.setParamLowDamping(0.5f);
    reverb.setParamBass(0.5f);
    firstValve = std::make_unique<TwinA1atoA1b>();
    firstValve->BuildWorkingTable(true, 0.758f, 44.7f, 0.015f, true);
    secondValve = std::make_unique<TwinA1atoA1b>();
    secondValve->BuildWorkingTable(true, 0.838f, 56.2f, 0.0164f, true);
    splitterA = std::make_unique<TwinG7atoA7a>();
    splitterA->BuildWorkingTable(true, 0.534f, 12.8825f, 0.0f, true);
    splitterB = std::make_unique<TwinG7atoA7b>();
    splitterB->BuildWorkingTable(true, 0.434f, 15.3109f, 0.0f, true);
    powerValves = std::make_unique<RectifierR_G7toI67>();
    powerValves->BuildWorkingTable(false, 0.247f, 27.5423f, 0.0f, true);
    // The lane order is a contract with Run, which feeds the stages as input, volume output,
    // splitter, splitter.
    stages.Bind(0, *firstValve);
    stages.Bind(1, *secondValve);
    stages.Bind(2, *splitterA);
    stages.Bind(3, *splitterB);
    power.BindAll(*powerValves);
    // Reads the scale from the bound lanes, so it has to follow BindAll.
    powerSection.SetPowerInputScale(power.Lanes().inputScale.First());

    // The feedback share has no knob: its ramp target is set here and no setter changes it.
    ramp.SetTarget(kFeedbackGain, kFeedback);
    setParamVolume(0.5f);
    setParamBright(false);
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamVariac(0.5f);
    setParamSag(0.5f);
    setParamResponse(0.5f);
    setParamBias(0.5f);
    setParamHz(false);
    // Written directly, so that the level setter below finds the reverb off and leaves it
    // inactive.
    reverbOn = false;
    setParamReverbLevel(0.5f);
    setParamReverbTime(0.5f);
    setParamReverbSize(0.5f);
    // What the two setters would give at 0.5: 0.88 x 0.5 = 0.44, and 20 x 0.5 - 13 = -3 for the
    // speed below. The phase increment waits for DoSetup, which knows the rate.
    intensity = 0.44f;
    vibratoNote = -3.0f;
    vibratoOn = false;
    UpdateVibratoSwitch();
    // The gains start at their presets instead of gliding there from the reset values.
    ramp.JumpToTarget();
    ApplySettings(kNoCabinet, nullptr);
    return true;
}

void TavFender::DoRelease() {
    reverb.Release();
    firstValve.reset();
    secondValve.reset();
    splitterA.reset();
    splitterB.reset();
    powerValves.reset();
}

void TavFender::DoSetup() {
    // These three come first, because the coefficients below and the Update methods are computed
    // from them.
    fs4 = 4.0f * sampleRate;
    period = 1.0f / fs4;
    omega = kTwoPiApprox * period;
    // The last argument matches Run, which advances the ramps four times per host frame.
    ramp.Configure(sampleRate, blockSize, 0.02f, 4);
    auto c = [this](float note) { return OnePoleCoefficient(omega, NoteHz(note)); };
    toneInput = Float4(c(37.0f), c(14.0f), c(117.0f), c(91.0f));
    // Lanes 1 to 3 belong to the bass, vibrato and volume updates, so they are carried over here
    // and recomputed for the new rate further down.
    toneSecond = Float4(c(124.0f), toneSecond[1], toneSecond[2], toneSecond[3]);
    coupling = Float4(c(-20.0f), c(14.0f), c(35.0f), c(37.0f));
    stageLowPass = Float4(c(133.0f), c(136.0f), c(126.0f), c(128.0f));
    // A coefficient of 1 makes the splitter lanes take their newest value outright, without
    // smoothing.
    cathode = Float4(c(-9.0f), c(-9.0f), 1.0f, 1.0f);
    splitterCoupling = c(14.0f);
    vibratoUp = c(4.0f);
    vibratoDown = c(22.0f);
    // A fixed share per sub-sample: the same corner relative to the rate at every rate.
    feedbackLowPass = std::min(1.0f, NoteHz(95.0f) * 0.00028494332f);

    reverb.Prepare(sampleRate, blockSize);
    // These three have no knob in this class; they repeat the values from DoInit.
    reverb.setParamHighDamping(0.5f);
    reverb.setParamLowDamping(0.5f);
    reverb.setParamBass(0.5f);

    powerSection.SetRate(fs4);
    UpdateLadder();
    UpdateVibratoSwitch();
    // Undoes the setter's own mapping, (-3 + 13) / 20 = 0.5, so the note stays the same while the
    // increment is recomputed for the new period.
    setParamVibSpeed((vibratoNote + 13.0f) / 20.0f);
    UpdateVolume();
    UpdateBass();
    ApplySettings(cabinet.type, cabinet.Record()); // the bank's roots are mapped at the rate
}

void TavFender::DoReset() {
    reverb.Reset();
    const float s = powerSection.StartScale();
    // Clears the filter memories first; the supply values written afterwards would otherwise be
    // lost.
    state = State{};
    state.supply.voltage = 439.384583f * s;
    state.supply.phase = 0.508871794f;
    state.lane = Float4(386.877319f, 386.877319f, 422.918518f, 422.918518f) * Float4(s);
    // The reciprocals are stored beside the voltages because the first sub-sample reads them
    // before the supply is stepped.
    state.laneInverse = Reciprocal(state.lane);
    state.powerInverse = 1.0f / state.supply.voltage;
    state.n[0] = 0.415388077f * s;
    state.n[1] = 1.0f * s;
    state.n[2] = 422.918518f * s;
    state.n[3] = 386.877319f * s;
    state.vc = 435.961639f * s;
    state.vibratoTarget = 1.0f;
    bank.ResetState();
    resampler.Reset();
    sendDecimator.Reset();
    returnUpsampler.Reset();
}

void TavFender::DoSwitchOn(bool smooth) {
    // The reverb is switched without a fade of its own; the mix ramp does the smoothing.
    if (reverbActive) reverb.SwitchOn(false);
    SwitchMix(ramp, kMix, true, smooth);
}

void TavFender::DoSwitchOff(bool smooth) {
    SwitchMix(ramp, kMix, false, smooth);
    // In a smooth switch-off the reverb keeps running under the fade, and ProcessControl stops it
    // once the ramp has finished.
    if (!smooth) reverb.SwitchOff(false);
}

void TavFender::setParamVolume(float x) {
    volume = x;
    UpdateVolume();
}

void TavFender::UpdateVolume() {
    const float x = volume;
    // Subtracting the -20 dB floor of 0.1 and rescaling makes the knob reach silence: 0 at x = 0
    // and (1 - 0.1) x 1.1111 = 1 at x = 1.
    Request(kVolumeGain, (DbGain(20.0f * x - 20.0f) - 0.1f) * 1.1111112f);
    // The volume's low-pass corner as a note, fitted over the knob: 167.7 at 0, about 118.8 at 0.5
    // and 132.7 at 1.
    const float note = (((497.9f * x - 946.9f) * x + 674.5f) * x - 260.54f) * x + 167.7f;
    toneSecond.Set(3, OnePoleCoefficient(omega, NoteHz(note)));
    // The bright boost shrinks as the volume rises: 17.67 at x = 0, about 4.96 at 0.5 and 0 at 1,
    // where the switch no longer changes anything.
    brightVolume = (((106.84f * x - 280.18f) * x + 248.81f) * x - 93.14f) * x + 17.67f;
    Request(kBrightGain, brightFactor * brightVolume);
}

void TavFender::setParamBright(bool on) {
    brightFactor = on ? 0.5f : 0.0f;
    // The factor and the volume's share are kept apart, so that either control can change without
    // knowing the other's position.
    Request(kBrightGain, brightFactor * brightVolume);
}

void TavFender::setParamBass(float x) {
    bass = x;
    UpdateBass();
}

void TavFender::UpdateBass() {
    // Runs from about 0 at bass 0 to (1 - 0.0794) x 1.0863 = 1 at full.
    const float cb = (DbGain(22.0f * bass - 22.0f) - 0.0794f) * 1.0863f;
    Request(kBassGain, 0.5623f * cb);
    // The corner rises as the bass is turned down; the added 0.0001 keeps the division finite at
    // bass 0.
    toneSecond.Set(1, OnePoleCoefficient(omega, NoteHz(38.0f) / (cb + 0.0001f)));
}

void TavFender::setParamMid(float x) {
    // Taking off the -35 dB value makes the gain exactly 0 at x = 0; at x = 1 it is about 0.097.
    Request(kMidGain, (DbGain(35.0f * x - 35.0f) - DbGain(-35.0f)) * 0.0989f);
}

void TavFender::setParamTreble(float x) {
    // Unlike bass and middle, this does not close fully: about 0.013 is left at x = 0, against
    // 0.54 at x = 1.
    Request(kTrebleGain, (DbGain(12.0f * x - 12.0f) - 0.233f) * 0.7009f);
}

void TavFender::setParamVariac(float x) {
    // Read before SetVariac replaces it, as the ratio below needs the old voltage.
    const float before = powerSection.Variac();
    powerSection.SetVariac(x);
    // Switched off, the supply jumps to its rest at the new voltage, as the settings jump to their targets.
    if (IsOff()) {
        const float ratio = powerSection.Variac() / before;
        state.supply.voltage *= ratio;
        // n[1] is left out: it is the vibrato's level, not a voltage.
        state.n[0] *= ratio, state.n[2] *= ratio, state.n[3] *= ratio;
        state.vc *= ratio;
        state.lane *= Float4(ratio);
        state.laneInverse = Reciprocal(state.lane);
        state.powerInverse = 1.0f / std::max(state.supply.voltage, kSupplyFloor);
    }
}

void TavFender::setParamBias(float x) {
    powerSection.SetBias(x);
}

void TavFender::setParamSag(float x) {
    powerSection.SetSag(x);
}

void TavFender::setParamResponse(float x) {
    powerSection.SetResponse(x);
    UpdateLadder();
}

void TavFender::UpdateLadder() {
    const float r = powerSection.Response();
    // Index 1 is skipped, because the vibrato node in that place moves at its own falling and
    // rising rates.
    ladderRate[0] = OnePoleCoefficient(omega, NoteHz(r - 1.0f));
    ladderRate[2] = OnePoleCoefficient(omega, NoteHz(r - 2.0f));
    ladderRate[3] = OnePoleCoefficient(omega, NoteHz(r - 29.0f));
}

void TavFender::setParamHz(bool sixty) {
    powerSection.SetHz(sixty);
}

void TavFender::setParamReverbOn(bool on) {
    reverbOn = on;
    UpdateReverbActivity(false);
}

void TavFender::setParamReverbLevel(float x) {
    reverbLevel = x;
    // The square root lifts low settings, 0.25 giving 0.5; the clamp keeps a negative level from
    // producing a NaN.
    reverb.setParamReverb(std::sqrt(std::max(x, 0.0f)));
    UpdateReverbActivity(true);
}

void TavFender::UpdateReverbActivity(bool fromLevel) {
    const bool active = reverbOn && reverbLevel > 0.0f;
    // Leaving when nothing changes matters: going on would reset the reverb and cut its tail at
    // each knob movement.
    if (active == reverbActive) return;
    reverbActive = active;
    if (active) {
        // The reverb, both converters and the held return are cleared together, so that no remnant
        // of an earlier use sounds on restart.
        reverb.Reset();
        sendDecimator.Reset();
        returnUpsampler.Reset();
        state.reverbReturn = Float4(0.0f);
        // With the amplifier off, turning on the reverb switch only marks it active and DoSwitchOn
        // starts it; a level change starts it at once.
        if (!IsOff() || fromLevel) reverb.SwitchOn(false);
    } else {
        reverb.SwitchOff(false);
    }
}

void TavFender::setParamReverbTime(float x) {
    reverb.setParamReverbTime(x);
}

void TavFender::setParamReverbSize(float x) {
    reverb.setParamSpringLength(x);
}

void TavFender::setParamVibratoOn(bool on) {
    vibratoOn = on;
    UpdateVibratoSwitch();
}

void TavFender::UpdateVibratoSwitch() {
    // The high-pass ahead of the splitter moves with the switch itself, so vibrato at zero
    // intensity still thins the lows.
    toneSecond.Set(2, OnePoleCoefficient(omega, NoteHz(vibratoOn ? 55.0f : -20.0f)));
    UpdateVibratoActivity();
}

void TavFender::setParamVibIntens(float x) {
    intensity = kIntensityFactor * x;
    UpdateVibratoActivity();
}

void TavFender::UpdateVibratoActivity() {
    const bool active = vibratoOn && intensity > 0.0f;
    // Restarts the cycle at full level only on the change from idle to running; moving the
    // intensity later keeps the phase.
    if (active && !vibratoActive) {
        state.vibratoPhase = 0.0f;
        state.vibratoTarget = 1.0f;
        state.n[1] = 1.0f;
    }
    vibratoActive = active;
}

void TavFender::setParamVibSpeed(float x) {
    vibratoNote = 20.0f * x - 13.0f;
    vibratoIncrement = period * NoteHz(vibratoNote);
}

void TavFender::ApplySettings(int type, const CabinetResponseRecord* record) {
    // Stored so that DoSetup can apply the same cabinet again at another rate.
    cabinet.Store(type, record);
    const CabinetResponseRecord* r = cabinet.Record();
    // Only the first-order section carries the cabinet; its output multiplier scales the output.
    bank.Apply(cabinet.type, r, fs4, 1.0f, {0.0f, 0.0f, 1.0f}, false);
    // Kept outside the bank, which is given a level of 1, so that the cabinet's multiplier does
    // not alter the negative feedback taken from the bank.
    outputScale = kOutputLevel * (r != nullptr ? r->outputMultiplier : 1.0f);
}

void TavFender::ProcessControl() {
    if (reverbActive) reverb.ProcessControl();
    ramp.Tick();
    // Both conditions are needed: a finished ramp is also the normal state while the amplifier is
    // on.
    if (ramp.Finished() && GetOnOff() == OnOff::FadingOut) {
        reverb.SwitchOff(false);
        SetOnOff(OnOff::Off);
    }
}

void TavFender::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::Process(*this, in, out, frames);
}

void TavFender::Run(const float* const* in, float* const* out, int frames) {
    State s = state;
    OutputBank b = bank;
    ParamRampGroup2 r = ramp;
    const ValveLanes st = stages.Lanes(), pw = power.Lanes();
    const Float4 e = toneInput, l = toneSecond, h = coupling, p = stageLowPass, f = cathode;
    const Float4 dc(splitterCoupling);
    const float fbc = feedbackLowPass, scale = outputScale;
    const float r0 = ladderRate[0], r2 = ladderRate[2], r3 = ladderRate[3], up = vibratoUp, down = vibratoDown;
    const float nominal = powerSection.Variac(), kCharge = powerSection.KCharge(), kLoad = powerSection.KLoad(),
                ripple = powerSection.RippleIncrement(), gridBias = powerSection.GridBias();
    const float powerScale = pw.inputScale.First();
    const Float4 powerStart = pw.operatingFraction - pw.lower;
    // Latched for the block, together with the coefficients around it.
    const bool withReverb = reverbActive, withVibrato = vibratoActive;
    const float vibratoDepth = intensity, vibratoStep = vibratoIncrement;
    // Resumes the rate that fits the phase in which the last block ended.
    float ladder1 = s.vibratoTarget < 1.0f ? down : up;

    // The resampler is held in a local copy (the output stores could otherwise alias it), and between glides the
    // loop runs on a held copy of the ramps, whose steps are all 0.
    Oversampler4x rs = resampler;
    WithRamp(r, [&](auto& rr) {
        for (int n = 0; n < frames; ++n) {
            const float x = 0.5f * (in[0][n] + in[1][n]);
            alignas(16) float ui[4], y[4], send[4], back[4];
            rs.Upsample(x).Store(ui);
            s.reverbReturn.Store(back);
            for (int k = 0; k < 4; ++k) {
                rr.Advance();
                const Float4 g0 = rr.current[0], g1 = rr.current[1];
                const float p0 = s.p.Get<0>(), p1 = s.p.Get<1>();

                // Feedback, tone-stack input, bright and treble filters; feedback, bass, vibrato-corner and volume.
                // Lane 0 of both carries the fed-back output and is stepped apart, so that the other lanes, which the
                // stack and the triodes read, do not wait for the feedback.
                const float e0 = s.e.Get<0>(), l0 = s.l.Get<0>();
                // The inputs are states left by the previous sub-sample, so each stage of the tone
                // path adds one sub-sample of delay. The differences are the high-passed signals,
                // taken before the states move.
                const Float4 d = Float4(p0, p0, s.z.Get<2>(), p0) - s.e; // lane 0 unused
                const Float4 gl = Float4(d.Get<0>(), d.Get<1>(), p1, s.z.Get<3>()) - s.l;
                const float feedbackIn = s.fb - e0;
                s.e += e * d;
                s.e.Set(0, e0 + e.Get<0>() * feedbackIn);
                s.l += l * gl;
                s.l.Set(0, l0 + l.Get<0>() * (feedbackIn - l0));
                const float toneStack =
                    g0.Get<1>() * d.Get<1>() + g0.Get<3>() * d.Get<3>() + g1.Get<1>() * s.l.Get<1>();
                const float bright = s.z.Get<2>() + g0.Get<2>() * d.Get<2>();
                float z0 = gl.Get<2>();

                // The reverb tank's send and return.
                if (withReverb) {
                    // The send is taken before the return is added, so the reverb does not feed
                    // itself.
                    send[k] = z0;
                    z0 += back[k];
                }
                // The vibrato: the level dips during the last fifth of each period.
                if (withVibrato) {
                    s.vibratoPhase += vibratoStep;
                    if (s.vibratoPhase > 1.0f) s.vibratoPhase -= 1.0f;
                    const bool dip = s.vibratoPhase - kVibratoDuty > 0.0f;
                    s.vibratoTarget = dip ? 1.0f - vibratoDepth : 1.0f;
                    ladder1 = dip ? down : up;
                    // Applied after the reverb's return, so the vibrato pulses the reverb too.
                    z0 *= s.n[1];
                }
                s.z = Float4(z0, z0, toneStack, bright);

                // Both triodes and both splitter halves, the splitter fed with the negative feedback. The splitter's
                // table position is fb x `perFeedback` + the part known before the feedback, so that the loop from
                // the fed-back output through the splitter and the power valves back to it waits for one
                // multiply-add before each of its lookups.
                const float feedbackGain = g1.Get<0>(), feedbackShare = l.Get<0>();
                const float splitIn = z0 - feedbackGain * s.l.Get<0>();
                // The low-pass step written out without its s.fb term, which `perFeedback` brings
                // back: together they equal `splitIn`.
                const float splitHeld = z0 - feedbackGain * (l0 - feedbackShare * (e0 + l0));
                const float volumeIn = g1.Get<3>() * s.l.Get<3>();
                // Inputs are taken relative to each stage's own supply, and the table's output is
                // multiplied by that supply again below, so sag changes both drive and level.
                const Float4 factor = s.laneInverse * st.inputScale;
                const Float4 held = Float4(ui[k], volumeIn, splitHeld, splitHeld) - s.h;
                const Float4 start = held * factor + st.operatingFraction + s.f - st.lower;
                const Float4 perFeedback =
                    LowHalves(Float4(0.0f), Float4(-feedbackGain * feedbackShare) * factor.Shuffle<2, 3, 2, 3>());
                const Float4 yv = st.LookupFromStart(Float4(s.fb) * perFeedback + start);
                // Stepped after the lookup position was formed from the old states; here the
                // splitter lanes take the complete input with its feedback.
                s.h += h * (Float4(ui[k], volumeIn, splitIn, splitIn) - s.h);
                const Float4 pOld = s.p;
                s.p += p * (yv * s.lane - s.p);
                s.f += f * (st.feedbackScale * yv - s.f);

                // Splitter coupling into the power valves, which also see the filter capacitor. Their table position,
                // (cap + drive x (P - D)) x scale / V + bias / V, is formed as one multiply-add on the splitter's
                // output, its low-pass P = P - c P + c x node x Y folded in.
                const Float4 coupled = s.d;
                // `coupled` keeps the value from before this step, which the grid position below
                // needs.
                s.d += dc * (s.p.Shuffle<2, 3, 2, 3>() - s.d);
                const float cap = kFilterCapDrive * s.vc;
                const Float4 drive(kSplitterDrive * powerScale * s.powerInverse);
                const Float4 powerRest = ((pOld - p * pOld).Shuffle<2, 3, 2, 3>() - coupled) * drive +
                                         (Float4((cap * powerScale + gridBias) * s.powerInverse) + powerStart);
                const Float4 splitterGain = (p * s.lane).Shuffle<2, 3, 2, 3>() * drive;
                const Float4 v = pw.LookupPairFromStart(yv.Shuffle<2, 3, 2, 3>() * splitterGain + powerRest);
                const Float4 i = v * Float4(s.supply.voltage);
                const float i0 = i.Get<0>(), i1 = i.Get<1>();

                // The low-passed output fed back, formed from the valves' difference with the bank's held states.
                const float fb = s.fb;
                // Has to come before b.Process, which moves the bank's states on. It works out as
                // fb + c x (b0Sum x (i0 - i1) + sum of s1 - fb), an ordinary low-pass step on the
                // bank's unscaled output.
                const float feedbackRest = fb - fbc * fb + fbc * HorizontalSum(b.s1);
                s.fb = (v.Get<0>() - v.Get<1>()) * (fbc * b.b0Sum * s.supply.voltage) + feedbackRest;
                y[k] = scale * b.Process(i0 - i1);

                // Supply: reservoir, the vibrato node and the ladder.
                s.supply.Step(ripple, nominal, kCharge, kLoad, i0 + i1);
                // Holds the value from before this step, so that n[3] follows the previous
                // sub-sample's node.
                const float n2 = s.n[2];
                // n[0] acts as a current driven by the voltage difference and vc as the capacitor
                // it charges. The capacitor's step further down uses the current just updated, so
                // the order of the two matters.
                s.n[0] += r0 * (s.supply.voltage - 0.84f * s.n[0] - s.vc);
                s.n[1] += ladder1 * (0.97f * s.vibratoTarget - s.n[1]);
                s.n[2] += r2 * (0.916f * s.vc - s.n[2]);
                s.n[3] += r3 * (n2 - s.n[3]);
                s.vc += r0 * s.n[0];
                // The triodes hang on the last node and the splitter on the one before; the floor
                // keeps the reciprocals finite when the supply collapses.
                s.lane = Max(Float4(s.n[3], s.n[3], s.n[2], s.n[2]), Float4(kSupplyFloor));
                s.laneInverse = Reciprocal(s.lane);
                s.powerInverse = 1.0f / std::max(s.supply.voltage, kSupplyFloor);
            }
            const float a = rs.Decimate(Float4::Load(y));
            if (withReverb) {
                // The reverb runs once per host frame on a bounded send. Its output is spread over
                // four sub-samples and heard in the next frame.
                const float sent =
                    std::clamp(sendDecimator.Decimate(Float4::Load(send)), -kReverbSendLimit, kReverbSendLimit);
                s.reverbReturn = returnUpsampler.Upsample(reverb.ProcessWetFrame(sent));
            }
            // Blends the dry mono input with the amplifier by the mix lane, which the on/off fades
            // move.
            const float o = SwitchCrossfade(x, a, rr.current[0].First());
            out[0][n] = o;
            out[1][n] = o;
        }
    });
    resampler = rs;

    state = s;
    bank = b;
    // Only the current values go back; targets and steps stay with the member ramp, which
    // ProcessControl ticks.
    for (int v = 0; v < 2; ++v)
        ramp.current[v] = r.current[v];
}

} // namespace MV::DSP
