#pragma once
// Two lanes of double precision, side by side: the left and right channels of sections that need more than single
// precision, or two small filter networks that need its range and resolution. A small value type beside Float4
// (and, like it, one of the few places where vector intrinsics appear): each lane rounds as the scalar double
// arithmetic it replaces, operation by operation.

#include "dsp/base/Float4.h"

#include <emmintrin.h>

namespace MV::DSP {

struct alignas(16) Double2 {
    __m128d v;

    Double2()
        : v(_mm_setzero_pd()) {}
    Double2(double x)
        : v(_mm_set1_pd(x)) {} // NOLINT: a scalar broadcasts to both lanes
    Double2(double a, double b)
        : v(_mm_setr_pd(a, b)) {}
    explicit Double2(__m128d x)
        : v(x) {}

    static Double2 Load(const double* alignedTwo) { return Double2(_mm_load_pd(alignedTwo)); }
    // Lanes 0 and 1 of `f`, widened (exactly).
    static Double2 FromLow(Float4 f) { return Double2(_mm_cvtps_pd(f.v)); }

    double First() const { return _mm_cvtsd_f64(v); }
    double Second() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
    // Lane 0 in both lanes.
    Double2 BroadcastFirst() const { return Double2(_mm_unpacklo_pd(v, v)); }
    // (lane 1, 0): the second lane moved down, zero above it.
    Double2 ShiftDown() const { return Double2(_mm_unpackhi_pd(v, _mm_setzero_pd())); }
    // (lane 0, 0).
    Double2 FirstOnly() const { return Double2(_mm_move_sd(_mm_setzero_pd(), v)); }
    // Both lanes rounded to single precision, in lanes 0 and 1; lanes 2 and 3 are 0.
    Float4 ToFloat4() const { return Float4(_mm_cvtpd_ps(v)); }

    Double2& operator+=(Double2 o) { return v = _mm_add_pd(v, o.v), *this; }
    friend Double2 operator+(Double2 a, Double2 b) { return Double2(_mm_add_pd(a.v, b.v)); }
    friend Double2 operator-(Double2 a, Double2 b) { return Double2(_mm_sub_pd(a.v, b.v)); }
    friend Double2 operator*(Double2 a, Double2 b) { return Double2(_mm_mul_pd(a.v, b.v)); }
    friend Double2 operator/(Double2 a, Double2 b) { return Double2(_mm_div_pd(a.v, b.v)); }

    // Comparisons give lane masks (all bits set where true), false for NaN, for the bit operators.
    friend Double2 operator<(Double2 a, Double2 b) { return Double2(_mm_cmplt_pd(a.v, b.v)); }
    friend Double2 operator>(Double2 a, Double2 b) { return Double2(_mm_cmpgt_pd(a.v, b.v)); }
    friend Double2 operator>=(Double2 a, Double2 b) { return Double2(_mm_cmpge_pd(a.v, b.v)); }
    friend Double2 operator&(Double2 a, Double2 b) { return Double2(_mm_and_pd(a.v, b.v)); }
};

// Both lanes of a comparison's mask true.
inline bool AllLanes(Double2 mask) {
    return _mm_movemask_pd(mask.v) == 3;
}

// Per lane a < b ? a : b, as std::min(b, a): so a NaN `a` gives `b`.
inline Double2 Min(Double2 a, Double2 b) {
    return Double2(_mm_min_pd(a.v, b.v));
}
// Per lane a > b ? a : b, as std::max(b, a): so a NaN `a` gives `b`.
inline Double2 Max(Double2 a, Double2 b) {
    return Double2(_mm_max_pd(a.v, b.v));
}

} // namespace MV::DSP
