#include "dsp/base/SpanClipper.h"

#include "dsp/base/CatmullRom.h"
#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"

#include <algorithm>
#include <cstring>

namespace MV::DSP {

SpanClipper4x::SpanClipper4x() {
    for (int tap = 0; tap < 4; ++tap)
        for (int p = 0; p < 4; ++p)
            interpolation[tap][p] = static_cast<float>(CatmullRomWeight(tap - 2, 1.0f - static_cast<float>(p) / 4.0f));
    for (int r = 0; r < 4; ++r) {
        for (int p = 0; p < 4; ++p) {
            const int k = p + 1 + 4 * r;
            decimation[r][p] = static_cast<float>(CatmullRomWeight(k / 4 - 2, static_cast<float>(k % 4) / 4.0f) / 4.0f);
        }
    }
}

void SpanClipper4x::Bind(const WaveShapingTables::TableBase& t) {
    table = t.WorkingTable();
    lo = -static_cast<float>(t.CentreIndex());
    hi = lo + static_cast<float>(t.Size() - 1);
    centreFraction = t.CentreFraction();
}

void SpanClipper4x::Reset() {
    std::fill_n(history, 3, 0.0f);
    std::fill_n(&shaped[0][0], 12, 0.0f);
}

// Sub-sample p of input n is interpolated from inputs n .. n-3, shaped, and decimated with the same phase of inputs
// n .. n-3: both sums run along the span with the history just before it, lanes being consecutive inputs.
template <class Vector>
inline void SpanClipper4x::RunSpan(Span& u, float* out, int count) {
    constexpr int kLanes = static_cast<int>(sizeof(Vector) / sizeof(float));
    if (count <= 0) return;
    const int padded = (count + 7) & ~7;
    float* const x = u.Samples();
    std::memcpy(x - 3, history, sizeof history);
    std::fill(x + count, x + padded, 0.0f);

    alignas(32) float sub[4][kLead + kLongestSpan];
    for (int p = 0; p < 4; ++p)
        std::memcpy(sub[p] + kLead - 3, shaped[p], sizeof shaped[p]);

    const Vector low(lo), high(hi), fraction(centreFraction);
    const Vector w[4][4] = {
        {interpolation[0][0], interpolation[0][1], interpolation[0][2], interpolation[0][3]},
        {interpolation[1][0], interpolation[1][1], interpolation[1][2], interpolation[1][3]},
        {interpolation[2][0], interpolation[2][1], interpolation[2][2], interpolation[2][3]},
        {interpolation[3][0], interpolation[3][1], interpolation[3][2], interpolation[3][3]},
    };
    // The table read of TableShaper, the index clamped and the fraction from the unclamped value, in two passes: the
    // whole span's indices and fractions, then its lookups, whose indices are read back long after they were stored.
    alignas(32) std::int32_t at[4][kLongestSpan];
    alignas(32) float step[4][kLongestSpan];
    for (int n = 0; n < padded; n += kLanes) {
        const Vector u0 = Vector::LoadUnaligned(x + n), u1 = Vector::LoadUnaligned(x + n - 1),
                     u2 = Vector::LoadUnaligned(x + n - 2), u3 = Vector::LoadUnaligned(x + n - 3);
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
            const Vector y = w[0][p] * u0 + w[1][p] * u1 + w[2][p] * u2 + w[3][p] * u3 + fraction;
            const auto index = Truncate(Clamp(y, low, high) - low);
            Store(index, at[p] + n);
            (y - (ToFloat(index) + low)).Store(step[p] + n);
        }
    }
    for (int n = 0; n < padded; n += kLanes) {
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
            Vector value, slope;
            GatherPairsAt(&table->value, at[p] + n, value, slope);
            (value + Vector::Load(step[p] + n) * slope).Store(sub[p] + kLead + n);
        }
    }

    const Vector d[4][4] = {
        {decimation[0][0], decimation[0][1], decimation[0][2], decimation[0][3]},
        {decimation[1][0], decimation[1][1], decimation[1][2], decimation[1][3]},
        {decimation[2][0], decimation[2][1], decimation[2][2], decimation[2][3]},
        {decimation[3][0], decimation[3][1], decimation[3][2], decimation[3][3]},
    };
    for (int n = 0; n < count; n += kLanes) {
        Vector phase[4];
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
            const float* s = sub[p] + kLead + n;
            phase[p] = d[0][p] * Vector::Load(s) + d[1][p] * Vector::LoadUnaligned(s - 1) +
                       d[2][p] * Vector::LoadUnaligned(s - 2) + d[3][p] * Vector::LoadUnaligned(s - 3);
        }
        // The phases summed as HorizontalSum sums a vector's lanes.
        ((phase[0] + phase[1]) + (phase[2] + phase[3])).StoreUnaligned(out + n);
    }

    std::memcpy(history, x + count - 3, sizeof history);
    for (int p = 0; p < 4; ++p)
        std::memcpy(shaped[p], sub[p] + kLead + count - 3, sizeof shaped[p]);
}

void SpanClipper4x::Run(Span& u, float* out, int count) {
    RunSpan<Float4>(u, out, count);
}

void SpanClipper4x::RunWide(Span& u, float* out, int count) {
    RunSpan<Float8>(u, out, count);
}

} // namespace MV::DSP
