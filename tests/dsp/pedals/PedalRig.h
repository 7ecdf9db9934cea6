#pragma once
// A pedal under test: initialised, prepared at 48 kHz in blocks of 128, and run over a mono or stereo signal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace MV::DSP::Test {

inline constexpr float kRigRate = 48000.0f;

template <class T>
struct PedalRig {
    T fx;
    explicit PedalRig(float rate = kRigRate) {
        EXPECT_TRUE(fx.Initialize());
        fx.Prepare(rate, 128);
    }
    // Both inputs carry x; returns the left output.
    std::vector<float> Run(const std::vector<float>& x) { return Run(x, x).first; }
    std::pair<std::vector<float>, std::vector<float>> Run(const std::vector<float>& left,
                                                          const std::vector<float>& right) {
        std::vector<float> l(left.size()), r(left.size());
        for (std::size_t done = 0; done < left.size(); done += 128) {
            const int n = static_cast<int>(std::min<std::size_t>(128, left.size() - done));
            const float* in[2] = {left.data() + done, right.data() + done};
            float* out[2] = {l.data() + done, r.data() + done};
            fx.ProcessControl();
            fx.Process(in, out, n);
        }
        return {l, r};
    }
};

inline std::vector<float> Sine(float hz, float level, int frames, float rate = kRigRate) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        v[static_cast<std::size_t>(n)] = level * std::sin(2 * std::numbers::pi_v<float> * hz * n / rate);
    return v;
}

// Power of one frequency over the second half of y (a single-bin DFT).
inline double Power(const std::vector<float>& y, double hz, float rate = kRigRate) {
    double re = 0, im = 0;
    for (std::size_t n = y.size() / 2; n < y.size(); ++n) {
        re += y[n] * std::cos(2 * std::numbers::pi * hz * n / rate);
        im += y[n] * std::sin(2 * std::numbers::pi * hz * n / rate);
    }
    const double half = static_cast<double>(y.size() - y.size() / 2);
    return (re * re + im * im) / (half * half);
}

// Power of the harmonics 2..10 relative to the fundamental.
inline double HarmonicRatio(const std::vector<float>& y, float hz, float rate = kRigRate) {
    double harmonics = 0;
    for (int k = 2; k <= 10; ++k)
        harmonics += Power(y, hz * k, rate);
    return harmonics / Power(y, hz, rate);
}

inline float PeakAbs(const std::vector<float>& y) {
    float m = 0;
    for (float v : y)
        m = std::max(m, std::fabs(v));
    return m;
}

} // namespace MV::DSP::Test
