/*
 * Runs a mono amp simulation: a pre-filter shaped by the amp knob, two clip stages at eight times
 * the rate, a clean gain with treble and bass shelves, and an optional cabinet with a microphone
 * blend. Setters send most gains through the ramp but write filter coefficients and clip limits
 * directly. Several of them end in ApplyMix, because one gain lane can depend on more than one
 * knob. Process carries the drive output and the shelf output over to the next frame, so the drive
 * stage and the cabinet each add delay.
 */
#include "dsp/pedals/SansAmp.h"

#include "dsp/base/GainTable.h"

#include <algorithm>

namespace MV::DSP {
namespace {

constexpr float kUnbounded = 3.0e38f;
// The cabinet resonance is the only resonant first section.
const Float4 kCabinetLowFeedback(0.0f, 0.0f, 0.0f, 1.0f);

} // namespace

bool SansAmp::DoInit() {
    ramp.Reset();
    omega0 = omega8 = 1.0f;
    // Lane 0 limits the first clip stage, unevenly; lane 1 limits the second and is filled in by
    // setParamCleanOn.
    clipLow = Float4(-2.25f, 0.0f, -kUnbounded, -kUnbounded);
    clipHigh = Float4(2.7f, 0.0f, kUnbounded, kUnbounded);
    firstCoefficients = pCoefficients = qCoefficients = stageHighPass = stageLowPass = Float4(0.0f);
    firstDamping = Float4(1.0f);
    bass = treble = amp = volumeGain = driveGain = trebleGainMinusOne = alpha = beta = 0.0f;
    micPos = hot = cleanFactor = lampScale = 0.0f;
    cleanOn = false;
    cabOn = true;
    return true;
}

void SansAmp::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    omega8 = kTwoPiApprox / (static_cast<float>(kOversampling) * sampleRate);
    firstCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(61.0f)));
    qCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(0.0f)));
    // Lanes 2 and 3 of stageHighPass drive low-passes in the loop of Process, unlike lanes 0 and
    // 1.
    stageHighPass.Set(2, OnePoleCoefficient(omega8, NoteHz(97.0f)));
    stageLowPass.Set(3, OnePoleCoefficient(omega8, NoteHz(130.0f)));
    firstCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(110.0f)));
    firstDamping.Set(3, 0.61f);
    pCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(102.0f)));
    qCoefficients.Set(2, OnePoleCoefficient(omega0, NoteHz(42.0f)));
    // The corners depend on the rates just set, so the stored knobs are applied again. Treble goes
    // before the clean switch, which reads trebleGainMinusOne. Volume and drive involve no rate
    // and need only ApplyMix.
    setParamBass(bass);
    setParamTreble(treble);
    setParamAmp(amp);
    setParamCleanOn(cleanOn);
    setParamCabOn(cabOn);
    ApplyMicrophone();
    ApplyMix();
}

void SansAmp::DoReset() {
    oversampler.Reset();
    first.Reset();
    p.Reset();
    q.Reset();
    stageU.Reset();
    stageV = stageInput = Float4(0.0f);
    driveOut = previousY = cabInput = 0.0f;
}

void SansAmp::DoSwitchOn(bool smooth) {
    ramp.Request(kMix, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void SansAmp::DoSwitchOff(bool smooth) {
    ramp.Request(kMix, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void SansAmp::setParamVolume(float x) {
    // DbGain(-12) is taken off so that volume 0 is silent.
    volumeGain = (DbGain(12.0f * x - 12.0f) - 0.25118864f) * 0.17765935f;
    ApplyMix();
}

void SansAmp::setParamDrive(float x) {
    // The offset keeps some signal at drive 0: the gain runs from 0.0153 to 0.5.
    driveGain = (x + 0.0316f) * 0.484684f;
    ApplyMix();
}

void SansAmp::setParamAmp(float x) {
    amp = x;
    // alpha fades out over the lower half and beta fades in over the upper: 0.25 gives 0.5 and 0,
    // 0.75 gives 0 and 0.5. Values outside 0 to 1 act like the nearer end.
    if (x < 0.0f) {
        alpha = 1.0f;
        beta = 0.0f;
    } else if (x <= 0.5f) {
        alpha = 1.0f - 2.0f * x;
        beta = 0.0f;
    } else {
        alpha = 0.0f;
        beta = std::min(1.0f, 2.0f * x - 1.0f);
    }
    firstCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(79.0f - (6.0f * alpha + 28.0f * beta))));
    pCoefficients.Set(0, OnePoleCoefficient(omega0, NoteHz(34.0f * alpha + 77.0f)));
    stageHighPass.Set(0, OnePoleCoefficient(omega8, NoteHz(73.0f - 11.0f * beta)));
    stageLowPass.Set(0, OnePoleCoefficient(omega8, NoteHz(73.0f - 9.0f * beta)));
    ApplyMix();
}

void SansAmp::ApplyMix() {
    // At alpha 1 the drive gets the twice high-passed signal at g and a low-passed part at 0.3162
    // g. At alpha 0 the low-passed part is gone, and the once and twice high-passed signals enter
    // at g and 4.4 g. beta takes off up to 5 dB.
    const float g = driveGain * DbGain(28.5f - 5.0f * beta);
    Request(kPreHighPass, (1.0f - alpha) * g);
    Request(kSecondHighPass, ((1.0f - alpha) * 4.4f + alpha) * g);
    Request(kPreLowPass, alpha * 0.3162f * g);
    Request(kClean, cleanFactor * volumeGain);
    Request(kTrebleShelf, trebleGainMinusOne * cleanFactor * volumeGain);
}

void SansAmp::setParamBass(float x) {
    bass = x;
    const float d = DbGain(27.0f * x - 16.0f);
    // The low band is added to the full signal, so the lane holds the gain minus 1: bass 0 is -16
    // dB, 0.158 - 1, which leaves 0.158 of the lows.
    Request(kBassShelf, d - 1.0f);
    // The shelf's corner moves by 2 / (d + 1); a boost may take it to 1.5.
    qCoefficients.Set(1, std::min(d < 1.0f ? 1.0f : 1.5f, omega0 * NoteHz(66.0f) * 2.0f / (d + 1.0f)));
}

void SansAmp::setParamTreble(float x) {
    treble = x;
    const float d = DbGain(38.0f * x - 16.0f);
    trebleGainMinusOne = d - 1.0f;
    // The corner rises with the gain, by (d + 1) / 2, and the coefficient is capped at 2d or 1.5,
    // whichever is less.
    pCoefficients.Set(1, std::min(std::min(2.0f * d, 1.5f), (d + 1.0f) * 0.5f * omega0 * NoteHz(85.0f)));
    Request(kTrebleShelf, trebleGainMinusOne * ramp.Current(kClean));
}

void SansAmp::setParamCleanOn(bool on) {
    cleanOn = on;
    const float f = on ? 29.85f : 167.88f;
    cleanFactor = on ? 53.0733f : 167.88f;
    const float e = on ? -4.0f : 29.0f, d = on ? 0.0f : 38.0f, c = on ? 94.0f : 92.0f;
    // The clean gain changes at once: the switch is a hard one in the circuit too.
    for (const auto& [lane, value] : {std::pair{kClean, cleanFactor * volumeGain},
                                      std::pair{kTrebleShelf, trebleGainMinusOne * cleanFactor * volumeGain}}) {
        // Target, current value and step are all written, or a glide already running would carry
        // the lane away from the new value.
        ramp.SetTarget(lane, value);
        ramp.SetCurrent(lane, value);
        ramp.step[lane >> 2].Set(lane & 3, 0.0f);
    }
    // The limits lie ahead of the clean gain, hence the division: with clean off, 2.65 / 167.88
    // times the factor 167.88 is 2.65 again.
    clipHigh.Set(1, 2.65f / f);
    clipLow.Set(1, -2.15f / f);
    lampScale = 3.3f * f;
    stageHighPass.Set(1, OnePoleCoefficient(omega8, NoteHz(e)));
    stageLowPass.Set(1, OnePoleCoefficient(omega8, NoteHz(d)));
    stageLowPass.Set(2, OnePoleCoefficient(omega8, NoteHz(c)));
    ApplyMix();
}

void SansAmp::setParamCabOn(bool on) {
    // Process does not update z while the cabinet is off, so old signal would leak in on the way
    // back. Lanes 2 and 3 of p and q are the cabinet's filters. A repeated call with on clears
    // nothing and leaves the sound unbroken.
    if (on && !cabOn) {
        // The cabinet starts from silence: its input, its resonance and its one-poles.
        cabInput = 0.0f;
        first.band.Set(3, 0.0f);
        first.low.Set(3, 0.0f);
        for (int lane : {2, 3}) {
            p.state.Set(lane, 0.0f);
            q.state.Set(lane, 0.0f);
        }
    }
    cabOn = on;
    firstCoefficients.Set(1, OnePoleCoefficient(omega0, NoteHz(on ? 47.0f : 24.0f)));
    stageHighPass.Set(3, OnePoleCoefficient(omega8, NoteHz(on ? 102.0f : 130.0f)));
    ApplyMix();
}

void SansAmp::setParamMicPos(float x) {
    micPos = std::clamp(x, 0.0f, 1.0f);
    ApplyMicrophone();
}

void SansAmp::setParamHot(float x) {
    hot = std::clamp(x, 0.0f, 1.0f);
    ApplyMicrophone();
}

void SansAmp::ApplyMicrophone() {
    const float m = micPos, h = hot;
    float c, d, gm, fm, e;
    // Both branches agree at 0.5: c - d - 6 is 2h - 18 either way, and gm, fm and e match too, so
    // the sound does not jump there.
    if (m < 0.5f) {
        c = 2.0f * h;
        d = 2.0f * m + 11.0f;
        gm = 7.2f * h - (1.6f * m + 12.0f);
        fm = -8.0f - 2.1f * h;
        e = 10.0f * m + 83.0f;
    } else {
        const float k = 2.0f * m - 1.0f;
        c = 2.0f * h + 5.0f * k - 12.0f;
        d = 1.5f * h * k;
        gm = 7.2f * h - (5.2f * k + 12.8f) - 0.2f * h * k;
        fm = 2.9f * h * k - (2.1f * h + 5.0f * k + 8.0f);
        e = 88.0f;
    }
    const float X = c - d - 6.0f;
    // A one-pole slope falls 6 dB per octave, or 1 dB per 2 notes, so these corners make the low
    // and high bands' slopes meet at note e, at X dB. With m 0.5 and h 0, X is -18 and the corners
    // are notes 68 and 98.4, either side of 88.
    qCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(2.0f * (X - fm) + e)));
    pCoefficients.Set(3, OnePoleCoefficient(omega0, NoteHz(2.0f * (gm - X) + e)));
    Request(kCabLow, 0.955f * DbGain(fm));
    Request(kCabHigh, 0.955f * DbGain(gm));
}

float SansAmp::displayDriveLamp() const {
    if (IsOff()) return 0.0f;
    // The envelope follows the squared signal between the clip stages. With clean off the scale is
    // 554, so the lamp starts at 0.00045 and is full at 0.00226.
    return std::clamp(q.state.Get<0>() * lampScale - 0.25f, 0.0f, 1.0f);
}

int SansAmp::Process(const float* const* in, float* const* out, int frames) {
    Float4 lanesA = ramp.current[0], lanesB = ramp.current[1], lanesC = ramp.current[2];
    const Float4 stepsA = ramp.step[0], stepsB = ramp.step[1], stepsC = ramp.step[2];
    CatmullRomOversampler<kOversampling> os = oversampler;
    StateVariable4 sections = first;
    OnePole4 pState = p, qState = q;
    const OnePole4 u = stageU;
    const Float4 v = stageV, next = stageInput;
    const Float4 fCoefficients = firstCoefficients, fDamping = firstDamping, pC = pCoefficients, qC = qCoefficients;
    const Float4 low = clipLow, high = clipHigh, c8 = stageHighPass, g8 = stageLowPass;
    const bool cabinet = cabOn;
    float d = driveOut, yPrevious = previousY, z = cabInput;
    // The drive stage runs lane by lane: its four sections depend on each other only a sub-sample apart.
    float su0 = u.state.Get<0>(), su1 = u.state.Get<1>(), su2 = u.state.Get<2>(), su3 = u.state.Get<3>();
    float sv0 = v.Get<0>(), sv1 = v.Get<1>(), sv2 = v.Get<2>(), sv3 = v.Get<3>();
    float m = next.Get<1>(), w1p = next.Get<2>(), w2p = next.Get<3>();
    const float c0 = c8.Get<0>(), c1 = c8.Get<1>(), c2 = c8.Get<2>(), c3 = c8.Get<3>();
    const float g0 = g8.Get<0>(), g1 = g8.Get<1>(), g2 = g8.Get<2>(), g3 = g8.Get<3>();
    const float low1 = low.Get<0>(), high1 = high.Get<0>(), low2 = low.Get<1>(), high2 = high.Get<1>();

    for (int n = 0; n < frames; ++n) {
        lanesA += stepsA;
        lanesB += stepsB;
        lanesC += stepsC;
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const float u2 = 2.0f * x;

        // The amp pre-filter's high-pass, the cab-switch coupling of the drive stage, the 277.18 Hz low-pass, and
        // the cabinet resonance.
        const Float4 r = sections.Step(Float4(u2, d, u2, z), fCoefficients, fDamping, kCabinetLowFeedback);
        const float r0 = r.Get<0>(), r1 = r.Get<1>();
        const float l3 = sections.low.Get<3>();

        // Amp corner 2, the treble shelf's high-pass, the cabinet feed's 2959.96 Hz low-pass, mic corner 2.
        const Float4 h = pState.HighPass(Float4(r0, r1, yPrevious, l3), pC);
        const float v1 = h.Get<1>() * lanesB.Get<kTrebleShelf - 4>() + r1 * lanesA.Get<kClean>();

        // The lamp envelope, the bass shelf's low-pass, 92.50 Hz, mic corner 1.
        const Float4 lq = qState.LowPass(Float4(m * m, v1, pState.state.Get<2>(), l3), qC);

        const float drive = sections.band.Get<2>() * lanesB.Get<kPreLowPass - 4>() +
                            h.Get<0>() * lanesB.Get<kSecondHighPass - 4>() + r0 * lanesA.Get<kPreHighPass>();

        float y = v1 + lq.Get<1>() * lanesA.Get<kBassShelf>();
        // Kept aside so that the cabinet is fed the shelf output and not its own. yPrevious
        // changes only after z has used the previous frame's value.
        const float yStored = y;
        if (cabinet) {
            y = lq.Get<3>() * lanesA.Get<kCabLow>() + h.Get<3>() * lanesB.Get<kCabHigh - 4>();
            z = yPrevious + kCabFeedHigh * pState.state.Get<2>() + kCabFeedLow * lq.Get<2>();
        }
        yPrevious = yStored;

        // The drive stage at eight times the rate: two clip stages, each with its overshoot low-passed back into
        // its input, an inter-stage filter and an output filter.
        const auto sub = os.Interpolate(drive);
        alignas(16) float subSamples[kOversampling]; // by age, 0 the latest
        sub[0].Store(subSamples);
        sub[1].Store(subSamples + 4);
        float outputs[kOversampling];
        for (int k = 0; k < kOversampling; ++k) {
            // Couplings (high-passes) of the stage inputs, the inter-stage filter and the output filter.
            const float e0 = subSamples[kOversampling - 1 - k] - su0;
            su0 += c0 * e0;
            const float e1 = m - su1;
            su1 += c1 * e1;
            su2 += c2 * (w1p - su2);
            su3 += c3 * (w2p - su3);
            // The clip stages, each fed back its low-passed overshoot.
            const float a1 = e0 + sv0, w1 = std::clamp(a1, low1, high1);
            const float a2 = e1 + sv1, w2 = std::clamp(a2, low2, high2);
            sv0 += g0 * ((a1 - w1) - sv0);
            sv1 += g1 * ((a2 - w2) - sv1);
            sv2 += g2 * (su2 - sv2);
            sv3 += g3 * (su3 - sv3);
            // Read in the next sub-sample, so the second stage and the filters after each clip
            // work on values one step old.
            m = sv2;
            w1p = w1;
            w2p = w2;
            outputs[k] = sv3;
        }
        // Latest first, the reverse of the loop's order. The shelves have already run, so d is
        // heard from the next frame on.
        d = os.Decimate({Float4(outputs[7], outputs[6], outputs[5], outputs[4]),
                         Float4(outputs[3], outputs[2], outputs[1], outputs[0])});

        const float result = x + (y - x) * lanesC.Get<kMix - 8>();
        out[0][n] = result;
        out[1][n] = result;
    }

    ramp.current[0] = lanesA;
    ramp.current[1] = lanesB;
    ramp.current[2] = lanesC;
    oversampler = os;
    first = sections;
    p = pState;
    q = qState;
    stageU.state = Float4(su0, su1, su2, su3);
    stageV = Float4(sv0, sv1, sv2, sv3);
    stageInput = Float4(0.0f, m, w1p, w2p);
    driveOut = d;
    previousY = yPrevious;
    cabInput = z;
    return frames;
}

} // namespace MV::DSP
