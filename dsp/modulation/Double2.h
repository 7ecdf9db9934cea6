#pragma once
// Two lanes of double precision: the left and right channels of sections that need more than single precision.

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

    double Left() const { return _mm_cvtsd_f64(v); }
    double Right() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

    Double2& operator+=(Double2 o) { return v = _mm_add_pd(v, o.v), *this; }
    friend Double2 operator+(Double2 a, Double2 b) { return Double2(_mm_add_pd(a.v, b.v)); }
    friend Double2 operator-(Double2 a, Double2 b) { return Double2(_mm_sub_pd(a.v, b.v)); }
    friend Double2 operator*(Double2 a, Double2 b) { return Double2(_mm_mul_pd(a.v, b.v)); }
    friend Double2 operator/(Double2 a, Double2 b) { return Double2(_mm_div_pd(a.v, b.v)); }
};

} // namespace MV::DSP
