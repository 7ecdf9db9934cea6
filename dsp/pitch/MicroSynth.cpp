#include "dsp/pitch/MicroSynth.h"

#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {

constexpr float kTriggerThreshold = 0.0006f;
constexpr float kReleaseFloor = -8.0f;
constexpr float kSquareDrive = 25.0f;

} // namespace

bool MicroSynth::DoInit() {
    ramp.Reset();
    triggerSensitivity = 0.5f;
    setParamThreshold(0.5f);
    startNote = stopNote = 85.0f;
    resonance = 0.6365f;
    bass = false;
    delayValue = rateValue = octaveValue = 0.0f;
    aK = fK = rK = qK = Float4(0.0f);
    fQ = Float4(0.68f, 2.25f, 0.77f, 0.0f);
    w = 1.0f;
    return true;
}

void MicroSynth::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    w = kTwoPi / sampleRate;
    fast = 1.0f / (0.001034f * sampleRate);
    medium = 1.0f / (0.048034f * sampleRate);
    slow = 1.0f / (0.564f * sampleRate);
    flipLevel = 2600.0f * w;
    const float sweep = std::min(1.0f, w * 8372.0f);
    aK = Float4(680.0f * w, 3200.0f * w, 59.0f * w, sweep);
    fK = Float4(680.0f * w, 400.0f * w, 0.0f, sweep);
    rK = Float4(160.0f * w, 0.0f, 1.0f / (0.00039f * sampleRate), 0.0f);
    qK = Float4(417.0f * w, 74.0f * w, 0.0f, 0.0f);
    UpdateBass();
    setParamDelay(delayValue);
    setParamRate(rateValue);
    setParamOctave(octaveValue);
}

void MicroSynth::DoReset() {
    sweepNote = stopNote;
    upper = lower = 0.0f;
    comparator = false;
    trigger = false;
    a = fBand = fLow = r = q = Float4(0.0f);
    std::fill(std::begin(mono), std::end(mono), 0.0f);
    std::fill(std::begin(low0), std::end(low0), 0.0f);
    previousH1 = previousMix = 0.0f;
    r.Set(2, kOff);
    r.Set(3, kOff);
    flipFlop = gate = kOff;
}

void MicroSynth::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void MicroSynth::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void MicroSynth::setParamSub(float x) {
    ramp.Request(kSub, 0.5f * x, IsOff());
}
void MicroSynth::setParamDry(float x) {
    ramp.Request(kDryLevel, 0.5f * x, IsOff());
}
// The octave voice's 400 Hz filter lifts it by a rate-dependent amount; the level takes that back out.
void MicroSynth::setParamOctave(float x) {
    octaveValue = x;
    const float half = 400.0f * w * 0.5f;
    ramp.Request(kOctave, 1.5f * x * (1.0f - (2.25f + half) * half), IsOff());
}
void MicroSynth::setParamSquare(float x) {
    ramp.Request(kSquare, 0.5f * x, IsOff());
}

void MicroSynth::setParamDelay(float x) {
    delayValue = x;
    attack = 1.0f / ((1.299f * x + 0.001f) * sampleRate);
}

void MicroSynth::setParamRate(float x) {
    rateValue = x;
    glideStep = 70.0f / ((3.92f * x + 0.08f) * sampleRate);
}

void MicroSynth::setParamBass(bool on) {
    bass = on;
    UpdateBass();
}

void MicroSynth::UpdateBass() {
    const float k = (bass ? 10.0f : 20.0f) * w;
    fK.Set(2, k);
    rK.Set(1, k);
}

void MicroSynth::GetDelayText(float x, std::u16string& out) {
    const float ms = 1299.0f * x + 1.0f;
    out = GP::FormatWideValue(u"%4.0f ms", ms);
}
void MicroSynth::GetFrequencyText(float x, std::u16string& out) {
    const float hz = NoteHz(78.0f * x + 42.0f);
    out = GP::FormatWideValue(u"%4.0f Hz", hz);
}
void MicroSynth::GetRateText(float x, std::u16string& out) {
    const float s = 3.92f * x + 0.08f;
    out = GP::FormatWideValue(u"%5.3f s", s);
}
void MicroSynth::GetThresholdText(float x, std::u16string& out) {
    const float t = 0.01f * x;
    out = GP::FormatWideValue(u"%6.4f", t);
}

int MicroSynth::Process(const float* const* in, float* const* out, int frames) {
    // The channel pointers in locals: stores to the outputs cannot change them.
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    Float4 levels = ramp.current[0], fades = ramp.current[1];
    const Float4 levelSteps = ramp.step[0], fadeSteps = ramp.step[1];
    Float4 A = a, E = fBand, G = fLow, R = r, Q = q, ak = aK, fk = fK, rk = rK, qk = qK;
    const Float4 damping(fQ.Get<0>(), fQ.Get<1>(), fQ.Get<2>(), resonance);
    float g = sweepNote, u = upper, wl = lower, flip = flipFlop, gt = gate, h1Prev = previousH1, mixPrev = previousMix;
    bool comp = comparator, trig = trigger;
    float m1 = mono[0], m2 = mono[1], g01 = low0[0], g02 = low0[1];
    const float start = startNote, stop = stopNote, glide = glideStep, threshold = gateThreshold;
    const float ww = w, fastK = fast, mediumK = medium, slowK = slow, attackK = attack, flipHigh = flipLevel;
    const float sensitivity = triggerSensitivity;
    const Float4 thirdLane = Float4(0.0f, 0.0f, 1.0f, 0.0f) > Float4(0.5f);
    const Float4 lastLane = Float4(0.0f, 0.0f, 0.0f, 1.0f) > Float4(0.5f);
    float sweptNote = -1e9f; // the note the swept coefficients were last set for

    for (int n = 0; n < frames; ++n) {
        levels += levelSteps;
        fades += fadeSteps;
        const float xl = inL[n], xr = inR[n];
        const float m = xl + xr;

        // The filter sweep: back to the start note on a pick attack, then a glide to the stop note.
        if (trig)
            g += fastK * (start - g);
        else
            g = g < stop ? std::min(stop, g + glide) : std::max(stop, g - glide);
        if (g != sweptNote) { // the sweep rests at its stop note most of the time
            sweptNote = g;
            const float ks = std::min(1.0f, ww * NoteHz(g));
            ak = Select(lastLane, Float4(ks), ak);
            fk = Select(lastLane, Float4(ks), fk);
        }

        // One-poles: the input at 680 Hz, the rectified fundamental at 3.2 kHz, its level at 59 Hz, and the voice mix
        // through the swept one-pole.
        const Float4 aIn(m, std::fabs(G.Get<0>()), A.Get<1>(), mixPrev);
        A += ak * (aIn - A);
        // Two-pole sections: the fundamental at 680 Hz, the octave voice at 400 Hz, a slow level, the resonant sweep.
        const Float4 h = A - (damping * E + G);
        E += fk * h;
        G += fk * E;
        const float h1 = h.Get<1>(), g0 = G.Get<0>();

        // Envelopes: R0 the fundamental at 160 Hz, R1 its slow level, R2 the smoothed flip-flop, R3 the output gate.
        const float envelopeK = gt > R.Get<3>() ? attackK : fastK;
        rk = Select(lastLane, Float4(envelopeK), rk);
        R += rk * (Float4(g0, G.Get<2>(), flip, gt) - R);
        gt = R.Get<1>() > threshold ? 1.0f : kOff;

        // The square voice's envelope: fast attack to the level, hold while the gate is open, release when it shuts.
        const float a2 = A.Get<2>();
        const bool rising = a2 > Q.Get<3>();
        const float squareIn = rising ? a2 : (gt > 0.5f ? Q.Get<3>() : kReleaseFloor);
        const float squareK = rising ? fastK : slowK;

        const float y = R.Get<3>() * G.Get<3>();
        const float fade = fades.Get<0>();
        outL[n] = xl + fade * (y - xl);
        outR[n] = xr + fade * (y - xr);

        // Comparator with hysteresis between a fast and a slow tracker; each rising edge toggles the flip-flop.
        const float c = 0.3293f * R.Get<0>() + 0.6707f * g0;
        u += (c > u ? fastK : mediumK) * (c - u);
        wl += (c > wl ? mediumK : fastK) * (c - wl);
        const bool previousState = comp;
        if (wl > g0)
            comp = true;
        else if (g0 > u)
            comp = false;
        if (comp && !previousState) flip = flip > kOff ? kOff : flipHigh;

        const float r1 = R.Get<1>();
        const float p = (((0.0091552f - 0.00050502f * r1) * r1 - 0.063441f) * r1 + 0.2405f) * r1 + 2.2802f;

        // Track and hold of the input while the flip-flop is high, then 417 Hz: the sub voice.
        qk = Select(lastLane, Float4(squareK), Select(thirdLane, R.Broadcast<2>(), qk));
        const float q1Before = Q.Get<1>();
        Q += qk * (Float4(Q.Get<2>(), p, m1, squareIn) - Q);
        trig = sensitivity * (p - q1Before) > kTriggerThreshold;

        const float q3 = Q.Get<3>();
        const float square = std::min(q3, std::max(kSquareDrive * g02, -q3));
        const float mix = levels.Get<kSub>() * Q.Get<0>() + levels.Get<kDryLevel>() * m2 +
                          levels.Get<kOctave>() * h1Prev + levels.Get<kSquare>() * square;

        h1Prev = h1;
        mixPrev = mix;
        m2 = m1;
        m1 = m;
        g02 = g01;
        g01 = g0;
    }

    ramp.current[0] = levels;
    ramp.current[1] = fades;
    a = A;
    fBand = E;
    fLow = G;
    r = R;
    q = Q;
    aK = ak;
    fK = fk;
    rK = rk;
    qK = qk;
    sweepNote = g;
    upper = u;
    lower = wl;
    flipFlop = flip;
    gate = gt;
    previousH1 = h1Prev;
    previousMix = mixPrev;
    comparator = comp;
    trigger = trig;
    mono[0] = m1;
    mono[1] = m2;
    low0[0] = g01;
    low0[1] = g02;
    return frames;
}

} // namespace MV::DSP
