#pragma once
// Small measuring tools for the effects' own tests: run a two-channel effect over a signal block by block, and read
// the magnitude of a response at one frequency.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace MV::DSP::Test {

inline std::vector<float> Impulse(int frames, float level = 1.0f) {
    std::vector<float> v(static_cast<std::size_t>(frames), 0.0f);
    v[0] = level;
    return v;
}

inline std::vector<float> Sine(double hz, float level, int frames, double rate) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        v[static_cast<std::size_t>(n)] = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / rate));
    return v;
}

// Both inputs carry `left` (and `right`, when given); returns output channel `channel`. ProcessControl runs before
// every block, as the component's control callback does.
template <class E>
std::vector<float> Render(E& effect, const std::vector<float>& left, int channel = 0,
                          const std::vector<float>* right = nullptr, int block = 128) {
    std::vector<float> outL(left.size()), outR(left.size());
    const std::vector<float>& r = right != nullptr ? *right : left;
    for (std::size_t done = 0; done < left.size(); done += static_cast<std::size_t>(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), left.size() - done));
        const float* in[2] = {left.data() + done, r.data() + done};
        float* out[2] = {outL.data() + done, outR.data() + done};
        effect.ProcessControl();
        effect.Process(in, out, n);
    }
    return channel == 0 ? outL : outR;
}

// |sum h[n] e^(-j w n)| at `hz`.
inline double MagnitudeAt(const std::vector<float>& h, double hz, double rate, std::size_t from = 0) {
    std::complex<double> sum;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    for (std::size_t n = from; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n - from));
    return std::abs(sum);
}

// The frequency of the largest magnitude on a grid of `steps` points per octave between lo and hi.
inline double PeakFrequency(const std::vector<float>& h, double rate, double lo, double hi, int steps = 96) {
    double best = lo, bestMagnitude = -1.0;
    for (double f = lo; f <= hi; f *= std::exp2(1.0 / steps)) {
        const double m = MagnitudeAt(h, f, rate);
        if (m > bestMagnitude) bestMagnitude = m, best = f;
    }
    return best;
}

// The analog frequency (rad/s) that the bilinear transform with constant K maps onto the digital `hz`.
inline double BilinearOmega(double hz, double rate, double K) {
    return K * std::tan(std::numbers::pi * hz / rate);
}

} // namespace MV::DSP::Test
