#include "dsp/convolution/Convolver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {

// One uniformly partitioned stage. Its spectra are those of 2N real samples, packed as N complex bins with the
// Nyquist value in the imaginary part of bin 0; a real transform of 2N points is a complex one of N points on the
// even and odd samples (z = x[2n] + i x[2n+1]) with a split step. Forward passes decimate in frequency (natural
// order in, bit-reversed out); inverse passes decimate in time (bit-reversed in, natural out), so no permutation
// pass is needed.
struct Convolver::Stage {
    enum Phase : int { kLoad, kForward, kSplit, kMultiply, kUnsplit, kInverse, kOutput, kPhaseCount };

    int N = 0, M = 0, passes = 0;
    int start = 0;                // the stage's first tap
    std::vector<int> twiddleBase; // by half-size h: where its h twiddles e^(-2 pi i k / 2h) start
    std::vector<float> twiddleCos, twiddleSin;
    std::vector<float> splitCos, splitSin; // e^(-i pi k / N), k = 0 .. N
    std::vector<int> reversed;
    std::vector<float> workRe, workIm;
    std::vector<float> impulseRe, impulseIm; // M partitions of N bins
    std::vector<float> historyRe, historyIm; // the frequency-domain delay line, M slots
    std::vector<float> sumRe, sumIm;
    int newest = 0;

    // The running job: the block completed at jobStart is transformed, multiplied and added to the output.
    std::int64_t jobStart = 0;
    int phase = kPhaseCount;
    int unit = 0;
    int unitsPerSample = 0;
    int phaseUnits[kPhaseCount] = {};

    void Build(int size, int count, int firstTap);
    void Clear();
    void StartJob(std::int64_t now);
    // Runs up to `budget` units of the job; returns the units left unused.
    int Advance(int budget, const float* inputRing, float* outputRing, int ringMask);
    void Transform(const float* samples, int count, float* re, float* im); // forward, for loading partitions

    void LoadWindow(int from, int to, const float* ring, int mask);
    void ForwardUnits(int from, int to);
    void SplitUnits(int from, int to, float* re, float* im);
    void MultiplyUnits(int from, int to);
    void UnsplitUnits(int from, int to);
    void InverseUnits(int from, int to);
    void Butterflies(int h, int first, int last, bool inverse);
    void FourPointGroups(int first, int last, bool inverse);
    void OutputUnits(int from, int to, float* ring, int mask);
};

namespace {
int Log2(int n) {
    int p = 0;
    while ((1 << p) < n)
        ++p;
    return p;
}
} // namespace

void Convolver::Stage::Build(int size, int count, int firstTap) {
    N = size;
    M = count;
    passes = Log2(N);
    start = firstTap;
    twiddleBase.assign(static_cast<std::size_t>(N), 0);
    // Each pass's twiddles start on a four-float boundary, for aligned vector loads.
    twiddleCos.assign(static_cast<std::size_t>(N) + 4 * static_cast<std::size_t>(passes), 0.0f);
    twiddleSin.assign(twiddleCos.size(), 0.0f);
    int base = 0;
    for (int h = 1; h < N; h <<= 1) {
        twiddleBase[static_cast<std::size_t>(h)] = base;
        for (int k = 0; k < h; ++k) {
            const double a = -std::numbers::pi * k / h;
            twiddleCos[static_cast<std::size_t>(base + k)] = static_cast<float>(std::cos(a));
            twiddleSin[static_cast<std::size_t>(base + k)] = static_cast<float>(std::sin(a));
        }
        base += (h + 3) & ~3;
    }
    splitCos.resize(static_cast<std::size_t>(N) + 1);
    splitSin.resize(static_cast<std::size_t>(N) + 1);
    for (int k = 0; k <= N; ++k) {
        splitCos[static_cast<std::size_t>(k)] = static_cast<float>(std::cos(std::numbers::pi * k / N));
        splitSin[static_cast<std::size_t>(k)] = static_cast<float>(-std::sin(std::numbers::pi * k / N));
    }
    reversed.resize(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        int r = 0;
        for (int b = 0; b < passes; ++b)
            r |= ((i >> b) & 1) << (passes - 1 - b);
        reversed[static_cast<std::size_t>(i)] = r;
    }
    const auto n = static_cast<std::size_t>(N), mn = static_cast<std::size_t>(M) * n;
    workRe.assign(n, 0.0f);
    workIm.assign(n, 0.0f);
    impulseRe.assign(mn, 0.0f);
    impulseIm.assign(mn, 0.0f);
    historyRe.assign(mn, 0.0f);
    historyIm.assign(mn, 0.0f);
    sumRe.assign(n, 0.0f);
    sumIm.assign(n, 0.0f);

    phaseUnits[kLoad] = N / 4;
    phaseUnits[kForward] = passes * N / 8;
    phaseUnits[kSplit] = N / 2 + 1;
    phaseUnits[kMultiply] = M * N / 4;
    phaseUnits[kUnsplit] = N / 2 + 1;
    phaseUnits[kInverse] = passes * N / 8;
    phaseUnits[kOutput] = N / 8;
    int total = 0;
    for (int units : phaseUnits)
        total += units;
    unitsPerSample = (total + N - 1) / N;
}

void Convolver::Stage::Clear() {
    std::fill(workRe.begin(), workRe.end(), 0.0f);
    std::fill(workIm.begin(), workIm.end(), 0.0f);
    std::fill(historyRe.begin(), historyRe.end(), 0.0f);
    std::fill(historyIm.begin(), historyIm.end(), 0.0f);
    std::fill(sumRe.begin(), sumRe.end(), 0.0f);
    std::fill(sumIm.begin(), sumIm.end(), 0.0f);
    newest = M - 1;
    phase = kPhaseCount;
    unit = 0;
}

void Convolver::Stage::StartJob(std::int64_t now) {
    jobStart = now;
    newest = (newest + 1) % M;
    phase = kLoad;
    unit = 0;
}

int Convolver::Stage::Advance(int budget, const float* inputRing, float* outputRing, int ringMask) {
    while (budget > 0 && phase < kPhaseCount) {
        const int to = std::min(phaseUnits[phase], unit + budget);
        switch (phase) {
        case kLoad:
            LoadWindow(unit, to, inputRing, ringMask);
            break;
        case kForward:
            ForwardUnits(unit, to);
            break;
        case kSplit:
            SplitUnits(unit, to, historyRe.data() + static_cast<std::size_t>(newest) * N,
                       historyIm.data() + static_cast<std::size_t>(newest) * N);
            break;
        case kMultiply:
            MultiplyUnits(unit, to);
            break;
        case kUnsplit:
            UnsplitUnits(unit, to);
            break;
        case kInverse:
            InverseUnits(unit, to);
            break;
        case kOutput:
            OutputUnits(unit, to, outputRing, ringMask);
            break;
        }
        budget -= to - unit;
        unit = to;
        if (unit == phaseUnits[phase]) {
            ++phase;
            unit = 0;
        }
    }
    return budget;
}

// The window of the last 2N input samples, even samples to the real parts and odd ones to the imaginary parts.
void Convolver::Stage::LoadWindow(int from, int to, const float* ring, int mask) {
    const std::int64_t first = jobStart - 2 * static_cast<std::int64_t>(N);
    for (int n = 4 * from; n < 4 * to; ++n) {
        workRe[static_cast<std::size_t>(n)] = ring[(first + 2 * n) & mask];
        workIm[static_cast<std::size_t>(n)] = ring[(first + 2 * n + 1) & mask];
    }
}

// Unit u of pass p: butterflies 4u .. 4u + 3 of the pass whose half-size is N >> (p + 1).
void Convolver::Stage::ForwardUnits(int from, int to) {
    const int perPass = N / 8;
    const int fused = (passes - 2) * perPass; // the last two passes run together, a 4-point transform per unit
    while (from < to) {
        if (from >= fused) {
            FourPointGroups(from - fused, to - fused, false);
            return;
        }
        const int pass = from / perPass;
        const int first = from % perPass;
        const int last = std::min(perPass, first + (std::min(to, fused) - from));
        Butterflies(N >> (pass + 1), 4 * first, 4 * last, false);
        from += last - first;
    }
}

// Groups [first, last) of four values through the two passes of half-size 2 and 1: forward (decimation in
// frequency, output in bit-reversed order) or inverse (decimation in time, from bit-reversed order).
void Convolver::Stage::FourPointGroups(int first, int last, bool inverse) {
    float* re = workRe.data();
    float* im = workIm.data();
    for (int g = first; g < last; ++g) {
        float* r = re + 4 * g;
        float* i = im + 4 * g;
        if (!inverse) {
            const float a0r = r[0] + r[2], a0i = i[0] + i[2];
            const float a2r = r[0] - r[2], a2i = i[0] - i[2];
            const float a1r = r[1] + r[3], a1i = i[1] + i[3];
            const float a3r = i[1] - i[3], a3i = r[3] - r[1]; // (x1 - x3) times -i
            r[0] = a0r + a1r, i[0] = a0i + a1i;
            r[1] = a0r - a1r, i[1] = a0i - a1i;
            r[2] = a2r + a3r, i[2] = a2i + a3i;
            r[3] = a2r - a3r, i[3] = a2i - a3i;
        } else {
            const float a0r = r[0] + r[1], a0i = i[0] + i[1];
            const float a1r = r[0] - r[1], a1i = i[0] - i[1];
            const float a2r = r[2] + r[3], a2i = i[2] + i[3];
            const float t1r = i[3] - i[2], t1i = r[2] - r[3]; // (x2 - x3) times i
            r[0] = a0r + a2r, i[0] = a0i + a2i;
            r[2] = a0r - a2r, i[2] = a0i - a2i;
            r[1] = a1r + t1r, i[1] = a1i + t1i;
            r[3] = a1r - t1r, i[3] = a1i - t1i;
        }
    }
}

// Butterflies [first, last) of the pass with half-size h: decimation in frequency forward, in time inverse (with
// conjugate twiddles). Butterfly i is pair (j, j + h) with k = i mod h and j = (i / h) 2h + k.
void Convolver::Stage::Butterflies(int h, int first, int last, bool inverse) {
    float* re = workRe.data();
    float* im = workIm.data();
    const float* wc = twiddleCos.data() + twiddleBase[static_cast<std::size_t>(h)];
    const float* ws = twiddleSin.data() + twiddleBase[static_cast<std::size_t>(h)];
    if (h >= 4) {
        for (int i = first; i < last; i += 4) {
            const int k = i & (h - 1);
            const int j = (i - k) * 2 + k;
            const Float4 c = Float4::Load(wc + k), s = Float4::Load(ws + k);
            const Float4 ar = Float4::Load(re + j), ai = Float4::Load(im + j);
            const Float4 br = Float4::Load(re + j + h), bi = Float4::Load(im + j + h);
            if (!inverse) {
                (ar + br).Store(re + j);
                (ai + bi).Store(im + j);
                const Float4 dr = ar - br, di = ai - bi;
                (dr * c - di * s).Store(re + j + h);
                (dr * s + di * c).Store(im + j + h);
            } else {
                const Float4 tr = br * c + bi * s, ti = bi * c - br * s;
                (ar - tr).Store(re + j + h);
                (ai - ti).Store(im + j + h);
                (ar + tr).Store(re + j);
                (ai + ti).Store(im + j);
            }
        }
        return;
    }
    for (int i = first; i < last; ++i) {
        const int k = i & (h - 1);
        const int j = (i - k) * 2 + k;
        const float ar = re[j], ai = im[j], br = re[j + h], bi = im[j + h];
        if (!inverse) {
            re[j] = ar + br;
            im[j] = ai + bi;
            const float dr = ar - br, di = ai - bi;
            re[j + h] = dr * wc[k] - di * ws[k];
            im[j + h] = dr * ws[k] + di * wc[k];
        } else {
            const float tr = br * wc[k] + bi * ws[k], ti = bi * wc[k] - br * ws[k];
            re[j + h] = ar - tr;
            im[j + h] = ai - ti;
            re[j] = ar + tr;
            im[j] = ai + ti;
        }
    }
}

// From Z (bit-reversed) to the packed spectrum X (natural order): X[k] = E + W^k O with E and O the transforms of
// the even and odd samples. Unit k handles bins k and N - k.
void Convolver::Stage::SplitUnits(int from, int to, float* outRe, float* outIm) {
    for (int k = from; k < to; ++k) {
        const int nk = (N - k) & (N - 1);
        const float zr = workRe[static_cast<std::size_t>(reversed[static_cast<std::size_t>(k)])];
        const float zi = workIm[static_cast<std::size_t>(reversed[static_cast<std::size_t>(k)])];
        const float yr = workRe[static_cast<std::size_t>(reversed[static_cast<std::size_t>(nk)])];
        const float yi = workIm[static_cast<std::size_t>(reversed[static_cast<std::size_t>(nk)])];
        if (k == 0) {
            outRe[0] = zr + zi; // DC
            outIm[0] = zr - zi; // Nyquist
            continue;
        }
        // E = (Z[k] + conj Z[N-k]) / 2, O = (Z[k] - conj Z[N-k]) / 2i
        const float er = 0.5f * (zr + yr), ei = 0.5f * (zi - yi);
        const float or_ = 0.5f * (zi + yi), oi = -0.5f * (zr - yr);
        const float wr = splitCos[static_cast<std::size_t>(k)], wi = splitSin[static_cast<std::size_t>(k)];
        outRe[k] = er + wr * or_ - wi * oi;
        outIm[k] = ei + wr * oi + wi * or_;
        if (nk != k) {
            // X[N-k] = conj E + W^(N-k) conj O
            const float vr = splitCos[static_cast<std::size_t>(nk)], vi = splitSin[static_cast<std::size_t>(nk)];
            outRe[nk] = er + vr * or_ + vi * oi;
            outIm[nk] = -ei - vr * oi + vi * or_;
        }
    }
}

// Unit u: bins 4q .. 4q + 3 of partition j times the spectrum j blocks old; partition 0 starts the sums. Bin 0
// holds two real values (DC and Nyquist), multiplied part by part.
void Convolver::Stage::MultiplyUnits(int from, int to) {
    const int perPartition = N / 4;
    while (from < to) {
        const int j = from / perPartition;
        const int first = from % perPartition;
        const int last = std::min(perPartition, first + (to - from));
        const int slot = (newest - j + M) % M;
        const float* xr = historyRe.data() + static_cast<std::size_t>(slot) * N;
        const float* xi = historyIm.data() + static_cast<std::size_t>(slot) * N;
        const float* hr = impulseRe.data() + static_cast<std::size_t>(j) * N;
        const float* hi = impulseIm.data() + static_cast<std::size_t>(j) * N;
        float* sr = sumRe.data();
        float* si = sumIm.data();
        const float dc = (j == 0 ? 0.0f : sr[0]) + xr[0] * hr[0];
        const float nyquist = (j == 0 ? 0.0f : si[0]) + xi[0] * hi[0];
        for (int q = first; q < last; ++q) {
            const int b = 4 * q;
            const Float4 ar = Float4::Load(xr + b), ai = Float4::Load(xi + b);
            const Float4 br = Float4::Load(hr + b), bi = Float4::Load(hi + b);
            Float4 pr = ar * br - ai * bi, pi = ar * bi + ai * br;
            if (j != 0) {
                pr += Float4::Load(sr + b);
                pi += Float4::Load(si + b);
            }
            pr.Store(sr + b);
            pi.Store(si + b);
        }
        if (first == 0) {
            sr[0] = dc;
            si[0] = nyquist;
        }
        from += last - first;
    }
}

// From the summed spectrum back to Z, written at bit-reversed positions for the inverse passes:
// Z[k] = E + i O with E = (X[k] + conj X[N-k]) / 2 and O = (X[k] - conj X[N-k]) W^-k / 2.
void Convolver::Stage::UnsplitUnits(int from, int to) {
    auto put = [&](int k, float r, float i) {
        workRe[static_cast<std::size_t>(reversed[static_cast<std::size_t>(k)])] = r;
        workIm[static_cast<std::size_t>(reversed[static_cast<std::size_t>(k)])] = i;
    };
    auto z = [&](float xr, float xi, float yr, float yi, int k, float& r, float& i) {
        // y is X[N-k]; W^-k = conj of the split twiddle
        const float er = 0.5f * (xr + yr), ei = 0.5f * (xi - yi);
        const float dr = 0.5f * (xr - yr), di = 0.5f * (xi + yi);
        const float wr = splitCos[static_cast<std::size_t>(k)], wi = -splitSin[static_cast<std::size_t>(k)];
        const float or_ = dr * wr - di * wi, oi = dr * wi + di * wr;
        r = er - oi;
        i = ei + or_;
    };
    for (int k = from; k < to; ++k) {
        if (k == 0) {
            const float dc = sumRe[0], nyquist = sumIm[0];
            put(0, 0.5f * (dc + nyquist), 0.5f * (dc - nyquist));
            continue;
        }
        const int nk = N - k;
        const float xr = sumRe[static_cast<std::size_t>(k)], xi = sumIm[static_cast<std::size_t>(k)];
        const float yr = sumRe[static_cast<std::size_t>(nk)], yi = sumIm[static_cast<std::size_t>(nk)];
        float r, i;
        z(xr, xi, yr, yi, k, r, i);
        put(k, r, i);
        if (nk != k) {
            z(yr, yi, xr, xi, nk, r, i);
            put(nk, r, i);
        }
    }
}

// Unit u of pass p: butterflies 4u .. 4u + 3 of the pass whose half-size is 1 << p.
void Convolver::Stage::InverseUnits(int from, int to) {
    const int perPass = N / 8;
    const int fused = 2 * perPass; // the first two passes run together, a 4-point transform per unit
    if (from < fused) {
        FourPointGroups(from, std::min(to, fused), true);
        from = std::min(to, fused);
    }
    while (from < to) {
        const int pass = from / perPass;
        const int first = from % perPass;
        const int last = std::min(perPass, first + (to - from));
        Butterflies(1 << pass, 4 * first, 4 * last, true);
        from += last - first;
    }
}

// The valid second half of the overlap-save result, added to the output ring where the stage's taps land.
void Convolver::Stage::OutputUnits(int from, int to, float* ring, int mask) {
    const std::int64_t block = jobStart / N - 1;
    const std::int64_t base = block * N + start - N;
    for (int n = N / 2 + 4 * from; n < N / 2 + 4 * to; ++n) {
        ring[(base + 2 * n) & mask] += workRe[static_cast<std::size_t>(n)];
        ring[(base + 2 * n + 1) & mask] += workIm[static_cast<std::size_t>(n)];
    }
}

void Convolver::Stage::Transform(const float* samples, int count, float* re, float* im) {
    std::fill(workRe.begin(), workRe.end(), 0.0f);
    std::fill(workIm.begin(), workIm.end(), 0.0f);
    for (int t = 0; t < count && t < 2 * N; ++t)
        (t % 2 == 0 ? workRe : workIm)[static_cast<std::size_t>(t / 2)] = samples[t];
    ForwardUnits(0, phaseUnits[kForward]);
    SplitUnits(0, phaseUnits[kSplit], re, im);
    const float scale = 1.0f / static_cast<float>(N); // the inverse passes gain N
    for (int k = 0; k < N; ++k) {
        re[k] *= scale;
        im[k] *= scale;
    }
}

Convolver::Convolver() = default;
Convolver::~Convolver() = default;

bool Convolver::DoInit() {
    schemeRow = -1;
    return true;
}

void Convolver::DoRelease() {
    stages.clear();
    inputRing.reset();
    outputRing.reset();
    ringMask = 0;
    schemeRow = -1;
}

bool Convolver::LoadImpulse(const float* samples, int length) {
    if (samples == nullptr || length < 1 || length > kConvolverMaxTaps) return false;
    const int row = FindConvolverPartitionScheme(length);
    if (row != schemeRow) {
        DoRelease();
        schemeRow = row;
        scheme = ConvolverPartitionScheme(row);
        int firstTap = kConvolverHeadTaps;
        for (int k = 0; k < scheme.stageCount; ++k) {
            auto stage = std::make_unique<Stage>();
            const PartitionStage& s = scheme.stages[static_cast<std::size_t>(k)];
            stage->Build(s.size, s.count, firstTap);
            firstTap += s.size * s.count;
            stages.push_back(std::move(stage));
        }
        const int ringSize = 4 * scheme.stages[static_cast<std::size_t>(scheme.stageCount - 1)].size;
        inputRing = std::make_unique<float[]>(static_cast<std::size_t>(ringSize));
        outputRing = std::make_unique<float[]>(static_cast<std::size_t>(ringSize));
        ringMask = ringSize - 1;
    }

    std::vector<float> taps(static_cast<std::size_t>(scheme.capacity), 0.0f);
    std::copy_n(samples, length, taps.begin());
    for (int v = 0; v < kHeadVectors; ++v) {
        const auto tap = [&](int lane) {
            return taps[static_cast<std::size_t>(kConvolverHeadTaps - 1 - (4 * v + lane))];
        };
        headTaps[v] = Float4(tap(0), tap(1), tap(2), tap(3));
    }
    for (auto& stage : stages) {
        for (int j = 0; j < stage->M; ++j) {
            const std::size_t at = static_cast<std::size_t>(j) * stage->N;
            stage->Transform(taps.data() + stage->start + at, stage->N, stage->impulseRe.data() + at,
                             stage->impulseIm.data() + at);
        }
    }
    DoReset();
    return true;
}

void Convolver::DoReset() {
    std::fill(std::begin(headHistory), std::end(headHistory), 0.0f);
    headPosition = 0;
    time = 0;
    if (inputRing) {
        std::fill_n(inputRing.get(), ringMask + 1, 0.0f);
        std::fill_n(outputRing.get(), ringMask + 1, 0.0f);
    }
    for (auto& stage : stages)
        stage->Clear();
}

void Convolver::Process(const float* input, float* const* outputs, int frames) {
    float* out0 = outputs[0];
    float* out1 = outputs[1];
    if (schemeRow < 0) {
        std::fill_n(out0, frames, 0.0f);
        std::fill_n(out1, frames, 0.0f);
        return;
    }
    constexpr int kChunk = 64; // the first stage's period: every period boundary falls on a chunk boundary
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, kChunk - static_cast<int>(time & (kChunk - 1)));
        ProcessChunk(input + done, out0 + done, out1 + done, n);
        done += n;
    }
}

void Convolver::ProcessChunk(const float* input, float* out0, float* out1, int frames) {
    for (auto& stage : stages) {
        if (time % stage->N == 0) stage->StartJob(time);
        (void)stage->Advance(frames * stage->unitsPerSample, inputRing.get(), outputRing.get(), ringMask);
    }
    for (int n = 0; n < frames; ++n) {
        const float x = input[n];
        const auto position = static_cast<int>(time & ringMask);
        inputRing[static_cast<std::size_t>(position)] = x;
        // history[p + 1 .. p + 128] holds x[n - 127] .. x[n]
        headHistory[headPosition] = x;
        headHistory[headPosition + kConvolverHeadTaps] = x;
        const float* window = headHistory + headPosition + 1;
        Float4 a0, a1, a2, a3;
        for (int v = 0; v < kHeadVectors; v += 4) {
            a0 += headTaps[v] * Float4::LoadUnaligned(window + 4 * v);
            a1 += headTaps[v + 1] * Float4::LoadUnaligned(window + 4 * v + 4);
            a2 += headTaps[v + 2] * Float4::LoadUnaligned(window + 4 * v + 8);
            a3 += headTaps[v + 3] * Float4::LoadUnaligned(window + 4 * v + 12);
        }
        float y = HorizontalSum((a0 + a1) + (a2 + a3));
        headPosition = (headPosition + 1) & (kConvolverHeadTaps - 1);
        y += outputRing[static_cast<std::size_t>(position)];
        outputRing[static_cast<std::size_t>(position)] = 0.0f;
        out0[n] = y;
        out1[n] = y;
        ++time;
    }
}

} // namespace MV::DSP
