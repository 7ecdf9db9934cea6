/*
 * Sweeps a chain of second-order filter sections with an LFO, feeds the output back through a tone
 * filter and mixes the result with the input, in stereo. Range, rotation and mix changes glide on
 * ramps. A new feedback amount or section count would click, so its setter only records it and
 * fades the wet signal to zero; ProcessControl then redesigns the filters, clears them and fades
 * back in. Process must therefore alternate with ProcessControl, and it carries the LFO phase,
 * sweep exponent and last output from block to block.
 */
#include "dsp/modulation/TavPhaserBT.h"

#include "dsp/base/Double2.h"
#include "dsp/modulation/ModulationCommon.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHumPole = 100.0 * kPi; // rad/s: the pole that replaces the tone filter's low root

// The series of e^z up to the cubic term. Raised to the fourth power by Pow4 it stands in for
// e^(4z), which keeps the argument small.
float P3(float z) {
    return 1.0f + z * (1.0f + z * (0.5f + z * (1.0f / 6.0f)));
}
float P2(float z) {
    return 1.0f + z * (1.0f + z * 0.5f);
}
float Pow4(float x) {
    const float x2 = x * x;
    return x2 * x2;
}
Float4 P3(Float4 z) {
    return Float4(1.0f) + z * (Float4(1.0f) + z * (Float4(0.5f) + z * Float4(1.0f / 6.0f)));
}
Float4 P2(Float4 z) {
    return Float4(1.0f) + z * (Float4(1.0f) + z * Float4(0.5f));
}
Float4 Pow4(Float4 x) {
    const Float4 x2 = x * x;
    return x2 * x2;
}
// tan X to third order in X^2, plenty below the Nyquist frequency.
Float4 Tan3(Float4 x) {
    // Three terms of the series, X + X^3/3 + 2X^5/15, on the absolute value, so the result is not
    // negative.
    const Float4 a = Abs(x), a2 = a * a;
    return a * (Float4(1.0f) + a2 * (Float4(1.0f / 3.0f) + a2 * Float4(2.0f / 15.0f)));
}

} // namespace

TavPhaserBT::TavPhaserBT() {
    lfo.SetRange(0.01f, 10.0f);
    lfo.SetCurve(SyncHelper::kPitchLinear, 2.0f);
    lfo.SetNoteRange(13, 37);
}

bool TavPhaserBT::DoInit() {
    ramp.Reset();
    inputGain = 1.0f;
    lowBase = 307.0f, highBase = 8500.0f;
    lowFactor = highFactor = 1.0f;
    strength = 0.74f, colour = 0.0f, invertSign = 1.0f;
    feedback = pendingFeedback = 0.0f;
    sections = pendingSections = 2;
    changePending = false;
    dryWet = 0.5f, bend = 0.5f, wet = 0.5f;
    // Current value and target are set together, so the first block does not glide from elsewhere.
    ramp.SetCurrent(kCentre, 440.0f);
    ramp.SetTarget(kCentre, 440.0f);
    ramp.SetCurrent(kWet, wet);
    ramp.SetTarget(kWet, wet);

    // Polynomial stand-ins for 32^z and for the curved triangle of the sweep, exact at their ends.
    const float y = std::log(32.0f) / 4.0f;
    // With y = ln(32)/4, the fourth power of P3(y z) is close to 32^z. The scale and offset then
    // make it exactly 32 at z = 1 and 1/32 at z = -1; between them it is approximate, about 1.05
    // at z = 0.
    e32Scale = y;
    e32 = (32.0f - 1.0f / 32.0f) / (Pow4(P3(y)) - Pow4(P3(-y)));
    e32Offset = 1.0f / 32.0f - e32 * Pow4(P3(-y));
    const float lambda = std::log(0.7f) / 2.0f;
    e07Scale = lambda;
    // The squared P2(lambda t) is close to 0.7^t. Scaled and shifted, it falls from 1 at t = -1 to
    // -1 at t = 1, passing about -0.18 at t = 0, which bends the triangle.
    e07 = -2.0f / (P2(lambda) * P2(lambda) - P2(-lambda) * P2(-lambda));
    e07Offset = 1.0f - e07 * P2(-lambda) * P2(-lambda);
    DoReset();
    return true;
}

Float4 TavPhaserBT::SweepExponential(Float4 z) const {
    return Float4(e32) * Pow4(P3(Float4(e32Scale) * z)) + Float4(e32Offset);
}

void TavPhaserBT::DoSetup() {
    ramp.Configure(sampleRate, blockSize, 0.01f);
    lfo.SetSampleRate(sampleRate, blockSize);
    lfo.SetSync(lfo.IsSync()); // refreshes the phase step for the new rate
    piOverRate = static_cast<float>(kPi) / sampleRate;
    Design();
}

void TavPhaserBT::DoReset() {
    // The gains are rebuilt from the feedback so that both agree. The LFO phase and the previous
    // exponent are not touched, so the sweep goes on where it was.
    feedback = pendingFeedback;
    toneGains = Float4(inputGain, inputGain, -feedback, -feedback);
    tone.Reset();
    for (Section& s : section)
        s.z1[0] = s.z1[1] = s.z2[0] = s.z2[1] = 0.0;
    previousOut[0] = previousOut[1] = 0.0f;
}

void TavPhaserBT::DoSwitchOn(bool smooth) {
    ramp.Request(kWet, wet);
    if (!smooth) ramp.JumpToTarget();
}

// At a wet level of 0 the output formula returns the input, so the mix ramp doubles as the bypass
// fade.
void TavPhaserBT::DoSwitchOff(bool smooth) {
    ramp.Request(kWet, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavPhaserBT::setParamFreq1(float x) {
    // A factor from 1/5 to 5 that is 1 at the control's centre: with colour off, the lower end
    // goes from 61.4 to 1535 Hz.
    lowFactor = std::pow(5.0f, 2.0f * x - 1.0f);
    UpdateRange();
}

void TavPhaserBT::setParamFreq2(float x) {
    highFactor = std::pow(5.0f, 2.0f * x - 1.0f);
    UpdateRange();
}

void TavPhaserBT::setParamColor(bool on) {
    colour = on ? 1.0f : 0.0f;
    lowBase = on ? 93.0f : 307.0f;
    highBase = on ? 2960.0f : 8500.0f;
    UpdateFeedback();
    UpdateRange();
}

void TavPhaserBT::setParamInvert(bool on) {
    invertSign = on ? -1.0f : 1.0f;
    UpdateFeedback();
}

void TavPhaserBT::setColorStrength(float x) {
    strength = x;
    UpdateFeedback();
}

void TavPhaserBT::setColorStrengthStep(float step) {
    const float rounded = std::nearbyint(step);
    // The limit is applied before the conversion, because a float too large for an int has no
    // defined result. Negative values and NaN select entry 0.
    const int i = rounded >= 0.0f ? static_cast<int>(std::min(rounded, static_cast<float>(kLastColorStep))) : 0;
    setColorStrength(kColorStrengths[i]);
}

void TavPhaserBT::UpdateRange() {
    lowHz = lowFactor * lowBase;
    highHz = highFactor * highBase;
    const float centre = std::sqrt(lowHz * highHz);
    // Half the sweep width as an exponent of 32. From 307 to 8500 Hz the centre is about 1615 Hz
    // and the range 0.479, as 32^0.479 is about 5.26 and 1615 * 5.26 about 8500. The widest
    // setting, 18.6 to 14800 Hz, gives 0.964, inside the -1 to 1 that SweepExponential is fitted
    // for.
    const float range =
        std::fabs(lowHz - highHz) / centre > 0.001f ? std::log(std::sqrt(highHz / lowHz)) / std::log(32.0f) : 0.0f;
    ramp.Request(kCentre, centre, IsOff());
    ramp.Request(kRange, range, IsOff());
}

void TavPhaserBT::UpdateFeedback() {
    const float v = std::clamp(colour * invertSign * strength, -kMaxFeedback, kMaxFeedback);
    if (v == feedback) return;
    // While the effect is on, the old filters keep running until the wet fade ends, so the new
    // gain must not reach them yet.
    pendingFeedback = v;
    changePending = true;
    if (IsOn()) ramp.Request(kWet, 0.0f);
}

void TavPhaserBT::setParamDryWet(float x) {
    dryWet = std::clamp(x, 0.0f, 1.0f);
    UpdateWet();
    if (IsOn()) ramp.Request(kWet, wet);
}

void TavPhaserBT::UpdateWet() {
    // Two straight lines through 0, bend at mid position, and 1. With a bend of 0.85, a control of
    // 0.25 gives 0.425 and 0.75 gives 0.925; a bend of 0.5 makes it linear.
    wet = dryWet >= 0.5f ? bend + 2.0f * (1.0f - bend) * (dryWet - 0.5f) : 2.0f * bend * dryWet;
}

void TavPhaserBT::setRotate(float x) {
    // The left phase is moved back and the right one forward by this value, at most 0.5 each. That
    // is half an LFO cycle apart at either end and in phase at x = 0.5.
    ramp.Request(kRotate, (2.0f * x - 1.0f) * 0.5f, IsOff());
}

void TavPhaserBT::setParamNotches(int count) {
    count = std::clamp(count, 1, kMaxSections);
    // Compared with the requested count, not the running one, so repeating a request during the
    // fade changes nothing.
    if (count == pendingSections) return;
    pendingSections = count;
    changePending = true;
    if (IsOn()) ramp.Request(kWet, 0.0f);
}

float TavPhaserBT::getLFOLamp() const {
    if (IsOff()) return 0.0f;
    return LfoLamp(lastPhase > 0.0f, static_cast<float>(lfo.GetRate()));
}

void TavPhaserBT::GetNotchesText(float x, std::u16string& out) {
    const int count = static_cast<int>(5.0f * x);
    out = GP::FormatInt(u"%d", count);
}

void TavPhaserBT::ProcessControl() {
    ramp.Tick();
    // Waiting for the ramp ensures that the fade to silence is complete. When the effect is off, a
    // change can go in at once.
    if (!ramp.Finished() && !IsOff()) return;
    if (changePending) {
        // The wet path is silent: redesign and start the new sections from rest.
        changePending = false;
        feedback = pendingFeedback;
        sections = pendingSections;
        // More feedback moves the mid position of the mix towards wet: 0.5 without feedback, 0.85
        // at 0.7. It has to be computed before UpdateWet, which uses it.
        bend = std::min(1.0f, (std::fabs(feedback) + 1.0f) * 0.5f);
        UpdateWet();
        if (IsOn()) ramp.Request(kWet, wet);
        Design();
        DoReset();
    }
    CompleteSwitchOffIfFinished(ramp);
}

// n sections that together are 2n first-order all-passes at one break frequency inside a loop of gain d, and the
// tone filter through which the output feeds back.
void TavPhaserBT::Design() {
    const double d = feedback;
    const int n = sections;
    // The 2n-th roots of d have this radius and are spaced pi / n apart. For n = 2 and d = 0.7
    // they are about +-0.915 and +-0.915i. Each section takes two of them, so the chain's
    // denominators multiply to 1 - d P, with P the response of the 2n all-passes, and the loop is
    // solved without a sample of delay.
    const double f0 = std::pow(std::fabs(d), 0.5 / n);
    const bool negative = d < 0.0;
    const double w = std::pow(1.0 - d, 1.0 / n);
    for (int i = 0; i < n; ++i) {
        const double theta = (i + (negative ? 0.5 : 0.0)) * kPi / n;
        const double g = f0 * std::sin(theta), f = f0 * std::cos(theta);
        // For positive d the first root is real and its partner is its negative; every other
        // section pairs a root with its complex conjugate.
        const bool first = i == 0 && !negative;
        const double c = first ? g : -g, b = first ? -f : f;
        const double m = 1.0 / ((f + 1.0) * (f + 1.0) + g * g);
        const double nn = m * (g * g + (f - 1.0) * (f + 1.0));
        const double o = ((b - 1.0) * (b + 1.0) + c * c) / ((b + 1.0) * (b + 1.0) + c * c);
        section[i].w = w;
        section[i].c1 = w * (o + nn);
        section[i].c2 = w * (o * nn - 4.0 * c * g * m * m);
    }

    // Feedback raises the resonant peaks, so the input is turned down: 1.5 at d = 0, 0.555 at 0.7.
    inputGain = static_cast<float>(1.5 * (1.0 - 0.9 * std::fabs(d)));
    toneGains = Float4(inputGain, inputGain, -feedback, -feedback);

    // The tone filter, an analog prototype through the bilinear transform (T = 2 fs, no pre-warping).
    const double l = std::min(1.0, std::fabs(d) / 0.7);
    const double m = 270000.0 - 243000.0 * l;
    const double o = 5466.3712172462401 * m * l;
    const double q = 1.0 / (300000.0 * m + 2e10);
    const double alpha = q * (75398223.686155036 * (m + 100000.0) + 300000.0 * o);
    const double beta = q * 75398223.686155036 * o;
    const double root = std::sqrt(alpha * alpha - 4.0 * beta);
    const double a = (-alpha - root) / 2.0, b = (root - alpha) / 2.0;
    const double t = 2.0 * static_cast<double>(sampleRate);
    BiquadCoefficients input, back;
    // The root nearer zero is moved out to -kHumPole, and the constant terms are changed with it
    // so that the fed-back lanes keep a gain of 1 at DC. At |d| = 0.7 it moves from about -236 to
    // -314 rad/s.
    if (b > -kHumPole) {
        const double p = kHumPole + b;
        input = BilinearBiquad(1.0, o / m + p, p * o / m, 1.0, kHumPole - a, -kHumPole * a, t);
        back = BilinearBiquad(0.0, alpha, -kHumPole * a, 1.0, kHumPole - a, -kHumPole * a, t);
    } else {
        input = BilinearBiquad(1.0, o / m, 0.0, 1.0, alpha, beta, t);
        back = BilinearBiquad(0.0, alpha, beta, 1.0, alpha, beta, t);
    }
    tone.SetLane(0, input);
    tone.SetLane(1, input);
    tone.SetLane(2, back);
    tone.SetLane(3, back);
}

int TavPhaserBT::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    Biquad4 filter = tone;
    const Float4 gains = toneGains;
    const int n = sections;
    Float4 exponent(previousExponent[0], previousExponent[1], 0.0f, 0.0f);
    const Float4 zero(0.0f), one(1.0f), two(2.0f), rotation(-1.0f, 1.0f, 0.0f, 0.0f);
    const Float4 wide = Abs(rotation) > Float4(0.5f); // the two channel lanes
    const Float4 foldGain(e07), foldOffset(e07Offset), foldScale(e07Scale);
    Double2 last(previousOut[0], previousOut[1]);
    float p = lastPhase;
    LfoBlock sweep(lfo, sampleRate, frames);
    // The sections in locals, both channels side by side: the output stores cannot reach them.
    double w[kMaxSections], c1[kMaxSections], c2[kMaxSections];
    Double2 z1[kMaxSections], z2[kMaxSections];
    for (int i = 0; i < n; ++i) {
        w[i] = section[i].w, c1[i] = section[i].c1, c2[i] = section[i].c2;
        z1[i] = Double2(section[i].z1[0], section[i].z1[1]);
        z2[i] = Double2(section[i].z2[0], section[i].z2[1]);
    }

    // Two passes per chunk: the sweep, which does not depend on the signal, then the filters.
    constexpr int kChunk = 32;
    alignas(16) float kLeft[kChunk], kRight[kChunk], wetGains[kChunk];
    for (int done = 0; done < frames; done += kChunk) {
        const int count = std::min(kChunk, frames - done);
        for (int j = 0; j < count; ++j) {
            lanes += steps;
            p = sweep.Next();
            const float centre = lanes.Get<kCentre>(), range = lanes.Get<kRange>(), rot = lanes.Get<kRotate>();
            wetGains[j] = lanes.Get<kWet>();
            // Each channel's curved triangle (lanes left, right); the frequency used now comes from the previous
            // frame's exponent.
            Float4 phase = Float4(p) + rotation * Float4(rot);
            // Wraps each channel's phase back into [-1, 1). With p = 0.8 and a rotation of 0.5,
            // left is 0.3 and right goes from 1.3 to -0.7.
            phase = phase - Select(phase >= one, two, zero) + Select(phase < -one, two, zero);
            const Float4 positive = phase >= zero;
            // Maps either half of the cycle onto t from -1 to 1. The sign chosen in the exponent
            // below makes the frequency rise while the phase is positive and fall while it is
            // negative, lowest at phase 0 and highest at +-1.
            const Float4 t = two * phase + Select(positive, -one, one);
            const Float4 hz = Float4(centre) * Select(wide, SweepExponential(exponent), zero);
            const Float4 curve = P2(foldScale * t);
            exponent = Float4(range) * Select(positive, -one, one) * (foldGain * curve * curve + foldOffset);
            const Float4 k = Tan3(Float4(piOverRate) * hz);
            kLeft[j] = k.Get<0>();
            kRight[j] = k.Get<1>();
        }

        for (int j = 0; j < count; ++j) {
            const int frame = done + j;
            // Tone filter on both inputs and both fed-back outputs; the chain input subtracts d times the feedback.
            const float xl = inL[frame], xr = inR[frame];
            const Float4 toned =
                filter.Process(Float4(xl, xr, static_cast<float>(last.First()), static_cast<float>(last.Second()))) *
                gains;
            const Double2 K(kLeft[j], kRight[j]);
            const Double2 A = (K - Double2(1.0)) * (K - Double2(1.0)), B = K * K;

            // The fed-back lanes already carry the gain -d, so they are added. They cancel the
            // sections' built-in loop where the tone filter passes, at low frequencies.
            Double2 u(toned.Get<0>() + toned.Get<2>(), toned.Get<1>() + toned.Get<3>());
            for (int i = 0; i < n; ++i) {
                // The denominator does not depend on the signal: its reciprocal stays off the recursion's path.
                const Double2 W(w[i]), C1(c1[i]), C2(c2[i]);
                const Double2 scale = Double2(1.0) / (W - K * C1 + B * C2);
                // A transposed direct form II step: z1 and z2 hold what this sample adds to the
                // next two outputs. z1 must be updated before z2 is overwritten, because it takes
                // the old z2.
                const Double2 y = (A * u + z1[i]) * scale;
                const Double2 lowPart = B * (u - C2 * y), direct = u - W * y;
                z1[i] = Double2(2.0) * (lowPart - direct) + z2[i];
                z2[i] = K * (Double2(2.0) * u - C1 * y) + lowPart + direct;
                u = y;
            }
            // The chain's output before the mix, which the tone filter reads on the next frame.
            last = u;
            const float wetGain = wetGains[j];
            outL[frame] = (1.0f - wetGain) * xl + wetGain * static_cast<float>(u.First());
            outR[frame] = (1.0f - wetGain) * xr + wetGain * static_cast<float>(u.Second());
        }
    }

    for (int i = 0; i < n; ++i) {
        section[i].z1[0] = z1[i].First(), section[i].z1[1] = z1[i].Second();
        section[i].z2[0] = z2[i].First(), section[i].z2[1] = z2[i].Second();
    }
    // The sweep, ramp and filter states must all go back, or the next block would start with a
    // jump. Only the tone filter's states are copied, as its coefficients did not change.
    ramp.current[0] = lanes;
    tone.s1 = filter.s1;
    tone.s2 = filter.s2;
    previousExponent[0] = exponent.Get<0>();
    previousExponent[1] = exponent.Get<1>();
    previousOut[0] = static_cast<float>(last.First());
    previousOut[1] = static_cast<float>(last.Second());
    lastPhase = p;
    return frames;
}

} // namespace MV::DSP
