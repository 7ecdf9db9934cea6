#pragma once
// Block rendering and impulse-response measurements shared by the delay and reverb tests.

#include "dsp/base/RenderControlWord.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MV::DSP::Test {

struct Stereo {
    std::vector<float> left, right;
};

inline std::vector<float> Impulse(int frames, int at = 0, float level = 1.0f) {
    std::vector<float> v(static_cast<std::size_t>(frames), 0.0f);
    v[static_cast<std::size_t>(at)] = level;
    return v;
}

// Runs `x` (both channels, or `right` for the right one) through the effect in blocks of `block` frames with the
// control step before each block, as the host does.
template <class E>
Stereo Render(E& e, const std::vector<float>& left, const std::vector<float>& right, int block = 128) {
    Stereo y{std::vector<float>(left.size()), std::vector<float>(left.size())};
    for (std::size_t done = 0; done < left.size(); done += static_cast<std::size_t>(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), left.size() - done));
        const float* in[4] = {left.data() + done, right.data() + done, left.data() + done, right.data() + done};
        float* out[4] = {y.left.data() + done, y.right.data() + done, nullptr, nullptr};
        e.ProcessControl();
        e.Process(in, out, n);
    }
    return y;
}
template <class E>
Stereo Render(E& e, const std::vector<float>& x, int block = 128) {
    return Render(e, x, x, block);
}

// Index of the largest magnitude in [from, to).
inline int PeakIndex(const std::vector<float>& y, int from = 0, int to = -1) {
    if (to < 0) to = static_cast<int>(y.size());
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::fabs(y[static_cast<std::size_t>(i)]) > std::fabs(y[static_cast<std::size_t>(best)])) best = i;
    return best;
}
inline float PeakValue(const std::vector<float>& y, int from = 0, int to = -1) {
    return std::fabs(y[static_cast<std::size_t>(PeakIndex(y, from, to))]);
}

// Seconds for a 60 dB decay, from a least-squares line through the energy envelope (in dB, 10 ms windows) between
// `from` and `to` seconds.
inline double DecayTime(const std::vector<float>& left, const std::vector<float>& right, double rate, double from,
                        double to) {
    const int window = static_cast<int>(rate * 0.01);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int start = static_cast<int>(from * rate); start + window <= static_cast<int>(to * rate); start += window) {
        double energy = 1e-30;
        for (int i = start; i < start + window; ++i)
            energy += static_cast<double>(left[static_cast<std::size_t>(i)]) * left[static_cast<std::size_t>(i)] +
                      static_cast<double>(right[static_cast<std::size_t>(i)]) * right[static_cast<std::size_t>(i)];
        const double t = (start + 0.5 * window) / rate;
        const double db = 10.0 * std::log10(energy);
        sx += t, sy += db, sxx += t * t, sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    return -60.0 / slope;
}

// True when every sample is finite and none is subnormal.
inline bool CleanTail(const std::vector<float>& y) {
    return std::all_of(y.begin(), y.end(),
                       [](float v) { return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL; });
}

// The host's render flushes denormals to zero; tests that run long tails do the same.
using FlushDenormals = RenderControlWordScope;

} // namespace MV::DSP::Test
