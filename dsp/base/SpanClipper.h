#pragma once
// The drive pedals' four-times oversampled table clipper (TableClipper4x's arithmetic, sample for sample) run over a
// span of samples at a time. The span is laid out across time: each sub-sample phase of consecutive samples shares one
// vector, so that the history is read as shifted loads rather than lane shuffles, four samples at a time on the
// baseline and eight on the wide unit. Each output is the same sum of the same products in the same order as the
// sample-by-sample clipper's, less the products by a weight of 0 (one interpolating phase falls on an input, one
// decimating phase on the kernel's centre), which leave a finite sum as it is but for the sign of a zero: the baseline
// gives its samples bit for bit.

#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/curves/TableBase.h"
#include "gp/memory/Aligner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace MV::DSP {

class SpanClipper4x {
public:
    static constexpr int kLongestSpan = 64;
    static constexpr int kLead = 8; // room for the three samples before a span, keeping the span aligned

    // A span's input: the caller writes its samples at Samples()[0 .. count). The clipper writes the three samples
    // before them and pads them to a multiple of eight.
    struct Span {
        alignas(32) float data[kLead + kLongestSpan];
        float* Samples() { return data + kLead; }
        const float* Samples() const { return data + kLead; }
    };

    SpanClipper4x();
    // Takes the table's working entries and centre; call again whenever the table is rebuilt.
    void Bind(const WaveShapingTables::TableBase& table);
    void Reset();

    // Clips a span of `count` samples (at most kLongestSpan) into out[0 .. count), in two parts so that both inline
    // into the caller's loop, which a call would make save and restore its registers: Begin writes the three samples
    // before the span and the padding after it, early enough that those stores are done when the span's loads read
    // across them; Run, or RunWide in code built for the wide unit, then clips the span once its samples are written.
    // `out` has room for count rounded up to a multiple of eight. RunWide works eight samples at a time, within
    // rounding of the fused multiply-add of Run's result.
    void Begin(Span& u, int count);
    [[gnu::always_inline]] void Run(Span& u, float* out, int count) { RunSpan<Float4>(u, out, count); }
    // Flattened, so that no helper of the span's arithmetic is left as a call built without the wide unit: a vector
    // of eight passed to one would not travel in a register.
    [[gnu::target("avx2,fma"), gnu::flatten]] void RunWide(Span& u, float* out, int count) {
        RunSpan<Float8>(u, out, count);
    }

private:
    template <class Vector>
    [[gnu::always_inline]] inline void RunSpan(Span& u, float* out, int count);
    // Each weight repeated across the widest vector, so that either build reads it as a whole vector. The effects
    // that hold a clipper are allocated at 16 bytes (GP::SIMD::Aligner), so the wide build reads a row unaligned.
    static constexpr int kWeightLanes = 8;
    using Weight = float[kWeightLanes];
    template <class Vector>
    [[gnu::always_inline]] static Vector LoadWeight(const Weight& row) {
        if constexpr (sizeof(Vector) == 16)
            return Vector::Load(row);
        else
            return Vector::LoadUnaligned(row);
    }
    alignas(16) Weight interpolation[4][4] = {}; // [history tap, 0 the newest][sub-sample phase]
    alignas(16) Weight decimation[4][4] = {};    // [input sample, 0 the newest][sub-sample phase]
    const WaveShapingTables::TableEntry* table = nullptr;
    float lo = 0.0f, hi = 0.0f, centreFraction = 0.0f;
    float history[3] = {};   // the last three inputs, oldest first
    float shaped[4][3] = {}; // [phase]: that phase's shaped sub-samples of the last three inputs, oldest first
};
static_assert(alignof(SpanClipper4x) <= GP::SIMD::kAlignment, "a clipper lives in effects allocated at 16 bytes");

inline void SpanClipper4x::Begin(Span& u, int count) {
    float* const x = u.Samples();
    std::memcpy(x - 3, history, sizeof history);
    std::fill(x + count, x + ((count + 7) & ~7), 0.0f);
}

// Sub-sample p of input n is interpolated from inputs n .. n-3, shaped, and decimated with the same phase of inputs
// n .. n-3: both sums run along the span with the history just before it, lanes being consecutive inputs.
template <class Vector>
inline void SpanClipper4x::RunSpan(Span& u, float* out, int count) {
    constexpr int kLanes = static_cast<int>(sizeof(Vector) / sizeof(float));
    if (count <= 0) return;
    const int padded = (count + 7) & ~7;
    const float* const x = u.Samples();

    alignas(32) float sub[4][kLead + kLongestSpan];
    for (int p = 0; p < 4; ++p)
        std::memcpy(sub[p] + kLead - 3, shaped[p], sizeof shaped[p]);

    const Vector low(lo), high(hi), fraction(centreFraction);
    const auto w = [this](int tap, int p) __attribute__((always_inline)) {
        return LoadWeight<Vector>(interpolation[tap][p]);
    };
    const auto d = [this](int r, int p) __attribute__((always_inline)) {
        return LoadWeight<Vector>(decimation[r][p]);
    };
    // The table read of TableShaper, the index clamped and the fraction from the unclamped value, in two passes: the
    // whole span's indices and fractions, then its lookups, whose indices are read back long after they were stored.
    alignas(32) std::int32_t at[4][kLongestSpan];
    alignas(32) float step[4][kLongestSpan];
    const auto position = [&](int p, int n, Vector y) __attribute__((always_inline)) {
        y += fraction;
        const auto index = Truncate(Clamp(y, low, high) - low);
        Store(index, at[p] + n);
        (y - (ToFloat(index) + low)).Store(step[p] + n);
    };
    for (int n = 0; n < padded; n += kLanes) {
        const Vector u0 = Vector::LoadUnaligned(x + n), u1 = Vector::LoadUnaligned(x + n - 1),
                     u2 = Vector::LoadUnaligned(x + n - 2), u3 = Vector::LoadUnaligned(x + n - 3);
        // Phase 0 falls on the input before the newest, whose weight is 1 and the others' 0: the full sum is that
        // input, bit for bit for finite inputs (the fraction added after it makes any zero a positive one).
        position(0, n, u1);
#pragma GCC unroll 3
        for (int p = 1; p < 4; ++p)
            position(p, n, w(0, p) * u0 + w(1, p) * u1 + w(2, p) * u2 + w(3, p) * u3);
    }
    for (int n = 0; n < padded; n += kLanes) {
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
            Vector value, slope;
            GatherPairsAt(&table->value, at[p] + n, value, slope);
            (value + Vector::Load(step[p] + n) * slope).Store(sub[p] + kLead + n);
        }
    }

    for (int n = 0; n < count; n += kLanes) {
        Vector phase[4];
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            const float* s = sub[p] + kLead + n;
            phase[p] = d(0, p) * Vector::Load(s) + d(1, p) * Vector::LoadUnaligned(s - 1) +
                       d(2, p) * Vector::LoadUnaligned(s - 2) + d(3, p) * Vector::LoadUnaligned(s - 3);
        }
        // Phase 3 of the input before the newest falls on the kernel's centre: of its four weights only that one is
        // not 0, and its product alone is the full sum.
        phase[3] = d(1, 3) * Vector::LoadUnaligned(sub[3] + kLead + n - 1);
        // The phases summed as HorizontalSum sums a vector's lanes.
        ((phase[0] + phase[1]) + (phase[2] + phase[3])).StoreUnaligned(out + n);
    }

    std::memcpy(history, x + count - 3, sizeof history);
    for (int p = 0; p < 4; ++p)
        std::memcpy(shaped[p], sub[p] + kLead + count - 3, sizeof shaped[p]);
}

} // namespace MV::DSP
