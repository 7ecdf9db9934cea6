#include "dsp/resample/BlockResampler.h"

#include "dsp/base/Float4.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace MV::DSP {

namespace {

constexpr int kSincTaps = 16;
constexpr double kKaiserBeta = 8.0;

// Modified Bessel function of the first kind, order 0 (Abramowitz and Stegun 9.8.1 and 9.8.2).
double BesselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return 1.0 +
               t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double t = 3.75 / ax;
    const double p =
        0.39894228 +
        t * (0.01328592 +
             t * (0.00225319 +
                  t * (-0.00157565 +
                       t * (0.00916281 + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return p * std::exp(ax) / std::sqrt(ax);
}

// Kaiser-windowed sinc over 16 taps: 1 at 0, 0 at the other integers and beyond +-8.
double WindowedSinc(double x) {
    const double half = kSincTaps / 2.0;
    if (std::fabs(x) >= half) return 0.0;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double r = 2.0 * x / kSincTaps;
    return sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / BesselI0(kKaiserBeta);
}

struct KernelDefinition {
    int taps;
    int pieces;
    int degree;
    float c[4][6];
};

// Piecewise polynomials of |x|, piece k for k <= |x| < k + 1, coefficients from the constant term up.
constexpr KernelDefinition kKernels[3] = {
    {4, 2, 3, {{1.0f, 0.0f, -2.5f, 1.5f}, {2.0f, -4.0f, 2.5f, -0.5f}}},
    {6,
     3,
     3,
     {{1.0f, 0.0f, -2.33333325f, 1.33333337f},
      {2.5f, -4.91666651f, 3.0f, -0.583333313f},
      {-1.5f, 1.75f, -0.666666687f, 0.0833333358f}}},
    {8,
     4,
     5,
     {{1.0f, 0.0f, -1.87302399f, -0.0835108012f, 1.57484603f, -0.618311226f},
      {0.451441675f, 3.10433793f, -8.84603691f, 7.73408079f, -2.81585836f, 0.372034907f},
      {9.00938606f, -21.7275257f, 19.6527004f, -8.48140812f, 1.76715064f, -0.14338401f},
      {-5.90981865f, 10.3496838f, -6.88088322f, 2.20463395f, -0.343589604f, 0.0209644325f}}},
};

bool IsWhole(float x) {
    return x >= 1.0f && x == std::floor(x) && x < 65536.0f;
}

} // namespace

void BlockResampler::SetRates(float in, float out, unsigned channels, int quality) {
    if (mode != ResampleMode::None && in == inputRate && out == outputRate && channels == channelCount) return;
    *this = BlockResampler{};
    if (!(in > 0.0f) || !(out > 0.0f) || !std::isfinite(in) || !std::isfinite(out)) return;
    inputRate = in;
    outputRate = out;
    channelCount = channels;
    ratio = out / in;

    // Integer step and remainder by repeated subtraction of the output rate from the input rate.
    K = 0;
    R = in;
    while (R >= out) {
        R -= out;
        ++K;
    }
    D = out;

    if (ratio == 1.0f) {
        mode = ResampleMode::SameRate;
        K = 1, R = 0.0f, D = out;
        latency = 0;
        return;
    }
    if (IsWhole(ratio)) {
        factor = static_cast<unsigned>(ratio);
        mode = factor == 2 ? ResampleMode::UpBy2 : ResampleMode::IntegerUp;
        K = 0, R = 1.0f, D = ratio;
        BuildIntegerTables();
    } else if (IsWhole(in / out)) {
        factor = static_cast<unsigned>(in / out);
        mode = factor == 2 ? ResampleMode::DownBy2 : ResampleMode::IntegerDown;
        K = factor, R = 0.0f, D = out;
        BuildIntegerTables();
    } else {
        mode = ResampleMode::Fractional;
        BuildFractional(std::clamp(quality, 0, 2));
    }
    window = (taps + 3u) & ~3u;
    histories.assign(static_cast<std::size_t>(channelCount) * 2u * window, 0.0f);
    active.reserve(channelCount);
    Reset();
}

void BlockResampler::BuildIntegerTables() {
    const bool up = mode == ResampleMode::IntegerUp || mode == ResampleMode::UpBy2;
    const unsigned L = factor;
    if (up) {
        // Row m: the output m / L input samples after the centre tap; row 0 and row L are plain samples.
        taps = kSincTaps;
        latency = kSincTaps / 2;
        weightTable.assign(static_cast<std::size_t>(L + 1) * kSincTaps, 0.0f);
        for (unsigned m = 0; m <= L; ++m)
            for (int i = 0; i < kSincTaps; ++i) {
                const int age = kSincTaps - 1 - i;
                const double t = static_cast<double>(m) / L;
                weightTable[m * kSincTaps + static_cast<unsigned>(i)] =
                    static_cast<float>(WindowedSinc(age - kSincTaps / 2 + t));
            }
    } else {
        // One low-pass of 16 L taps, cut-off at the output's Nyquist frequency, centre tap 1, scaled by the ratio.
        taps = kSincTaps * L;
        latency = kSincTaps / 2 * L;
        weightTable.assign(taps, 0.0f);
        for (unsigned i = 0; i < taps; ++i) {
            const double age = taps - 1 - i;
            weightTable[i] = static_cast<float>(WindowedSinc((age - latency) / L) / L);
        }
    }
    // The history window is rounded up to four taps; the extra, oldest taps weigh nothing.
    const unsigned H = (taps + 3u) & ~3u;
    if (H != taps) {
        const unsigned rows = static_cast<unsigned>(weightTable.size()) / taps;
        std::vector<float> padded(static_cast<std::size_t>(rows) * H, 0.0f);
        for (unsigned r = 0; r < rows; ++r)
            std::copy_n(weightTable.begin() + r * taps, taps, padded.begin() + r * H + (H - taps));
        weightTable.swap(padded);
    }
}

void BlockResampler::BuildFractional(int quality) {
    const KernelDefinition& k = kKernels[quality];
    kernelTaps = k.taps;
    kernelPieces = k.pieces;
    kernelDegree = k.degree;
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 6; ++i)
            kernel[p][i] = p < k.pieces && i <= k.degree ? k.c[p][i] : 0.0f;
    if (ratio > 1.0f) {
        kernelScale = 1.0f;
        taps = static_cast<unsigned>(kernelTaps);
    } else {
        // Stretched by in / out so that it low-passes at the output's Nyquist frequency.
        kernelScale = outputRate / inputRate;
        taps = static_cast<unsigned>(std::ceil(static_cast<double>(kernelTaps) * inputRate / outputRate));
    }
    latency = static_cast<unsigned>(std::lround(kernelTaps / (2.0 * kernelScale)));
    window = (taps + 3u) & ~3u;
    fractionalRow.assign(window, 0.0f);

    // While t runs over [0, 1) the argument (j + t) scale - T/2 of tap j crosses at most one piece boundary (or
    // zero). Each tap keeps the t of that crossing and, for each side, its piece re-expanded around the argument at
    // t = 0, so that evaluating a polynomial in t gives the term exactly.
    const int powers = kernelDegree + 1;
    const double scale = kernelScale, half = 0.5 * kernelTaps;
    fractionalTable.assign(static_cast<std::size_t>(window / 4) * (4 + 8 * static_cast<std::size_t>(powers)), 0.0f);
    auto expand = [&](int piece, double y0, double slope, float* out) {
        // out[k]: coefficient of t^k of scale * P_piece(y0 + slope t).
        if (piece < 0 || piece >= kernelPieces) return;
        for (int k = 0; k <= kernelDegree; ++k) {
            double taylor = 0.0, binomial = 1.0;
            for (int i = k; i <= kernelDegree; ++i) {
                taylor += kernel[piece][i] * binomial * std::pow(y0, i - k);
                binomial = binomial * (i + 1) / (i + 1 - k);
            }
            out[k] = static_cast<float>(scale * std::pow(slope, k) * taylor);
        }
    };
    for (unsigned slot = 0; slot < window; ++slot) {
        const unsigned age = window - 1 - slot;
        float* group = fractionalTable.data() + static_cast<std::size_t>(slot / 4) * (4 + 8 * powers);
        const unsigned lane = slot % 4;
        float belowCoefficients[6] = {}, aboveCoefficients[6] = {};
        double threshold = 1.0;
        if (age < taps) {
            const double a0 = age * scale - half;
            const double boundary = std::floor(a0) + 1.0;
            if (boundary < a0 + scale) threshold = (boundary - a0) / scale;
            // Below the threshold the argument lies in [a0, boundary); above it in [boundary, a0 + scale).
            if (a0 >= 0.0)
                expand(static_cast<int>(std::floor(a0)), a0, scale, belowCoefficients);
            else
                expand(static_cast<int>(-boundary), -a0, -scale, belowCoefficients);
            if (threshold < 1.0) {
                if (boundary >= 0.0)
                    expand(static_cast<int>(boundary), a0, scale, aboveCoefficients);
                else
                    expand(static_cast<int>(-boundary) - 1, -a0, -scale, aboveCoefficients);
            }
        }
        group[lane] = static_cast<float>(threshold);
        for (int k = 0; k < powers; ++k) {
            const int power = kernelDegree - k;
            group[4 + 8 * k + lane] = belowCoefficients[power];
            group[8 + 8 * k + lane] = aboveCoefficients[power];
        }
    }
}

void BlockResampler::FractionalWeights(float t, float* reversed) const {
    // Per group of four taps: the thresholds, then from the highest power down the coefficients below and above.
    const unsigned H = window;
    const int powers = kernelDegree + 1;
    const float* g = fractionalTable.data();
    const Float4 tv(t);
    // t reaches 1 itself when the position lands exactly on an input sample (the step's remainder sums to D). A tap
    // whose argument crosses no boundary has its threshold at 1 and must still take its own piece there; at a real
    // boundary both pieces meet, so the side taken at equality does not matter.
    for (unsigned i = 0; i < H; i += 4, g += 4 + 8 * powers) {
        const Float4 below = tv <= Float4::LoadUnaligned(g);
        Float4 v;
        for (int k = 0; k < powers; ++k)
            v = v * tv + Select(below, Float4::LoadUnaligned(g + 4 + 8 * k), Float4::LoadUnaligned(g + 8 + 8 * k));
        v.StoreUnaligned(reversed + i);
    }
}

const float* BlockResampler::Weights(float t) {
    switch (mode) {
    case ResampleMode::IntegerUp:
    case ResampleMode::UpBy2: {
        const unsigned row = std::min(factor, static_cast<unsigned>(std::lround(t * static_cast<float>(factor))));
        return weightTable.data() + row * window;
    }
    case ResampleMode::IntegerDown:
    case ResampleMode::DownBy2:
        return weightTable.data();
    default:
        FractionalWeights(t, fractionalRow.data());
        return fractionalRow.data();
    }
}

void BlockResampler::Reset() {
    std::fill(histories.begin(), histories.end(), 0.0f);
    write = 0;
    pending = 1;
    phase = 0.0f;
}

void BlockResampler::ClearChannel(unsigned channel) {
    if (channel >= channelCount || window == 0) return;
    std::fill_n(histories.begin() + static_cast<std::ptrdiff_t>(channel) * 2 * window, 2 * window, 0.0f);
}

// Walks the position over `frames` input samples: consume(k) takes the next k samples into the histories, emit()
// computes one output sample. Returns the outputs produced; the state references end where the conversion leaves
// them.
template <class Consume, class Emit>
int BlockResampler::Run(int frames, int& pendingState, float& phaseState, Consume consume, Emit emit) const {
    int left = frames;
    int produced = 0;
    int p = pendingState;
    float ph = phaseState;
    auto take = [&](int k) {
        const int n = std::min(k, left);
        consume(n);
        left -= n;
        return k - n;
    };
    p = take(p);
    while (p == 0) {
        emit(ph / D);
        ++produced;
        ph += R;
        int k = static_cast<int>(K);
        if (ph > D) {
            ph -= D;
            ++k;
        }
        p = take(k);
    }
    pendingState = p;
    phaseState = ph;
    return produced;
}

unsigned BlockResampler::GetOutputFrameCount(int inputFrames) const {
    if (mode == ResampleMode::None || inputFrames <= 0) return 0;
    if (mode == ResampleMode::SameRate) return static_cast<unsigned>(inputFrames);
    int p = pending;
    float ph = phase;
    return static_cast<unsigned>(Run(
        inputFrames, p, ph, [](int) {}, [](float) {}));
}

int BlockResampler::GetInputFrameCount(unsigned outputFrames) const {
    if (mode == ResampleMode::None || outputFrames == 0) return 0;
    if (mode == ResampleMode::SameRate) return static_cast<int>(outputFrames);
    // The steps Run takes between outputs, with its own arithmetic, so that the count meets Process exactly.
    std::int64_t frames = pending;
    float ph = phase;
    for (unsigned i = 1; i < outputFrames; ++i) {
        ph += R;
        frames += K;
        if (ph > D) {
            ph -= D;
            ++frames;
        }
    }
    return static_cast<int>(std::min<std::int64_t>(frames, std::numeric_limits<int>::max()));
}

bool BlockResampler::Process(const ConstAudioBlock& in, AudioBlock& out, int inputFrames) {
    const ConstAudioBlock* ins[1] = {&in};
    AudioBlock* outs[1] = {&out};
    return ProcessBlocks(ins, outs, inputFrames);
}

bool BlockResampler::ProcessBlocks(std::span<const ConstAudioBlock* const> in, std::span<AudioBlock* const> out,
                                   int inputFrames) {
    if (mode == ResampleMode::None || in.size() != out.size() || in.empty()) return false;
    int n = inputFrames < 0 ? in[0]->Length() : inputFrames;
    for (const ConstAudioBlock* b : in)
        if (n > b->Length() && !b->IsEmpty()) return false;
    if (n == 0 && out[0]->Length() == 0) return true;

    const unsigned produce = GetOutputFrameCount(n);
    for (AudioBlock* b : out)
        if (static_cast<int>(produce) > b->Capacity()) return false;

    if (mode == ResampleMode::SameRate) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (n == in[i]->Length()) {
                out[i]->CopyFrom(*in[i]);
            } else {
                out[i]->SetLength(n);
                for (int c = 0; c < std::min(in[i]->ChannelCount(), out[i]->ChannelCount()); ++c) {
                    const float* src = in[i]->Channel(c);
                    float* dst = out[i]->Channel(c);
                    if (in[i]->IsEmpty() || in[i]->IsInactive(c) || dst == nullptr) continue;
                    if (src != nullptr)
                        std::copy_n(src, n, dst);
                    else
                        std::fill_n(dst, n, 0.0f);
                    out[i]->SetSilent(c, false);
                }
            }
        }
        return true;
    }

    // The channels that take part; the others lose their history and produce nothing.
    active.clear();
    unsigned index = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const ConstAudioBlock& src = *in[i];
        AudioBlock& dst = *out[i];
        const bool holdsAudio = !src.IsEmpty() && src.ChannelCount() > 0;
        for (int c = 0; c < src.ChannelCount(); ++c, ++index) {
            if (index >= channelCount) break;
            const bool takesPart =
                holdsAudio && !src.IsInactive(c) && c < dst.ChannelCount() && dst.Channel(c) != nullptr;
            if (!takesPart) {
                ClearChannel(index);
                if (c < dst.ChannelCount()) dst.SetInactive(c, true);
                continue;
            }
            active.push_back({src.Channel(c), dst.Channel(c), index});
            dst.SetInactive(c, false);
            dst.SetSilent(c, false);
        }
    }

    int consumed = 0;
    int produced = 0;
    if (active.empty()) {
        Run(
            n, pending, phase, [](int) {}, [](float) {});
    } else {
        // Locals for the loops: the build does not assume strict aliasing, so every float store would otherwise
        // reload the members.
        const unsigned H = window;
        float* const hist = histories.data();
        const Channel* const channels = active.data();
        const std::size_t count = active.size();
        unsigned w = write;
        auto consume = [&](int k) {
            for (int s = 0; s < k; ++s, ++consumed) {
                for (std::size_t c = 0; c < count; ++c) {
                    const float x = channels[c].input != nullptr ? channels[c].input[consumed] : 0.0f;
                    float* h = hist + static_cast<std::size_t>(channels[c].index) * 2 * H;
                    h[w] = x;
                    h[w + H] = x;
                }
                w = w + 1 == H ? 0 : w + 1;
            }
        };
        auto emit = [&](float t) {
            const float* weights = Weights(t);
            for (std::size_t c = 0; c < count; ++c) {
                const float* h = hist + static_cast<std::size_t>(channels[c].index) * 2 * H + w;
                Float4 sum;
                for (unsigned j = 0; j < H; j += 4)
                    sum += Float4::LoadUnaligned(h + j) * Float4::LoadUnaligned(weights + j);
                channels[c].output[produced] = HorizontalSum(sum);
            }
            ++produced;
        };
        Run(n, pending, phase, consume, emit);
        write = w;
    }

    for (std::size_t i = 0; i < in.size(); ++i) {
        AudioBlock& dst = *out[i];
        dst.SetLength(static_cast<int>(produce));
        dst.SetEmpty(false);
        AudioBlock::TransferMarkers(dst.Stamps(), in[i]->Stamps(), std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(), ratio);
    }
    return true;
}

} // namespace MV::DSP
