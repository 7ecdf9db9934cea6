#pragma once
// Eight lanes of single-precision audio for the loops built for the wide vector unit (AVX2 with fused multiply-add):
// typically eight consecutive samples of one signal. Every function here is built for that unit, so a Float8 may
// only be used in code that runs on it, reached through VectorDispatch; the baseline build never executes any of it.
// The only place in the DSP library where AVX intrinsics appear.
//
// The functions ask for AVX2 alone, so that they inline into both wide builds: whether a product and a sum become a
// fused multiply-add is the caller's choice, made by the target of the loop they land in.

#include <immintrin.h>

#include <cstdint>

// Each function below is built for the wide unit. It inlines into code built for that unit, fused or not; a template
// that uses it must be inlined there too (the caller flattened), since out of line it would call across the two units'
// ways of passing vectors.
#define TOLVAR_WIDE_UNIT [[gnu::target("avx2")]] inline

namespace MV::DSP {

struct alignas(32) Float8 {
    __m256 v;

    TOLVAR_WIDE_UNIT Float8()
        : v(_mm256_setzero_ps()) {}
    TOLVAR_WIDE_UNIT Float8(float x)
        : v(_mm256_set1_ps(x)) {} // NOLINT: a scalar broadcasts to every lane
    TOLVAR_WIDE_UNIT explicit Float8(__m256 x)
        : v(x) {}

    TOLVAR_WIDE_UNIT static Float8 Load(const float* alignedEight) { return Float8(_mm256_load_ps(alignedEight)); }
    TOLVAR_WIDE_UNIT static Float8 LoadUnaligned(const float* eight) { return Float8(_mm256_loadu_ps(eight)); }
    TOLVAR_WIDE_UNIT void Store(float* alignedEight) const { _mm256_store_ps(alignedEight, v); }
    TOLVAR_WIDE_UNIT void StoreUnaligned(float* eight) const { _mm256_storeu_ps(eight, v); }
    TOLVAR_WIDE_UNIT float First() const { return _mm256_cvtss_f32(v); }

    TOLVAR_WIDE_UNIT Float8& operator+=(Float8 o) { return v = _mm256_add_ps(v, o.v), *this; }
    TOLVAR_WIDE_UNIT Float8& operator-=(Float8 o) { return v = _mm256_sub_ps(v, o.v), *this; }
    TOLVAR_WIDE_UNIT Float8& operator*=(Float8 o) { return v = _mm256_mul_ps(v, o.v), *this; }

    TOLVAR_WIDE_UNIT friend Float8 operator+(Float8 a, Float8 b) { return Float8(_mm256_add_ps(a.v, b.v)); }
    TOLVAR_WIDE_UNIT friend Float8 operator-(Float8 a, Float8 b) { return Float8(_mm256_sub_ps(a.v, b.v)); }
    TOLVAR_WIDE_UNIT friend Float8 operator*(Float8 a, Float8 b) { return Float8(_mm256_mul_ps(a.v, b.v)); }

    // As Float4's: a comparison gives lane masks (all bits set where true) for the bit operators.
    TOLVAR_WIDE_UNIT friend Float8 operator<=(Float8 a, Float8 b) {
        return Float8(_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS));
    }
    TOLVAR_WIDE_UNIT friend Float8 operator>(Float8 a, Float8 b) { return Float8(_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS)); }
    TOLVAR_WIDE_UNIT friend Float8 operator&(Float8 a, Float8 b) { return Float8(_mm256_and_ps(a.v, b.v)); }
    TOLVAR_WIDE_UNIT friend Float8 operator|(Float8 a, Float8 b) { return Float8(_mm256_or_ps(a.v, b.v)); }
};

// A comparison's lane masks as eight bits, lane 0 in bit 0.
TOLVAR_WIDE_UNIT int LaneBits(Float8 mask) {
    return _mm256_movemask_ps(mask.v);
}

// Lane by lane as Float4's: NaN in `a` gives `b`.
TOLVAR_WIDE_UNIT Float8 Min(Float8 a, Float8 b) {
    return Float8(_mm256_min_ps(a.v, b.v));
}
TOLVAR_WIDE_UNIT Float8 Max(Float8 a, Float8 b) {
    return Float8(_mm256_max_ps(a.v, b.v));
}
TOLVAR_WIDE_UNIT Float8 Clamp(Float8 x, Float8 lo, Float8 hi) {
    return Min(Max(x, lo), hi);
}
TOLVAR_WIDE_UNIT Float8 Abs(Float8 x) {
    return Float8(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), x.v));
}
// The lanes in the opposite order: lane j takes lane 7 - j.
TOLVAR_WIDE_UNIT Float8 Reversed(Float8 x) {
    return Float8(_mm256_permutevar8x32_ps(x.v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
}
// The same value, which the optimiser must now hold in a register: a loaded value that feeds several products is
// otherwise read from memory again for each of them.
TOLVAR_WIDE_UNIT Float8 InRegister(Float8 x) {
    asm("" : "+x"(x.v));
    return x;
}
// The largest of the eight lanes, for lanes that hold no NaN (in any order of the lanes the same value).
TOLVAR_WIDE_UNIT float MaxOfLanes(Float8 x) {
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(x.v), _mm256_extractf128_ps(x.v, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    return _mm_cvtss_f32(m);
}

// Eight 32-bit integer lanes: table indices.
struct alignas(32) Int8 {
    __m256i v;
    TOLVAR_WIDE_UNIT explicit Int8(__m256i x)
        : v(x) {}
};

// Rounds toward zero, as a C cast does. NaN and out-of-range lanes give INT_MIN: callers clamp first.
TOLVAR_WIDE_UNIT Int8 Truncate(Float8 x) {
    return Int8(_mm256_cvttps_epi32(x.v));
}
TOLVAR_WIDE_UNIT Float8 ToFloat(Int8 x) {
    return Float8(_mm256_cvtepi32_ps(x.v));
}

namespace Detail {
// The pairs at four indices: those of lanes 0 and 1 in `a`, of lanes 2 and 3 in `b`.
TOLVAR_WIDE_UNIT void LoadFourPairs(const __m64* p, __m128i index, __m128& a, __m128& b) {
    const auto i01 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index));
    const auto i23 = static_cast<std::uint64_t>(_mm_extract_epi64(index, 1));
    a = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::int32_t>(i01)),
                     p + static_cast<std::int32_t>(i01 >> 32));
    b = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::int32_t>(i23)),
                     p + static_cast<std::int32_t>(i23 >> 32));
}
} // namespace Detail

// Reads eight (first, second) float pairs from a table of pairs at the lanes' indices: one 64-bit load per lane, as
// Float4's GatherPairs reads four. The indices reach the address registers through 64-bit moves, not through memory.
TOLVAR_WIDE_UNIT void GatherPairs(const float* pairs, Int8 index, Float8& first, Float8& second) {
    const auto* p = reinterpret_cast<const __m64*>(pairs);
    __m128 a, b, c, d;
    Detail::LoadFourPairs(p, _mm256_castsi256_si128(index.v), a, b);
    Detail::LoadFourPairs(p, _mm256_extracti128_si256(index.v, 1), c, d);
    // Lanes 0 to 3 come from a and b, lanes 4 to 7 from c and d.
    const __m256 ac = _mm256_insertf128_ps(_mm256_castps128_ps256(a), c, 1);
    const __m256 bd = _mm256_insertf128_ps(_mm256_castps128_ps256(b), d, 1);
    first = Float8(_mm256_shuffle_ps(ac, bd, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float8(_mm256_shuffle_ps(ac, bd, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The eight indices as integers in memory.
TOLVAR_WIDE_UNIT void Store(Int8 x, std::int32_t* alignedEight) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(alignedEight), x.v);
}

// GatherPairs from eight indices stored well before the lookups: one sign-extending load each, where moving them out
// of a vector register takes two moves and two shifts for each four. Stored just before, they would wait for the
// store to be forwarded.
TOLVAR_WIDE_UNIT void GatherPairsAt(const float* pairs, const std::int32_t* at, Float8& first, Float8& second) {
    const auto* p = reinterpret_cast<const __m64*>(pairs);
    const auto pair = [&](int k) { return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p + at[k]), p + at[k + 1]); };
    const __m256 ac = _mm256_insertf128_ps(_mm256_castps128_ps256(pair(0)), pair(4), 1);
    const __m256 bd = _mm256_insertf128_ps(_mm256_castps128_ps256(pair(2)), pair(6), 1);
    first = Float8(_mm256_shuffle_ps(ac, bd, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float8(_mm256_shuffle_ps(ac, bd, _MM_SHUFFLE(3, 1, 3, 1)));
}

} // namespace MV::DSP

#undef TOLVAR_WIDE_UNIT
