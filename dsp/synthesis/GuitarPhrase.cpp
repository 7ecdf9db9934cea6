#include "dsp/synthesis/GuitarPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace MV::DSP {
namespace {

// Open-string notes of a guitar in standard tuning, as MIDI numbers: E2 A2 D3 G3 B3 E4.
constexpr int kOpenStrings[6] = {40, 45, 50, 55, 59, 64};

struct Pluck {
    double beat;   // when, in beats
    double length; // how long the note is held, in beats (then damped)
    int string;    // 0 = low E
    int fret;
    float velocity; // 0..1
};

// Two bars of a riff on the low strings, a bar of power chords, then an open E major chord left to ring.
constexpr Pluck kPhrase[] = {
    {0.0, 0.5, 0, 0, 0.9f},
    {0.5, 0.5, 0, 0, 0.6f},
    {1.0, 0.5, 0, 3, 0.8f},
    {1.5, 0.5, 0, 5, 0.8f},
    {2.0, 0.5, 1, 2, 0.9f},
    {2.5, 0.5, 0, 5, 0.7f},
    {3.0, 1.0, 0, 3, 0.8f},
    {4.0, 0.5, 0, 0, 0.9f},
    {4.5, 0.5, 0, 0, 0.6f},
    {5.0, 0.5, 0, 3, 0.8f},
    {5.5, 0.5, 1, 0, 0.8f},
    {6.0, 0.5, 1, 2, 0.9f},
    {6.5, 0.5, 1, 3, 0.7f},
    {7.0, 1.0, 1, 2, 0.8f},
    // power chords: root and fifth
    {8.0, 1.5, 0, 0, 1.0f},
    {8.0, 1.5, 1, 2, 1.0f},
    {9.5, 0.5, 0, 3, 0.9f},
    {9.5, 0.5, 1, 5, 0.9f},
    {10.0, 1.5, 0, 5, 1.0f},
    {10.0, 1.5, 1, 7, 1.0f},
    {11.5, 0.5, 0, 3, 0.9f},
    {11.5, 0.5, 1, 5, 0.9f},
    // E major, strummed down over 30 ms
    {12.00, 4.0, 0, 0, 1.0f},
    {12.02, 4.0, 1, 2, 0.95f},
    {12.04, 4.0, 2, 2, 0.9f},
    {12.06, 4.0, 3, 1, 0.85f},
    {12.08, 4.0, 4, 0, 0.8f},
    {12.10, 4.0, 5, 0, 0.75f},
};

// A small deterministic noise source for the pluck's excitation.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : state(seed) {}
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state;
};

// One string: a delay line of one period with a two-point loss filter and an all-pass for the fractional part.
class String {
public:
    String(float rate, float hz, float pickPosition, float velocity, std::uint32_t seed) {
        const double period = rate / hz;
        length = std::max(2, static_cast<int>(period - 0.5));
        const double fraction = period - 0.5 - length;
        allpass = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
        line.assign(static_cast<std::size_t>(length), 0.0f);
        Noise noise(seed);
        // A softened noise burst, with the comb of the pick position cut into it.
        float smooth = 0.0f;
        const float brightness = 0.35f + 0.5f * velocity;
        std::vector<float> burst(static_cast<std::size_t>(length));
        for (auto& b : burst) {
            smooth += brightness * (noise.Next() - smooth);
            b = smooth;
        }
        const int pick = std::max(1, static_cast<int>(pickPosition * length));
        for (int n = 0; n < length; ++n)
            line[static_cast<std::size_t>(n)] =
                velocity * (burst[static_cast<std::size_t>(n)] - burst[static_cast<std::size_t>((n + pick) % length)]);
        // Loss per period: low strings ring longer, and high partials die first.
        decay = static_cast<float>(std::pow(0.001, 1.0 / (hz * (4.0 - 0.4 * std::log2(hz / 80.0)))));
    }

    float Tick(bool damped) {
        const float out = line[static_cast<std::size_t>(position)];
        const float next = line[static_cast<std::size_t>((position + 1) % length)];
        const float loss = damped ? 0.9f : decay;
        float y = loss * (0.5f * (out + next));
        // Fractional delay: first-order all-pass.
        const float a = allpass * (y - allpassState) + allpassInput;
        allpassInput = y;
        allpassState = a;
        y = a;
        line[static_cast<std::size_t>(position)] = y;
        position = (position + 1) % length;
        return out;
    }

private:
    std::vector<float> line;
    int length = 2;
    int position = 0;
    float decay = 0.999f;
    float allpass = 0.0f, allpassState = 0.0f, allpassInput = 0.0f;
};

} // namespace

std::vector<float> MakeGuitarPhrase(const GuitarPhraseOptions& options) {
    const float rate = options.sampleRate > 1000.0f ? options.sampleRate : 48000.0f;
    const double beatSeconds = 60.0 / std::clamp(options.tempo, 20.0f, 400.0f);
    const double totalBeats = 16.0;
    const auto frames = static_cast<std::size_t>(totalBeats * beatSeconds * rate);
    std::vector<float> out(frames, 0.0f);

    std::uint32_t seed = 12345;
    for (const Pluck& p : kPhrase) {
        const int note = kOpenStrings[p.string] + p.fret;
        const auto hz = static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
        String string(rate, hz, 0.13f + 0.02f * static_cast<float>(p.string), p.velocity, seed += 7919);
        const auto start = static_cast<std::size_t>(p.beat * beatSeconds * rate);
        const auto release = start + static_cast<std::size_t>(p.length * beatSeconds * rate);
        // A damped note is gone within 50 ms; the last chord rings to the end.
        const std::size_t end = std::min(frames, release + static_cast<std::size_t>(0.05 * rate));
        for (std::size_t n = start; n < end; ++n)
            out[n] += string.Tick(n >= release);
    }

    // The pickup: a gentle resonant low-pass near 3.5 kHz, and a high-pass that removes any offset.
    const double w = 2.0 * std::numbers::pi * 3500.0 / rate;
    const double q = 1.8, alpha = std::sin(w) / (2.0 * q), cosw = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 - cosw) / 2.0 / a0, b1 = (1.0 - cosw) / a0, b2 = b0;
    const double a1 = -2.0 * cosw / a0, a2 = (1.0 - alpha) / a0;
    double s1 = 0.0, s2 = 0.0, dc = 0.0;
    const double dcCoefficient = 2.0 * std::numbers::pi * 20.0 / rate;
    float peak = 0.0f;
    for (float& x : out) {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        dc += dcCoefficient * (y - dc);
        x = static_cast<float>(y - dc);
        peak = std::max(peak, std::fabs(x));
    }
    if (peak > 0.0f) {
        const float gain = std::pow(10.0f, options.peakDecibels / 20.0f) / peak;
        for (float& x : out)
            x *= gain;
    }
    return out;
}

} // namespace MV::DSP
