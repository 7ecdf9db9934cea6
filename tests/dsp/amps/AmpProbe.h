#pragma once
// Measurements shared by the amplifier model tests: block-wise rendering, harmonic distortion, loudness, and the
// level of one frequency.

#include "dsp/amps/CabinetResponse.h"
#include "dsp/base/EffectBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace MV::DSP::Test {

// The first cabinet's record: two lightly damped resonances and a first-order lift.
inline constexpr CabinetResponseRecord kCabinet0{
    {0.0f, 0.0f},
    {-100000.0f, 0.0f},
    {-6.0475f, 52.2875f},
    {-6.0475f, -52.2875f},
    0.001165035f,
    {0.0f, 0.0f},
    {-100000.0f, 0.0f},
    {-12.4819f, 238.8537f},
    {-12.4819f, -238.8537f},
    0.0001200835f,
    {-1042.6166f, 0.0f},
    {-3066.0891f, 0.0f},
    2.84714f,
    1.0f,
};

inline std::vector<float> Sine(float hz, float level, int frames, float rate) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        v[static_cast<std::size_t>(n)] =
            level * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / static_cast<double>(rate)));
    return v;
}

// Runs a mono model (Process(in[2], out[2], frames) and ProcessControl) block by block.
template <class Model>
std::vector<float> Render(Model& m, const std::vector<float>& x, int block = 128) {
    std::vector<float> l(x.size()), r(x.size());
    for (std::size_t done = 0; done < x.size(); done += static_cast<std::size_t>(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - done));
        const float* in[2] = {x.data() + done, x.data() + done};
        float* out[2] = {l.data() + done, r.data() + done};
        m.ProcessControl();
        m.Process(in, out, n);
    }
    return l;
}

// Amplitude of the component at `hz` over frames [from, end), removing the mean first.
inline double Amplitude(const std::vector<float>& y, double hz, double rate, std::size_t from) {
    double mean = 0;
    for (std::size_t n = from; n < y.size(); ++n)
        mean += y[n];
    mean /= static_cast<double>(y.size() - from);
    double re = 0, im = 0;
    for (std::size_t n = from; n < y.size(); ++n) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        re += (y[n] - mean) * std::cos(phase);
        im += (y[n] - mean) * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(y.size() - from);
}

// Total harmonic distortion (harmonics 2 .. 15 over the fundamental, as amplitudes) over the second half.
inline double Thd(const std::vector<float>& y, double hz, double rate) {
    const std::size_t from = y.size() / 2;
    double h = 0;
    for (int k = 2; k <= 15 && k * hz < rate / 2; ++k) {
        const double a = Amplitude(y, k * hz, rate, from);
        h += a * a;
    }
    return std::sqrt(h) / Amplitude(y, hz, rate, from);
}

inline double RmsDb(const std::vector<float>& y, std::size_t from = 0) {
    double s = 0;
    for (std::size_t n = from; n < y.size(); ++n)
        s += static_cast<double>(y[n]) * y[n];
    return 10.0 * std::log10(s / static_cast<double>(y.size() - from) + 1e-30);
}

inline double PeakDb(const std::vector<float>& y, std::size_t from = 0, std::size_t end = 0) {
    float p = 0;
    for (std::size_t n = from; n < (end ? end : y.size()); ++n)
        p = std::max(p, std::fabs(y[n]));
    return 20.0 * std::log10(p + 1e-30);
}

} // namespace MV::DSP::Test
