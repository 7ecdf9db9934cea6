/*
 * A reverb that sums its input to mono, shapes it with two resonant band-passes, spreads it
 * through two all-passes and feeds it into a loop of four more all-passes and a main delay.
 * Setters only set the targets of smoothers; Process moves these at a fixed control rate and
 * UpdateDerived turns their values into delay lengths and filter coefficients. While the effect is
 * off, values jump to their targets and the stale flag makes the next block derive them again. All
 * delay lines share one write position and one mask, so they must have the same length.
 */
#include "dsp/reverbs/IceVerb.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr int kFirstColorNote = 30;
// Level compensation of the band-passes by centre note, notes 30 to 121.
constexpr float kColorTable[] = {
    0.46293f, 0.46716f, 0.47176f, 0.47673f, 0.48205f, 0.48775f, 0.49382f, 0.50027f, 0.50709f, 0.51430f, 0.52189f,
    0.52986f, 0.53822f, 0.54698f, 0.55612f, 0.56566f, 0.57560f, 0.58593f, 0.59667f, 0.60780f, 0.61934f, 0.63129f,
    0.64364f, 0.65640f, 0.66958f, 0.68316f, 0.69716f, 0.71157f, 0.72641f, 0.74166f, 0.75732f, 0.77341f, 0.78993f,
    0.80686f, 0.82422f, 0.84201f, 0.86022f, 0.87887f, 0.89794f, 0.91745f, 0.93738f, 0.95775f, 0.97856f, 0.99980f,
    0.99974f, 0.99969f, 0.99963f, 0.99958f, 0.99952f, 0.99946f, 0.99940f, 0.99934f, 0.99928f, 0.99922f, 0.99915f,
    0.99908f, 0.99992f, 0.99993f, 0.99994f, 0.99995f, 0.99995f, 0.99996f, 0.99996f, 0.99996f, 0.99997f, 0.99997f,
    0.99997f, 0.99997f, 0.99997f, 0.99997f, 0.99998f, 0.99998f, 0.99998f, 0.99998f, 0.99998f, 0.99998f, 0.98678f,
    0.97441f, 0.96287f, 0.95214f, 0.94220f, 0.93304f, 0.92463f, 0.91697f, 0.91002f, 0.90377f, 0.89820f, 0.89329f,
    0.88901f, 0.88534f, 0.88225f, 0.87972f,
};
constexpr int kColorEntries = sizeof(kColorTable) / sizeof(kColorTable[0]);

// All-pass lengths in ms of the delay scale, in chain order; the main delay is the multiplier times the scale.
constexpr double kAllPassMs[6] = {27.0, 8.0, 78.0, 27.0, 13.0, 29.0};
constexpr double kLongestMs = 111.0;        // the main delay at Size 1, with room for rounding
constexpr double kEpsilon = 1.24 * 0x1p-61; // what is left of a step after the smoothing time
constexpr float kAntiDenormal = 1e-18f;

// MIDI note to frequency, with constants rounded from 8.1758 and 1/12; note 69 still comes out at
// about 440 Hz.
float NoteToHz(float n) {
    return 8.17742f * std::exp2(0.0833292f * n);
}

float ColorLevel(float note) {
    const float p = std::clamp(note - kFirstColorNote, 0.0f, static_cast<float>(kColorEntries - 1));
    // Stops one entry short of the end so that i + 1 is valid; the top note then interpolates
    // fully onto the last entry.
    const int i = std::min(static_cast<int>(p), kColorEntries - 2);
    return kColorTable[i] + (p - static_cast<float>(i)) * (kColorTable[i + 1] - kColorTable[i]);
}

} // namespace

bool IceVerb::DoInit() {
    ramp.Reset();
    color = ice = size = mix = 0.0f;
    inputMute = false;
    Recompute();
    return true;
}

// The lines are sized from the rate, so that Size 1 keeps its length at any rate (at least 16384 samples).
void IceVerb::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    const std::size_t length = std::max<std::size_t>(16384, PowerOfTwoAbove(kLongestMs * 0.001 * sampleRate));
    for (auto& l : lines)
        l.Allocate(length);
    // Frames between smoother updates, about 0.113 ms: 5 frames at 44.1 kHz, 11 at 96 kHz.
    controlPeriod = std::max(1, static_cast<int>(std::lround(sampleRate * 0.000113378686)));
    const double ticksPerMs = (static_cast<long>(std::lround(sampleRate)) / controlPeriod) * 0.001;
    const double n = std::max(1.0, kSmoothingMs * ticksPerMs - 1.0);
    // Each tick keeps a fraction 1 - c of the remaining distance, so after n ticks exactly
    // kEpsilon of a step is left.
    const double c = 1.0 - std::pow(kEpsilon, 1.0 / n);
    for (auto& s : smoothers)
        s.coefficient = c;
    Recompute();
}

void IceVerb::DoReset() {
    for (auto& l : lines)
        l.Clear();
    std::fill(std::begin(stage1), std::end(stage1), 0.0f);
    std::fill(std::begin(stage2), std::end(stage2), 0.0f);
    std::fill(std::begin(taps), std::end(taps), 0.0f);
    write = 0;
    tick = 0;
    Recompute();
}

// Every parameter is taken over from its stored value and the smoothers start at their targets.
void IceVerb::Recompute() {
    setParamColor(color);
    setParamIce(ice);
    setParamSize(size);
    setParamMix(mix);
    setParamInputMute(inputMute);
    // The setters may have left the smoothers gliding, depending on whether the effect is off.
    // Jumping to the targets and clearing the active bits makes the start the same in both cases.
    for (auto& s : smoothers)
        s.value = s.target;
    active = 0;
    UpdateDerived();
    stale = false;
}

void IceVerb::DoSwitchOn(bool smooth) {
    ramp.Request(0, 1.0f, !smooth);
}

void IceVerb::DoSwitchOff(bool smooth) {
    ramp.Request(0, 0.0f, !smooth);
}

// While the effect is off a new value applies at once; while it runs it is smoothed over 100 ms.
void IceVerb::Set(Smoother s, double target) {
    smoothers[s].target = target;
    if (IsOff()) {
        smoothers[s].value = target;
        stale = true;
    }
    active |= 1u << s;
}

void IceVerb::UpdateInputGain() {
    // Mute closes only the way into the filters: the tail rings out and the dry signal, taken
    // before this gain, still passes.
    Set(kInputGain, inputMute ? 0.0 : static_cast<double>(colorLevel * iceFactor));
}

void IceVerb::setParamColor(float x) {
    color = x;
    const float note = 30.0f + 90.0f * x;
    Set(kCentre, NoteToHz(note));
    colorLevel = ColorLevel(note);
    UpdateInputGain();
}

void IceVerb::setParamIce(float x) {
    ice = x;
    Set(kDamping, 0.8 * x + 0.1);
    // Runs from 0.2 to 0.86. The all-passes in the loop have unity gain, so this factor alone sets
    // the loss per round and has to stay below 1.
    Set(kFeedback, 0.66 * x * (2.0 - x) + 0.2);
    const float x2 = x * x;
    iceFactor = 1.12f;
    if (x2 > 0.8f) {
        // Extra drive only near the top, rising from zero slope so there is no kink: x = 0.95
        // gives e = 0.5125 and a factor of 1.12 + 0.66 * 0.263 = 1.293, and x = 1 gives 1.78.
        const float e = 5.0f * (x2 - 0.8f);
        iceFactor += 0.66f * e * e;
    }
    UpdateInputGain();
}

void IceVerb::setParamSize(float x) {
    size = x;
    // Samples per scaled millisecond. The main delay multiplies it by the multiplier below, so it
    // runs from 0.1 * 12 = 1.2 ms at size 0 to 110 ms at size 1, while the all-passes follow the
    // scale alone.
    Set(kScale, (0.9 * x + 0.1) * sampleRate / 1000.0);
    Set(kMainMultiplier, 98.0 * x * (2.0 - x) + 12.0);
}

void IceVerb::setParamMix(float x) {
    mix = x;
    Set(kWet, kWetBase * std::min(1.0f, 2.0f * x));
    Set(kDry, std::min(1.0f, 2.0f * (1.0f - x)));
}

void IceVerb::setParamInputMute(bool on) {
    inputMute = on;
    UpdateInputGain();
}

// Taken from the targets, so it gives the final length at once while the delay itself is still
// gliding.
int IceVerb::MainLength() const {
    return static_cast<int>(std::lround(smoothers[kMainMultiplier].target * smoothers[kScale].target));
}

int IceVerb::LoopAllPassLength() const {
    // Starts at 2 because the first two all-passes sit ahead of the loop and add nothing to the
    // time of a round.
    int sum = 0;
    for (int j = 2; j < kAllPasses; ++j)
        sum += static_cast<int>(std::lround(smoothers[kScale].target * kAllPassMs[j]));
    return sum;
}

// Lengths from the smoothed scale, and the constant-peak band-pass from the smoothed centre and damping.
void IceVerb::UpdateDerived() {
    const double s = smoothers[kScale].value;
    const int longest = lines[0].Mask();
    for (int j = 0; j < kAllPasses; ++j)
        allPassLength[j] = std::clamp(static_cast<int>(std::lround(s * kAllPassMs[j])), 1, longest);
    mainLength = std::clamp(static_cast<int>(std::lround(smoothers[kMainMultiplier].value * s)), 1, longest);
    const double w = 6.28319 * smoothers[kCentre].value / sampleRate;
    // Here 1 - damping stands for 1 / (2Q), so more ice means a narrower, more resonant band: Q is
    // about 0.56 at damping 0.1 and 5 at 0.9.
    const double t = std::sin(w) * (1.0 - smoothers[kDamping].value);
    const double k = 1.0 / (1.0 + t);
    b0 = static_cast<float>(t * k);
    b2 = static_cast<float>(-t * k);
    // Both feedback coefficients are stored with their sign already turned, since the band-pass in
    // Process adds them.
    a1 = static_cast<float>(2.0 * std::cos(w) * k);
    a2 = static_cast<float>(-(1.0 - t) * k);
}

int IceVerb::Process(const float* const* in, float* const* out, int frames) {
    // A smoother close enough to its target is put exactly on it and its bit cleared. Once no bit
    // is left, the control ticks skip the smoothing and the costly UpdateDerived.
    for (int s = 0; s < kSmootherCount; ++s)
        if ((active & (1u << s)) && std::fabs(smoothers[s].target - smoothers[s].value) < 0.0001) {
            smoothers[s].value = smoothers[s].target;
            active &= ~(1u << s);
            stale = true;
        }
    if (stale) {
        UpdateDerived();
        stale = false;
    }
    Float4 switchGain = ramp.current[0];
    const Float4 switchStep = ramp.step[0];
    float* buffer[kAllPasses + 1];
    for (int j = 0; j <= kAllPasses; ++j)
        buffer[j] = lines[j].Data();
    const int mask = lines[0].Mask();
    int w = write;
    float r[kAllPasses + 1];
    std::copy(std::begin(taps), std::end(taps), r);
    float* m = buffer[kAllPasses];

    for (int n = 0; n < frames; ++n) {
        switchGain += switchStep;
        // The tick count carries over from block to block, so the glide does not depend on how the
        // audio is cut.
        if (++tick >= controlPeriod) {
            tick = 0;
            if (active) {
                for (auto& s : smoothers)
                    s.value += (s.target - s.value) * s.coefficient;
                UpdateDerived();
            }
        }
        const float g = switchGain.First();
        const float x = 0.5f * (in[0][n] + in[1][n]);

        // Two resonant band-passes in cascade.
        auto bandPass = [&](float* st, float v) {
            // st holds the last two inputs, then the last two outputs, newest first. The previous
            // input has no term because this band-pass has a zero coefficient there; the tiny
            // offset keeps a decaying state out of the slow denormal range.
            const float y = b0 * v + b2 * st[1] + a1 * st[2] + a2 * st[3] + kAntiDenormal;
            st[1] = st[0];
            st[0] = v;
            st[3] = st[2];
            st[2] = y;
            return y;
        };
        const float v = bandPass(stage2, bandPass(stage1, static_cast<float>(smoothers[kInputGain].value) * x));

        // Two diffusers, the loop of four diffusers around the main delay; lattice all-passes with coefficient 0.5.
        const float feedback = static_cast<float>(smoothers[kFeedback].value);
        // Each all-pass outputs half its input plus its delayed value, and stores its input less
        // half its output further down. The r values were read at the end of the previous frame.
        const float a_1 = 0.5f * v + r[0];
        const float a_2 = 0.5f * a_1 + r[1];
        const float fb = feedback * r[kAllPasses] + a_2;
        const float a_3 = 0.5f * fb + r[2];
        const float a_4 = 0.5f * a_3 + r[3];
        const float a_5 = 0.5f * a_4 + r[4];
        const float a_6 = 0.5f * a_5 + r[5];
        m[w] = a_6 + kAntiDenormal;
        buffer[5][w] = a_5 - 0.5f * a_6;
        buffer[4][w] = a_4 - 0.5f * a_5;
        buffer[3][w] = a_3 - 0.5f * a_4;
        buffer[2][w] = fb - 0.5f * a_3;
        buffer[1][w] = a_1 - 0.5f * a_2;
        buffer[0][w] = v - 0.5f * a_1;

        const float dry = static_cast<float>(smoothers[kDry].value), wet = static_cast<float>(smoothers[kWet].value);
        // The sides differ only in where they tap the loop: left before its last all-pass, right
        // after the main delay. The dry part is the mono sum on both.
        const float left = dry * x + wet * a_5;
        r[kAllPasses] = m[(w - mainLength) & mask];
        const float right = dry * x + 1.2f * wet * r[kAllPasses];
        for (int j = 0; j < kAllPasses; ++j)
            r[j] = buffer[j][(w - allPassLength[j]) & mask];
        w = (w + 1) & mask;

        out[0][n] = in[0][n] * (1.0f - g) + left * g;
        out[1][n] = in[1][n] * (1.0f - g) + right * g;
    }

    ramp.current[0] = switchGain;
    write = w;
    // Keeps the delayed values already read for the next frame, without which each block would
    // start with a discontinuity.
    std::copy(r, r + kAllPasses + 1, std::begin(taps));
    return frames;
}

} // namespace MV::DSP
