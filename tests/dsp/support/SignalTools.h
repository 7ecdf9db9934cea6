#pragma once
// Signals and measurements for the effects' own tests: sines, block-wise rendering of stereo effects, the power of
// one frequency, the strongest frequency in a range.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace MV::DSP::Test {

inline std::vector<float> SineWave(double hz, float level, int frames, double rate = 48000.0) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        v[static_cast<std::size_t>(n)] = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / rate));
    return v;
}

struct Stereo {
    std::vector<float> left, right;
};

// Renders a stereo effect block by block, ProcessControl before every block; `perBlock` runs before each block.
template <class Effect, class PerBlock>
Stereo RenderStereo(Effect& e, const std::vector<float>& left, const std::vector<float>& right, int block,
                    PerBlock perBlock) {
    Stereo out{left, right};
    for (std::size_t done = 0; done < left.size(); done += static_cast<std::size_t>(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), left.size() - done));
        perBlock(done);
        e.ProcessControl();
        const float* in[2] = {left.data() + done, right.data() + done};
        float* o[2] = {out.left.data() + done, out.right.data() + done};
        e.Process(in, o, n);
    }
    return out;
}
template <class Effect>
Stereo RenderStereo(Effect& e, const std::vector<float>& left, const std::vector<float>& right, int block = 128) {
    return RenderStereo(e, left, right, block, [](std::size_t) {});
}

// Mean power of the component at `hz` over [from, to), Hann-windowed.
inline double PowerAt(const std::vector<float>& y, double hz, double rate, std::size_t from, std::size_t to) {
    double re = 0, im = 0, norm = 0;
    const double count = static_cast<double>(to - from);
    for (std::size_t n = from; n < to; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n - from) / count);
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        re += w * y[n] * std::cos(phase);
        im += w * y[n] * std::sin(phase);
        norm += w;
    }
    return (re * re + im * im) / (norm * norm);
}

// The strongest frequency between lo and hi, searched in steps of `step` Hz and refined around the best step.
inline double PeakFrequency(const std::vector<float>& y, double lo, double hi, double rate, std::size_t from,
                            double step = 1.0) {
    auto best = [&](double a, double b, double s) {
        double f = a, p = -1;
        for (double h = a; h <= b; h += s) {
            const double q = PowerAt(y, h, rate, from, y.size());
            if (q > p) p = q, f = h;
        }
        return f;
    };
    const double coarse = best(lo, hi, step);
    return best(coarse - step, coarse + step, step / 20.0);
}

inline double Rms(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double s = 0;
    for (std::size_t n = from; n < to; ++n)
        s += static_cast<double>(y[n]) * y[n];
    return std::sqrt(s / static_cast<double>(to - from));
}

} // namespace MV::DSP::Test
