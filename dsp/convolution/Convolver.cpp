#include "dsp/convolution/Convolver.h"

#include "dsp/base/Float8.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace MV::DSP {

// One uniformly partitioned stage. Its spectra are those of 2N real samples, packed as N complex bins with the
// Nyquist value in the imaginary part of bin 0; a real transform of 2N points is a complex one of N points on the
// even and odd samples (z = x[2n] + i x[2n+1]) with a split step. The window is loaded in bit-reversed order and
// the forward passes decimate in time, so the spectra come out in natural order; the inverse passes decimate in
// frequency and leave bit-reversed order, which the output step reads back. Splitting, multiplying and unsplitting
// therefore run on whole vectors of neighbouring bins, and the only permutation is in the two scalar copy loops.
namespace {
// Storage on 32-byte boundaries, for the eight-lane loads of the wide unit.
template <class T>
struct WideAligned {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{32};
    WideAligned() = default;
    template <class U>
    WideAligned(const WideAligned<U>&) {} // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
    friend bool operator==(const WideAligned&, const WideAligned&) { return true; }
};
using Floats = std::vector<float, WideAligned<float>>;

template <class Vector>
constexpr int kLanes = static_cast<int>(sizeof(Vector) / sizeof(float));

// A loaded value that feeds two products: on eight lanes it is held in a register for both, where the optimiser
// would otherwise read it from memory again for the second.
template <class Vector>
[[gnu::always_inline]] inline Vector Held(Vector x) {
    if constexpr (kLanes<Vector> == 8)
        return InRegister(x);
    else
        return x;
}
} // namespace

struct Convolver::Stage {
    enum Phase : int { kLoad, kForward, kSplit, kMultiply, kUnsplit, kInverse, kOutput, kPhaseCount };

    int N = 0, M = 0, passes = 0;
    int start = 0;                // the stage's first tap
    std::vector<int> twiddleBase; // by half-size h: where its h twiddles e^(-2 pi i k / 2h) start
    Floats twiddleCos, twiddleSin;
    Floats splitCos, splitSin; // e^(-i pi k / N), k = 0 .. N
    std::vector<int> reversed;
    Floats workRe, workIm;
    // The partitions' spectra and the frequency-domain delay line of M slots, both grouped by eight bins: the M
    // partitions (or slots) of bins 8g .. 8g + 7 lie together at 8 M g, so the products of one group of bins read
    // two short runs of memory.
    Floats impulseRe, impulseIm;
    Floats historyRe, historyIm;
    Floats sumRe, sumIm;
    int newest = 0;

    // The running job: the block completed at jobStart is transformed, multiplied and added to the output.
    std::int64_t jobStart = 0;
    int phase = kPhaseCount;
    int unit = 0;
    int unitsPerSample = 0;
    int phaseUnits[kPhaseCount] = {};
    int phaseCost[kPhaseCount] = {}; // the work of one unit, in four-lane butterflies

    void Build(int size, int count, int firstTap);
    void Clear();
    void StartJob(std::int64_t now);
    // Runs about `budget` butterflies' worth of the job, on four or eight lanes: the same arithmetic lane by lane.
    template <class Vector>
    void Advance(int budget, const float* inputRing, float* outputRing, int ringMask);
    void LoadPartition(const float* samples, int count, int partition);

    void LoadWindow(int from, int to, const float* ring, int mask);
    template <class Vector>
    void ForwardUnits(int from, int to);
    // Writes the bins into a spectrum laid out in groups of eight, that of slot or partition 0 at re and im.
    template <class Vector>
    void SplitUnits(int from, int to, float* re, float* im);
    template <class Vector>
    void MultiplyUnits(int from, int to);
    template <class Vector, int kVectors>
    void MultiplyBins(int k);
    template <class Vector>
    void UnsplitUnits(int from, int to);
    template <class Vector>
    void InverseUnits(int from, int to);
    template <bool kForwardDirection, class Vector>
    void Butterflies(int h, int first, int last);
    template <bool kForwardDirection, class Vector>
    void TwoPasses(int h);
    template <bool kForwardDirection, class Vector>
    void TwoPassesOn(int h);
    template <bool kForwardDirection, class Vector>
    static void Butterfly(float* re, float* im, const float* wc, const float* ws, int h, int i);
    // Where bins 4q .. 4q + 3 of slot or partition 0 lie in a spectrum grouped by eight bins of M slots each.
    static int QuadOffset(int q, int m) { return (q >> 1) * 8 * m + (q & 1) * 4; }
    void FirstTwoPasses(int first, int last);
    void OutputUnits(int from, int to, float* ring, int mask);
};

namespace {
int Log2(int n) {
    int p = 0;
    while ((1 << p) < n)
        ++p;
    return p;
}

// The four neighbours of bin k = 4q .. 4q + 3 on the other side of the spectrum, N - k, in the order of k; for q = 0
// the first lane (bin N, that is bin 0) is the caller's to replace.
[[gnu::always_inline]] inline Float4 Mirrored(const float* v, int N, int k) {
    if (k == 0) return Float4(v[0], v[N - 1], v[N - 2], v[N - 3]);
    return Float4::LoadUnaligned(v + N - k - 3).Shuffle<3, 2, 1, 0>();
}
// The neighbours of bin k = 4 .. N - 4 (four lanes) or 8 .. N - 8 (eight) on the other side, N - k, N - k - 1 ...
template <class Vector>
inline Vector MirroredFrom(const float* v, int N, int k) {
    if constexpr (kLanes<Vector> == 8)
        return Reversed(Vector::LoadUnaligned(v + N - k - 7));
    else
        return Mirrored(v, N, k);
}

// Units q of four bins from `from` to `to`, through `bins(q, lanes)`: on eight lanes two units at a time from an even
// unit on, past the first two (bin 0 holds the two real values, and the mirror of bins 0 .. 7 wraps round).
template <class Vector, class Bins>
[[gnu::always_inline]] inline void ForEachBinGroup(int from, int to, Bins bins) {
    int q = from;
    if constexpr (kLanes<Vector> == 8) {
        for (; q < to && (q < 2 || (q & 1) != 0); ++q)
            bins.template operator()<Float4>(q);
        for (; q + 2 <= to; q += 2)
            bins.template operator()<Float8>(q);
    }
    for (; q < to; ++q)
        bins.template operator()<Float4>(q);
}
} // namespace

void Convolver::Stage::Build(int size, int count, int firstTap) {
    N = size;
    M = count;
    passes = Log2(N);
    start = firstTap;
    twiddleBase.assign(static_cast<std::size_t>(N), 0);
    // Each pass's twiddles start on an eight-float boundary, for aligned vector loads.
    twiddleCos.assign(static_cast<std::size_t>(N) + 8 * static_cast<std::size_t>(passes), 0.0f);
    twiddleSin.assign(twiddleCos.size(), 0.0f);
    int base = 0;
    for (int h = 1; h < N; h <<= 1) {
        twiddleBase[static_cast<std::size_t>(h)] = base;
        for (int k = 0; k < h; ++k) {
            const double a = -std::numbers::pi * k / h;
            twiddleCos[static_cast<std::size_t>(base + k)] = static_cast<float>(std::cos(a));
            twiddleSin[static_cast<std::size_t>(base + k)] = static_cast<float>(std::sin(a));
        }
        base += (h + 7) & ~7;
    }
    splitCos.resize(static_cast<std::size_t>(N) + 4);
    splitSin.resize(static_cast<std::size_t>(N) + 4);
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

    // A unit is four butterflies of a pass, four bins of the split, the products or the unsplit, or a group of four
    // positions of the window or the output with the two passes run beside it.
    phaseUnits[kLoad] = N / 4;
    phaseUnits[kForward] = (passes - 2) * N / 8;
    phaseUnits[kSplit] = N / 4;
    phaseUnits[kMultiply] = N / 4;
    phaseUnits[kUnsplit] = N / 4;
    phaseUnits[kInverse] = (passes - 2) * N / 8;
    phaseUnits[kOutput] = N / 4;
    for (int& cost : phaseCost)
        cost = 1;
    phaseCost[kLoad] = phaseCost[kSplit] = phaseCost[kUnsplit] = 2;
    phaseCost[kMultiply] = M;
    int total = 0;
    for (int p = 0; p < kPhaseCount; ++p)
        total += phaseUnits[p] * phaseCost[p];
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
    newest = newest + 1 == M ? 0 : newest + 1;
    phase = kLoad;
    unit = 0;
}

// The budget over a period is at least the job's work, and a phase overrun only runs ahead: every job ends within
// its period.
template <class Vector>
void Convolver::Stage::Advance(int budget, const float* inputRing, float* outputRing, int ringMask) {
    while (budget > 0 && phase < kPhaseCount) {
        const int cost = phaseCost[phase];
        // Units of one butterfly or two are counted without a division.
        const int units = cost == 1 ? budget : cost == 2 ? (budget + 1) >> 1 : (budget + cost - 1) / cost;
        const int to = std::min(phaseUnits[phase], unit + units);
        switch (phase) {
        case kLoad:
            LoadWindow(unit, to, inputRing, ringMask);
            break;
        case kForward:
            ForwardUnits<Vector>(unit, to);
            break;
        case kSplit:
            SplitUnits<Vector>(unit, to, historyRe.data() + 8 * newest, historyIm.data() + 8 * newest);
            break;
        case kMultiply:
            MultiplyUnits<Vector>(unit, to);
            break;
        case kUnsplit:
            UnsplitUnits<Vector>(unit, to);
            break;
        case kInverse:
            InverseUnits<Vector>(unit, to);
            break;
        case kOutput:
            OutputUnits(unit, to, outputRing, ringMask);
            break;
        }
        budget -= (to - unit) * cost;
        unit = to;
        if (unit == phaseUnits[phase]) {
            ++phase;
            unit = 0;
        }
    }
}

// The window of the last 2N input samples, even samples to the real parts and odd ones to the imaginary parts, at
// the bit-reversed positions the forward passes start from, each group of four positions run through the first two
// passes at once. The phase takes its groups in the order of their sources: unit u loads group g = rev(u) (reversed
// over the bits above the two lowest), whose position 4g + t holds the pair at N/4 rev(t) + u, rev(t) being t's two
// bits swapped. The units of a phase all run before the next phase starts, so their order is free.
void Convolver::Stage::LoadWindow(int from, int to, const float* ring, int mask) {
    const std::int64_t first = jobStart - 2 * static_cast<std::int64_t>(N);
    float* re = workRe.data();
    float* im = workIm.data();
    const int* r = reversed.data();
    const int quarter = N / 4;
    const auto single = [&](int u) {
        const int g = r[4 * u];
        for (int p = 4 * g; p < 4 * g + 4; ++p) {
            re[p] = ring[(first + 2 * r[p]) & mask];
            im[p] = ring[(first + 2 * r[p] + 1) & mask];
        }
        FirstTwoPasses(g, g + 1);
    };
    int u = from;
    for (; u < to && (u & 3) != 0; ++u)
        single(u);
    // Four units at a time: position t of the four groups reads four neighbouring pairs, eight floats that never
    // wrap round the ring (the window starts on a multiple of N), so that the two passes run across the four
    // groups, a group to a lane, as they are loaded.
    for (; u + 4 <= to; u += 4) {
        // Both loops unrolled, so that the vectors stay in registers rather than in arrays in memory.
        Float4 xr[4], xi[4];
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t) {
            const int source = ((t & 1) * 2 + (t >> 1)) * quarter + u;
            const float* pairs = ring + ((first + 2 * static_cast<std::int64_t>(source)) & mask);
            const Float4 low = Float4::LoadUnaligned(pairs), high = Float4::LoadUnaligned(pairs + 4);
            xr[t] = ShuffleTwo<0, 2, 0, 2>(low, high);
            xi[t] = ShuffleTwo<1, 3, 1, 3>(low, high);
        }
        const Float4 a0r = xr[0] + xr[1], a0i = xi[0] + xi[1];
        const Float4 a1r = xr[0] - xr[1], a1i = xi[0] - xi[1];
        const Float4 a2r = xr[2] + xr[3], a2i = xi[2] + xi[3];
        const Float4 tr = xi[2] - xi[3], ti = xr[3] - xr[2]; // (x2 - x3) times -i
        Float4 yr[4] = {a0r + a2r, a1r + tr, a0r - a2r, a1r - tr};
        Float4 yi[4] = {a0i + a2i, a1i + ti, a0i - a2i, a1i - ti};
        Transpose(yr[0], yr[1], yr[2], yr[3]);
        Transpose(yi[0], yi[1], yi[2], yi[3]);
#pragma GCC unroll 4
        for (int v = 0; v < 4; ++v) {
            const int g = r[4 * (u + v)];
            yr[v].Store(re + 4 * g);
            yi[v].Store(im + 4 * g);
        }
    }
    for (; u < to; ++u)
        single(u);
}

// Passes p >= 2 (the first two run with the load): unit u of pass p is butterflies 4u .. 4u + 3 of the pass whose
// half-size is 1 << p.
template <class Vector>
void Convolver::Stage::ForwardUnits(int from, int to) {
    const int perPass = N / 8, perPassLog = passes - 3;
    while (from < to) {
        const int pass = 2 + (from >> perPassLog);
        const int first = from & (perPass - 1);
        if (first == 0 && pass + 1 < passes && to - from >= 2 * perPass) {
            TwoPasses<true, Vector>(1 << pass);
            from += 2 * perPass;
            continue;
        }
        const int last = std::min(perPass, first + (to - from));
        Butterflies<true, Vector>(1 << pass, 4 * first, 4 * last);
        from += last - first;
    }
}

// Groups [first, last) of four values, in bit-reversed order, through the forward passes of half-size 1 and 2.
void Convolver::Stage::FirstTwoPasses(int first, int last) {
    float* re = workRe.data();
    float* im = workIm.data();
    for (int g = first; g < last; ++g) {
        float* r = re + 4 * g;
        float* i = im + 4 * g;
        const float a0r = r[0] + r[1], a0i = i[0] + i[1];
        const float a1r = r[0] - r[1], a1i = i[0] - i[1];
        const float a2r = r[2] + r[3], a2i = i[2] + i[3];
        const float tr = i[2] - i[3], ti = r[3] - r[2]; // (x2 - x3) times -i
        r[0] = a0r + a2r, i[0] = a0i + a2i;
        r[2] = a0r - a2r, i[2] = a0i - a2i;
        r[1] = a1r + tr, i[1] = a1i + ti;
        r[3] = a1r - tr, i[3] = a1i - ti;
    }
}

// Butterflies [first, last) of the pass with half-size h >= 4: forward by decimation in time (the twiddle on the
// second input), inverse by decimation in frequency with the conjugate twiddle (on the difference). Butterfly i is
// pair (j, j + h) with k = i mod h and j = (i / h) 2h + k.
template <bool kForwardDirection, class Vector>
void Convolver::Stage::Butterflies(int h, int first, int last) {
    float* re = workRe.data();
    float* im = workIm.data();
    const float* wc = twiddleCos.data() + twiddleBase[static_cast<std::size_t>(h)];
    const float* ws = twiddleSin.data() + twiddleBase[static_cast<std::size_t>(h)];
    int i = first;
    if constexpr (kLanes<Vector> == 8) {
        // Eight neighbouring butterflies share their pass's group where the half-size is eight or more.
        if (h >= 8) {
            if ((i & 4) != 0 && i < last) {
                Butterfly<kForwardDirection, Float4>(re, im, wc, ws, h, i);
                i += 4;
            }
            for (; i + 8 <= last; i += 8)
                Butterfly<kForwardDirection, Float8>(re, im, wc, ws, h, i);
        }
    }
    for (; i < last; i += 4)
        Butterfly<kForwardDirection, Float4>(re, im, wc, ws, h, i);
}

// Two whole passes at once, each value loaded and stored once for both: forward, half-sizes h and 2h (h >= 4);
// inverse, h and h / 2 (h >= 8). Every butterfly is the one that Butterfly forms, with the same twiddle.
template <bool kForwardDirection, class Vector>
void Convolver::Stage::TwoPasses(int h) {
    if constexpr (kLanes<Vector> == 8) {
        if ((kForwardDirection ? h : h / 2) >= 8) {
            TwoPassesOn<kForwardDirection, Float8>(h);
            return;
        }
    }
    TwoPassesOn<kForwardDirection, Float4>(h);
}

// Of the four values x0 .. x3 a quarter of the span apart, forward: (x0, x1) and (x2, x3) by the twiddle k of
// half-size h, then (x0, x2) and (x1, x3) by the twiddles k and k + h of half-size 2h; inverse: (x0, x2) and
// (x1, x3) by the twiddles k and k + h / 2 of half-size h, then (x0, x1) and (x2, x3) by the twiddle k of h / 2.
template <bool kForwardDirection, class Vector>
inline void Convolver::Stage::TwoPassesOn(int h) {
    constexpr int kWidth = kLanes<Vector>;
    float* re = workRe.data();
    float* im = workIm.data();
    const int quarter = kForwardDirection ? h : h / 2;
    const int outer = kForwardDirection ? 2 * h : h / 2; // the half-size of the second pass
    const float* wc1 = twiddleCos.data() + twiddleBase[static_cast<std::size_t>(h)];
    const float* ws1 = twiddleSin.data() + twiddleBase[static_cast<std::size_t>(h)];
    const float* wc2 = twiddleCos.data() + twiddleBase[static_cast<std::size_t>(outer)];
    const float* ws2 = twiddleSin.data() + twiddleBase[static_cast<std::size_t>(outer)];
    // Forward by decimation in time (the twiddle on the second input), inverse by decimation in frequency with the
    // conjugate twiddle (on the difference).
    const auto butterfly = [](Vector& ar, Vector& ai, Vector& br, Vector& bi, Vector c, Vector s) {
        if constexpr (kForwardDirection) {
            const Vector tr = br * c - bi * s, ti = br * s + bi * c;
            br = ar - tr;
            bi = ai - ti;
            ar = ar + tr;
            ai = ai + ti;
        } else {
            const Vector dr = ar - br, di = ai - bi;
            ar = ar + br;
            ai = ai + bi;
            br = dr * c + di * s;
            bi = di * c - dr * s;
        }
    };
    for (int b = 0; b < N; b += 4 * quarter) {
        for (int k = 0; k < quarter; k += kWidth) {
            const int x0 = b + k, x1 = x0 + quarter, x2 = x1 + quarter, x3 = x2 + quarter;
            Vector r0 = Vector::Load(re + x0), i0 = Vector::Load(im + x0);
            Vector r1 = Vector::Load(re + x1), i1 = Vector::Load(im + x1);
            Vector r2 = Vector::Load(re + x2), i2 = Vector::Load(im + x2);
            Vector r3 = Vector::Load(re + x3), i3 = Vector::Load(im + x3);
            if constexpr (kForwardDirection) {
                const Vector c = Vector::Load(wc1 + k), s = Vector::Load(ws1 + k);
                butterfly(r0, i0, r1, i1, c, s);
                butterfly(r2, i2, r3, i3, c, s);
                butterfly(r0, i0, r2, i2, Vector::Load(wc2 + k), Vector::Load(ws2 + k));
                butterfly(r1, i1, r3, i3, Vector::Load(wc2 + k + h), Vector::Load(ws2 + k + h));
            } else {
                butterfly(r0, i0, r2, i2, Vector::Load(wc1 + k), Vector::Load(ws1 + k));
                butterfly(r1, i1, r3, i3, Vector::Load(wc1 + k + quarter), Vector::Load(ws1 + k + quarter));
                const Vector c = Vector::Load(wc2 + k), s = Vector::Load(ws2 + k);
                butterfly(r0, i0, r1, i1, c, s);
                butterfly(r2, i2, r3, i3, c, s);
            }
            r0.Store(re + x0), i0.Store(im + x0);
            r1.Store(re + x1), i1.Store(im + x1);
            r2.Store(re + x2), i2.Store(im + x2);
            r3.Store(re + x3), i3.Store(im + x3);
        }
    }
}

// Butterflies i .. i + lanes - 1, all in one group of the pass.
template <bool kForwardDirection, class Vector>
inline void Convolver::Stage::Butterfly(float* re, float* im, const float* wc, const float* ws, int h, int i) {
    const int k = i & (h - 1);
    const int j = (i - k) * 2 + k;
    const Vector c = Vector::Load(wc + k), s = Vector::Load(ws + k);
    const Vector ar = Vector::Load(re + j), ai = Vector::Load(im + j);
    const Vector br = Vector::Load(re + j + h), bi = Vector::Load(im + j + h);
    if constexpr (kForwardDirection) {
        const Vector tr = br * c - bi * s, ti = br * s + bi * c;
        (ar + tr).Store(re + j);
        (ai + ti).Store(im + j);
        (ar - tr).Store(re + j + h);
        (ai - ti).Store(im + j + h);
    } else {
        (ar + br).Store(re + j);
        (ai + bi).Store(im + j);
        const Vector dr = ar - br, di = ai - bi;
        (dr * c + di * s).Store(re + j + h);
        (di * c - dr * s).Store(im + j + h);
    }
}

// From Z to the packed spectrum X, both in natural order: X[k] = E + W^k O with E = (Z[k] + conj Z[N-k]) / 2 and
// O = (Z[k] - conj Z[N-k]) / 2i the transforms of the even and odd samples. Unit q handles bins 4q .. 4q + 3.
template <class Vector>
void Convolver::Stage::SplitUnits(int from, int to, float* outRe, float* outIm) {
    // Read once: the stores could reach the members for all the compiler knows.
    const float* re = workRe.data();
    const float* im = workIm.data();
    const float* splitRe = splitCos.data();
    const float* splitIm = splitSin.data();
    const int n = N, m = M;
    ForEachBinGroup<Vector>(from, to, [&]<class V>(int q) {
        const int k = 4 * q;
        const V half(0.5f);
        const V zr = V::Load(re + k), zi = V::Load(im + k);
        const V yr = MirroredFrom<V>(re, n, k), yi = MirroredFrom<V>(im, n, k);
        const V er = half * (zr + yr), ei = half * (zi - yi);
        const V odr = half * (zi + yi), odi = half * (yr - zr);
        const V wr = V::LoadUnaligned(splitRe + k), wi = V::LoadUnaligned(splitIm + k);
        (er + wr * odr - wi * odi).Store(outRe + QuadOffset(q, m));
        (ei + wr * odi + wi * odr).Store(outIm + QuadOffset(q, m));
        if (k == 0) {
            outRe[0] = re[0] + im[0]; // DC
            outIm[0] = re[0] - im[0]; // Nyquist
        }
    });
}

// Unit q: bins 4q .. 4q + 3 of every partition times the spectrum as many blocks old, summed in registers. Each
// sum of products is a chain of M additions; neighbouring units run side by side, so that their chains overlap.
template <class Vector>
void Convolver::Stage::MultiplyUnits(int from, int to) {
    int q = from;
    if constexpr (kLanes<Vector> == 8) {
        // Eight lanes take the two units of a group of eight bins at once.
        if ((q & 1) != 0 && q < to) {
            MultiplyBins<Float4, 1>(4 * q);
            ++q;
        }
        for (; q + 4 <= to; q += 4)
            MultiplyBins<Float8, 2>(4 * q);
        for (; q + 2 <= to; q += 2)
            MultiplyBins<Float8, 1>(4 * q);
    }
    for (; q + 2 <= to; q += 2)
        MultiplyBins<Float4, 2>(4 * q);
    if (q < to) MultiplyBins<Float4, 1>(4 * q);
}

// kVectors vectors of neighbouring bins from bin k on, each inside one group of eight. Bin 0 holds two real values
// (DC and Nyquist), multiplied part by part.
template <class Vector, int kVectors>
inline void Convolver::Stage::MultiplyBins(int k) {
    constexpr int kWidth = kLanes<Vector>;
    const float* xr[kVectors];
    const float* xi[kVectors];
    const float* hr[kVectors];
    const float* hi[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        const int bin = k + v * kWidth;
        const std::size_t at = static_cast<std::size_t>(8 * M * (bin >> 3) + (bin & 7));
        xr[v] = historyRe.data() + at;
        xi[v] = historyIm.data() + at;
        hr[v] = impulseRe.data() + at;
        hi[v] = impulseIm.data() + at;
    }
    Vector pr[kVectors], pi[kVectors], qr[kVectors], qi[kVectors];
    const auto product = [&](int slot, int partition) {
#pragma GCC unroll 2
        for (int v = 0; v < kVectors; ++v) {
            // Each value feeds two products; loaded once, it stays in a register for both.
            const Vector ar = Held(Vector::Load(xr[v] + 8 * slot));
            const Vector ai = Held(Vector::Load(xi[v] + 8 * slot));
            const Vector br = Held(Vector::Load(hr[v] + 8 * partition));
            const Vector bi = Held(Vector::Load(hi[v] + 8 * partition));
            pr[v] += ar * br;
            qr[v] += ai * bi;
            pi[v] += ar * bi;
            qi[v] += ai * br;
        }
    };
    // Partition j pairs with the slot j blocks older than the newest, going back round the ring.
    for (int j = 0; j <= newest; ++j)
        product(newest - j, j);
    for (int j = newest + 1; j < M; ++j)
        product(M + newest - j, j);
    float* sr = sumRe.data() + k;
    float* si = sumIm.data() + k;
    for (int v = 0; v < kVectors; ++v) {
        (pr[v] - qr[v]).Store(sr + v * kWidth);
        (pi[v] + qi[v]).Store(si + v * kWidth);
    }
    if (k == 0) {
        sr[0] = pr[0].First();
        si[0] = qr[0].First();
    }
}

// From the summed spectrum back to Z in natural order, for the inverse passes:
// Z[k] = E + i O with E = (X[k] + conj X[N-k]) / 2 and O = (X[k] - conj X[N-k]) W^-k / 2.
template <class Vector>
void Convolver::Stage::UnsplitUnits(int from, int to) {
    float* re = workRe.data();
    float* im = workIm.data();
    const float* sr = sumRe.data();
    const float* si = sumIm.data();
    const float* splitRe = splitCos.data();
    const float* splitIm = splitSin.data();
    const int n = N;
    ForEachBinGroup<Vector>(from, to, [&]<class V>(int q) {
        const int k = 4 * q;
        const V half(0.5f);
        const V xr = V::Load(sr + k), xi = V::Load(si + k);
        const V yr = MirroredFrom<V>(sr, n, k), yi = MirroredFrom<V>(si, n, k);
        const V er = half * (xr + yr), ei = half * (xi - yi);
        const V dr = half * (xr - yr), di = half * (xi + yi);
        // W^-k is the conjugate of the split twiddle.
        const V wr = V::LoadUnaligned(splitRe + k), wi = V::LoadUnaligned(splitIm + k);
        const V odr = dr * wr + di * wi, odi = di * wr - dr * wi;
        (er - odi).Store(re + k);
        (ei + odr).Store(im + k);
        if (k == 0) {
            const float dc = sr[0], nyquist = si[0];
            re[0] = 0.5f * (dc + nyquist);
            im[0] = 0.5f * (dc - nyquist);
        }
    });
}

// Unit u of pass p: butterflies 4u .. 4u + 3 of the pass whose half-size is N >> (p + 1), down to half-size 4; the
// last two passes run with the output.
template <class Vector>
void Convolver::Stage::InverseUnits(int from, int to) {
    const int perPass = N / 8, perPassLog = passes - 3;
    while (from < to) {
        const int pass = from >> perPassLog;
        const int first = from & (perPass - 1);
        if (first == 0 && pass + 1 < passes - 2 && to - from >= 2 * perPass) {
            TwoPasses<false, Vector>(N >> (pass + 1));
            from += 2 * perPass;
            continue;
        }
        const int last = std::min(perPass, first + (to - from));
        Butterflies<false, Vector>(N >> (pass + 1), 4 * first, 4 * last);
        from += last - first;
    }
}

// The valid second half of the overlap-save result added to the output ring where the stage's taps land. Unit u
// runs the four positions of group g = rev(u) (as the load takes them) through the inverse passes of half-size 2 and
// 1 (the conjugate twiddle is i). Of the four, the odd positions 4g + 1 and 4g + 3 are the bit-reversed places of
// samples N/2 + u and 3N/4 + u, the valid ones; the even two are not formed. The units of a phase all run before its
// output is due, so their order is free.
void Convolver::Stage::OutputUnits(int from, int to, float* ring, int mask) {
    const std::int64_t block = (jobStart >> passes) - 1;
    // Where the pairs of samples N/2 + u and 3N/4 + u land, for u = 0.
    const std::int64_t first = block * N + start, second = first + N / 2;
    const float* re = workRe.data();
    const float* im = workIm.data();
    const int* rev = reversed.data();
    const auto single = [&](int u) {
        const int g = rev[4 * u];
        const float* r = re + 4 * g;
        const float* i = im + 4 * g;
        const float b0r = r[0] + r[2], b0i = i[0] + i[2];
        const float b2r = r[0] - r[2], b2i = i[0] - i[2];
        const float b1r = r[1] + r[3], b1i = i[1] + i[3];
        const float b3r = i[3] - i[1], b3i = r[1] - r[3]; // (x1 - x3) times i
        const std::int64_t n1 = first + 2 * u, n3 = second + 2 * u;
        ring[n1 & mask] += b0r - b1r;
        ring[(n1 + 1) & mask] += b0i - b1i;
        ring[n3 & mask] += b2r - b3r;
        ring[(n3 + 1) & mask] += b2i - b3i;
    };
    int u = from;
    for (; u < to && (u & 3) != 0; ++u)
        single(u);
    // Four units at a time: their groups transposed so that position t of the four lies in one vector, a unit to a
    // lane; their samples are then four neighbouring pairs in each half, eight floats that never wrap round the ring
    // (the stage's taps start on a multiple of 64).
    for (; u + 4 <= to; u += 4) {
        Float4 xr[4], xi[4];
#pragma GCC unroll 4
        for (int v = 0; v < 4; ++v) {
            const int g = rev[4 * (u + v)];
            xr[v] = Float4::Load(re + 4 * g);
            xi[v] = Float4::Load(im + 4 * g);
        }
        Transpose(xr[0], xr[1], xr[2], xr[3]);
        Transpose(xi[0], xi[1], xi[2], xi[3]);
        const Float4 b0r = xr[0] + xr[2], b0i = xi[0] + xi[2];
        const Float4 b2r = xr[0] - xr[2], b2i = xi[0] - xi[2];
        const Float4 b1r = xr[1] + xr[3], b1i = xi[1] + xi[3];
        const Float4 b3r = xi[3] - xi[1], b3i = xr[1] - xr[3];
        const Float4 y1r = b0r - b1r, y1i = b0i - b1i;
        const Float4 y3r = b2r - b3r, y3i = b2i - b3i;
        float* p1 = ring + ((first + 2 * u) & mask);
        float* p3 = ring + ((second + 2 * u) & mask);
        (Float4::LoadUnaligned(p1) + InterleaveLow(y1r, y1i)).StoreUnaligned(p1);
        (Float4::LoadUnaligned(p1 + 4) + InterleaveLow(SwapHalves(y1r), SwapHalves(y1i))).StoreUnaligned(p1 + 4);
        (Float4::LoadUnaligned(p3) + InterleaveLow(y3r, y3i)).StoreUnaligned(p3);
        (Float4::LoadUnaligned(p3 + 4) + InterleaveLow(SwapHalves(y3r), SwapHalves(y3i))).StoreUnaligned(p3 + 4);
    }
    for (; u < to; ++u)
        single(u);
}

void Convolver::Stage::LoadPartition(const float* samples, int count, int partition) {
    std::fill(workRe.begin(), workRe.end(), 0.0f);
    std::fill(workIm.begin(), workIm.end(), 0.0f);
    for (int t = 0; t < count && t < 2 * N; ++t)
        (t % 2 == 0 ? workRe : workIm)[static_cast<std::size_t>(reversed[static_cast<std::size_t>(t / 2)])] =
            samples[t];
    FirstTwoPasses(0, N / 4);
    ForwardUnits<Float4>(0, phaseUnits[kForward]);
    float* re = impulseRe.data() + 8 * partition;
    float* im = impulseIm.data() + 8 * partition;
    SplitUnits<Float4>(0, phaseUnits[kSplit], re, im);
    const Float4 scale(1.0f / static_cast<float>(N));
    for (int q = 0; q < N / 4; ++q) {
        (Float4::Load(re + QuadOffset(q, M)) * scale).Store(re + QuadOffset(q, M));
        (Float4::Load(im + QuadOffset(q, M)) * scale).Store(im + QuadOffset(q, M));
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
    for (int j = 0; j < kConvolverHeadTaps; ++j) {
        headTapValues[j] = taps[static_cast<std::size_t>(kConvolverHeadTaps - 1 - j)];
        headTaps[j] = Float4(headTapValues[j]);
    }
    for (auto& stage : stages)
        for (int j = 0; j < stage->M; ++j)
            stage->LoadPartition(taps.data() + stage->start + static_cast<std::size_t>(j) * stage->N, stage->N, j);
    DoReset();
    return true;
}

void Convolver::DoReset() {
    std::fill(std::begin(headInput), std::end(headInput), 0.0f);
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
    if (ActiveVectorUnit() == VectorUnit::Wide)
        RunWide(input, out0, out1, frames);
    else
        Run<Float4>(input, out0, out1, frames);
}

void Convolver::RunWide(const float* input, float* out0, float* out1, int frames) {
    Run<Float8>(input, out0, out1, frames);
}

template <class Vector>
void Convolver::Run(const float* input, float* out0, float* out1, int frames) {
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, kChunk - static_cast<int>(time & (kChunk - 1)));
        ProcessChunk<Vector>(input + done, out0 + done, out1 + done, n);
        done += n;
    }
}

// The head over the chunk, three vectors of outputs at a time, then two and one, each from four partial sums so that
// no addition waits for the one before. Every output sums the same products in the same order whatever the width
// or the grouping. Three vectors keep their twelve sums in registers, with a tap and a product beside them; each
// tap, broadcast once, serves all three.
template <class Vector>
void Convolver::RunHead(float* head, int frames) const {
    constexpr int kLanes = static_cast<int>(sizeof(Vector) / sizeof(float));
    const auto tap = [this](int j) {
        if constexpr (std::is_same_v<Vector, Float4>)
            return headTaps[j];
        else
            return Vector(headTapValues[j]);
    };
    const auto outputs = [&]<int kVectors>(int n) {
        const float* w = headInput + n + 1;
        Vector sum[kVectors][4];
        for (int j = 0; j < kConvolverHeadTaps; j += 4) {
            // The window's address is hidden from the optimiser, which would otherwise keep inputs loaded here for
            // the steps that read them again, and make room for them by moving the sums out to memory.
            const float* x = w + j;
            asm("" : "+r"(x));
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                const Vector t = tap(j + r);
#pragma GCC unroll 3
                for (int v = 0; v < kVectors; ++v)
                    sum[v][r] += t * Vector::LoadUnaligned(x + r + v * kLanes);
            }
        }
#pragma GCC unroll 3
        for (int v = 0; v < kVectors; ++v)
            ((sum[v][0] + sum[v][1]) + (sum[v][2] + sum[v][3])).Store(head + n + v * kLanes);
    };
    int n = 0;
    for (; n + 3 * kLanes <= frames; n += 3 * kLanes)
        outputs.template operator()<3>(n);
    if (n + 2 * kLanes <= frames) {
        outputs.template operator()<2>(n);
        n += 2 * kLanes;
    }
    for (; n < frames; n += kLanes) // the last group may read past the chunk; those outputs are not used
        outputs.template operator()<1>(n);
}

template <class Vector>
void Convolver::ProcessChunk(const float* input, float* out0, float* out1, int frames) {
    for (auto& stage : stages) {
        if ((time & (stage->N - 1)) == 0) stage->StartJob(time);
        stage->Advance<Vector>(frames * stage->unitsPerSample, inputRing.get(), outputRing.get(), ringMask);
    }
    float* history = headInput + kConvolverHeadTaps;
    std::copy_n(input, frames, history);
    alignas(32) float head[kChunk];
    RunHead<Vector>(head, frames);
    std::copy_n(headInput + frames, kConvolverHeadTaps, headInput);

    // A chunk never wraps round the rings: their size is a multiple of the chunk's.
    const auto position = static_cast<std::size_t>(time & ringMask);
    std::copy_n(input, frames, inputRing.get() + position);
    float* out = outputRing.get() + position;
    constexpr int kWidth = static_cast<int>(sizeof(Vector) / sizeof(float));
    int n = 0;
    for (; n + kWidth <= frames; n += kWidth) {
        const Vector y = Vector::Load(head + n) + Vector::LoadUnaligned(out + n);
        Vector().StoreUnaligned(out + n);
        y.StoreUnaligned(out0 + n);
        y.StoreUnaligned(out1 + n);
    }
    for (; n < frames; ++n) {
        const float y = head[n] + out[n];
        out[n] = 0.0f;
        out0[n] = y;
        out1[n] = y;
    }
    time += frames;
}

} // namespace MV::DSP
