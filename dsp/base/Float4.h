#pragma once
// Four lanes of single-precision audio: both channels, or several filter sections, side by side. With its
// eight-lane twin (Float8.h) and the two-lane doubles (Double2.h) the only place in the DSP library where vector
// intrinsics appear; effects write plain arithmetic on these values.

#include <emmintrin.h>
#include <xmmintrin.h>

#include <bit>
#include <cstdint>

namespace MV::DSP {

struct Int4;

struct alignas(16) Float4 {
    __m128 v;

    Float4()
        : v(_mm_setzero_ps()) {}
    Float4(float x)
        : v(_mm_set1_ps(x)) {} // NOLINT: a scalar broadcasts to every lane
    Float4(float a, float b, float c, float d)
        : v(_mm_setr_ps(a, b, c, d)) {}
    explicit Float4(__m128 x)
        : v(x) {}

    static Float4 Load(const float* alignedFour) { return Float4(_mm_load_ps(alignedFour)); }
    static Float4 LoadUnaligned(const float* four) { return Float4(_mm_loadu_ps(four)); }
    // [*first, *second, 0, 0]: two samples of separate channels, each loaded straight into its lane.
    static Float4 LoadPair(const float* first, const float* second) {
        return Float4(_mm_unpacklo_ps(_mm_load_ss(first), _mm_load_ss(second)));
    }
    void Store(float* alignedFour) const { _mm_store_ps(alignedFour, v); }
    void StoreUnaligned(float* four) const { _mm_storeu_ps(four, v); }

    // Lane access by index. Where the index is known after inlining this is one shuffle; it never goes through
    // memory, so a value just computed is not stored and reloaded whole.
    float operator[](int lane) const {
        switch (lane & 3) {
        case 0:
            return Get<0>();
        case 1:
            return Get<1>();
        case 2:
            return Get<2>();
        default:
            return Get<3>();
        }
    }
    void Set(int lane, float x) {
        const __m128 s = _mm_set_ss(x);
        switch (lane & 3) {
        case 0:
            v = _mm_move_ss(v, s);
            break;
        case 1:
            v = Insert<1>(v, s);
            break;
        case 2:
            v = Insert<2>(v, s);
            break;
        default:
            v = Insert<3>(v, s);
            break;
        }
    }
    float First() const { return _mm_cvtss_f32(v); }
    // Lane `Lane` of `to` replaced by lane 0 of `from`.
    template <int Lane>
    static __m128 Insert(__m128 to, __m128 from) {
        if constexpr (Lane == 1) {
            const __m128 t = _mm_shuffle_ps(from, to, _MM_SHUFFLE(0, 0, 0, 0)); // from0 from0 to0 to0
            return _mm_shuffle_ps(t, to, _MM_SHUFFLE(3, 2, 0, 2));              // to0 from0 to2 to3
        } else if constexpr (Lane == 2) {
            const __m128 t = _mm_shuffle_ps(from, to, _MM_SHUFFLE(3, 3, 0, 0)); // from0 from0 to3 to3
            return _mm_shuffle_ps(to, t, _MM_SHUFFLE(2, 0, 1, 0));              // to0 to1 from0 to3
        } else {
            const __m128 t = _mm_shuffle_ps(from, to, _MM_SHUFFLE(2, 2, 0, 0)); // from0 from0 to2 to2
            return _mm_shuffle_ps(to, t, _MM_SHUFFLE(0, 2, 1, 0));              // to0 to1 to2 from0
        }
    }
    // Lane access with the lane known at compile time: a shuffle, no trip through memory.
    template <int Lane>
    float Get() const {
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
    }
    template <int Lane>
    Float4 Broadcast() const {
        return Float4(_mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
    }
    // Lanes rearranged at compile time: lane k of the result is lane Lk of this vector. One shuffle.
    template <int L0, int L1, int L2, int L3>
    Float4 Shuffle() const {
        return Float4(_mm_shuffle_ps(v, v, _MM_SHUFFLE(L3, L2, L1, L0)));
    }

    Float4& operator+=(Float4 o) { return v = _mm_add_ps(v, o.v), *this; }
    Float4& operator-=(Float4 o) { return v = _mm_sub_ps(v, o.v), *this; }
    Float4& operator*=(Float4 o) { return v = _mm_mul_ps(v, o.v), *this; }
    Float4& operator/=(Float4 o) { return v = _mm_div_ps(v, o.v), *this; }

    friend Float4 operator+(Float4 a, Float4 b) { return Float4(_mm_add_ps(a.v, b.v)); }
    friend Float4 operator-(Float4 a, Float4 b) { return Float4(_mm_sub_ps(a.v, b.v)); }
    friend Float4 operator*(Float4 a, Float4 b) { return Float4(_mm_mul_ps(a.v, b.v)); }
    friend Float4 operator/(Float4 a, Float4 b) { return Float4(_mm_div_ps(a.v, b.v)); }
    friend Float4 operator-(Float4 a) { return Float4(_mm_sub_ps(_mm_setzero_ps(), a.v)); }

    // Comparisons give lane masks (all bits set where true) for Select and the bit operators.
    friend Float4 operator<(Float4 a, Float4 b) { return Float4(_mm_cmplt_ps(a.v, b.v)); }
    friend Float4 operator<=(Float4 a, Float4 b) { return Float4(_mm_cmple_ps(a.v, b.v)); }
    friend Float4 operator>(Float4 a, Float4 b) { return Float4(_mm_cmpgt_ps(a.v, b.v)); }
    friend Float4 operator>=(Float4 a, Float4 b) { return Float4(_mm_cmpge_ps(a.v, b.v)); }
    friend Float4 operator&(Float4 a, Float4 b) { return Float4(_mm_and_ps(a.v, b.v)); }
    friend Float4 operator|(Float4 a, Float4 b) { return Float4(_mm_or_ps(a.v, b.v)); }
};

inline Float4 Min(Float4 a, Float4 b) {
    return Float4(_mm_min_ps(a.v, b.v));
}
inline Float4 Max(Float4 a, Float4 b) {
    return Float4(_mm_max_ps(a.v, b.v));
}
inline Float4 Clamp(Float4 x, Float4 lo, Float4 hi) {
    return Min(Max(x, lo), hi);
}
// The sign bit cleared with a mask that can stay in memory, as the second operand of an and.
inline Float4 Abs(Float4 x) {
    return Float4(_mm_and_ps(x.v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))));
}
inline Float4 Sqrt(Float4 x) {
    return Float4(_mm_sqrt_ps(x.v));
}
// 1/x to about 22 bits: the hardware estimate refined by one Newton step. For x well inside the normal range.
inline Float4 Reciprocal(Float4 x) {
    const Float4 e(_mm_rcp_ps(x.v));
    return e + e - e * e * x;
}
// The scalar form, for supply voltages.
inline float Reciprocal(float x) {
    const float e = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    return e + e - e * e * x;
}
// mask ? a : b, lane by lane.
inline Float4 Select(Float4 mask, Float4 a, Float4 b) {
    return Float4(_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v)));
}
// mask ? a : b, lane by lane, by the sign bit of each mask lane alone: Select for masks from the comparisons. One
// blend where the unit has one (the wide builds); on the baseline two operations more than Select.
inline Float4 SelectBySign(Float4 mask, Float4 a, Float4 b) {
    using Lanes = std::int32_t __attribute__((vector_size(16)));
    using Values = float __attribute__((vector_size(16)));
    const Values chosen = std::bit_cast<Lanes>(mask.v) < 0 ? std::bit_cast<Values>(a.v) : std::bit_cast<Values>(b.v);
    return Float4(std::bit_cast<__m128>(chosen));
}
// x > t ? a : b, lane by lane (a NaN lane of x or t gives b): the comparison and the choice as one, so that each unit
// takes its own best form, a blend where it has one, the three bit operations where it has not.
inline Float4 SelectAbove(Float4 x, Float4 t, Float4 a, Float4 b) {
    using Values = float __attribute__((vector_size(16)));
    const Values chosen = std::bit_cast<Values>(x.v) > std::bit_cast<Values>(t.v) ? std::bit_cast<Values>(a.v)
                                                                                  : std::bit_cast<Values>(b.v);
    return Float4(std::bit_cast<__m128>(chosen));
}
// Every bit of every lane clear: +0 in all four, where a comparison would take -0 for 0 too.
inline bool AllBitsZero(Float4 x) {
    const __m128i bits = _mm_castps_si128(x.v);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xFFFF;
}
inline bool AnyLane(Float4 mask) {
    return _mm_movemask_ps(mask.v) != 0;
}
// Bit j set where lane j of the mask is true.
inline int LaneBits(Float4 mask) {
    return _mm_movemask_ps(mask.v);
}
inline float HorizontalSum(Float4 x) {
    __m128 shuf = _mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(2, 3, 0, 1));
    __m128 sums = _mm_add_ps(x.v, shuf);
    shuf = _mm_movehl_ps(shuf, sums);
    return _mm_cvtss_f32(_mm_add_ss(sums, shuf));
}
// Lane 0 takes `x`, the other lanes move up by one: a four-tap history, newest first.
inline Float4 ShiftIn(Float4 history, float x) {
    const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(history.v), 4));
    return Float4(_mm_move_ss(shifted, _mm_set_ss(x)));
}

// [a0, a1, b0, b1] and [a2, a3, b2, b3]: moving channel pairs between the halves of a vector.
inline Float4 LowHalves(Float4 a, Float4 b) {
    return Float4(_mm_movelh_ps(a.v, b.v));
}
inline Float4 HighHalves(Float4 a, Float4 b) {
    return Float4(_mm_movehl_ps(b.v, a.v));
}
// [a0, b0, a1, b1]: the first lanes of two vectors side by side.
inline Float4 InterleaveLow(Float4 a, Float4 b) {
    return Float4(_mm_unpacklo_ps(a.v, b.v));
}
// [a2, a3, a0, a1]: each channel pair where the other was.
inline Float4 SwapHalves(Float4 a) {
    return Float4(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 0, 3, 2)));
}
// [a[A0], a[A1], b[B0], b[B1]]: two lanes of each of two vectors, chosen at compile time. One shuffle.
template <int A0, int A1, int B0, int B1>
Float4 ShuffleTwo(Float4 a, Float4 b) {
    return Float4(_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(B1, B0, A1, A0)));
}
// [a[Lane], a[Lane], b[Lane], b[Lane]]: one value of each of two vectors, spread over a channel pair each.
template <int Lane>
Float4 PairBroadcast(Float4 a, Float4 b) {
    return Float4(_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

// x in the first lane, the other lanes whatever its register holds: for a shuffle that reads only that lane, such as
// PairBroadcast<0>, which then takes the scalar where it is. Built from Float4(x), the same shuffle is compiled as
// the broadcast and two or three more.
inline Float4 LowLane(float x) {
#if defined(__clang__)
    // Clang cannot tie a scalar to a vector operand: the set's upper lanes are zeros, which the shuffle never reads.
    return Float4(_mm_set_ss(x));
#else
    __m128 v;
    asm("" : "=x"(v) : "0"(x));
    return Float4(v);
#endif
}

// The same value, which the optimiser may no longer take as equal to the one it came from: two sums that start from
// one value then keep products of their own, each fused into its sum where the build fuses, rather than sharing one
// product that a sum in another block of code must take rounded.
inline Float4 Opaque(Float4 x) {
    asm("" : "+x"(x.v));
    return x;
}

// The same object, whose contents the optimiser may no longer take as known: a constant read through it is read from
// memory where it is used, as the memory operand of the operation that takes it. In a loop that holds more values
// than the unit has registers a constant the optimiser sees is otherwise broadcast into a register before each use,
// an instruction more each time.
template <class T>
[[nodiscard]] inline const T& InMemory(const T& x) {
    const T* p = &x;
    asm("" : "+r"(p));
    return *p;
}

// Four 32-bit integer lanes: table indices.
struct alignas(16) Int4 {
    __m128i v;
    Int4()
        : v(_mm_setzero_si128()) {}
    explicit Int4(__m128i x)
        : v(x) {}
    Int4(int x)
        : v(_mm_set1_epi32(x)) {} // NOLINT: broadcast
    Int4(int a, int b, int c, int d)
        : v(_mm_setr_epi32(a, b, c, d)) {}
    int operator[](int lane) const {
        alignas(16) std::int32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i), v);
        return i[lane & 3];
    }
    static Int4 Load(const std::int32_t* alignedFour) {
        return Int4(_mm_load_si128(reinterpret_cast<const __m128i*>(alignedFour)));
    }
    void Store(std::int32_t* alignedFour) const { _mm_store_si128(reinterpret_cast<__m128i*>(alignedFour), v); }
    friend Int4 operator+(Int4 a, Int4 b) { return Int4(_mm_add_epi32(a.v, b.v)); }
    friend Int4 operator-(Int4 a, Int4 b) { return Int4(_mm_sub_epi32(a.v, b.v)); }
    friend Int4 operator&(Int4 a, Int4 b) { return Int4(_mm_and_si128(a.v, b.v)); }
    friend Int4 operator|(Int4 a, Int4 b) { return Int4(_mm_or_si128(a.v, b.v)); }
};

// The lanes' bits unchanged, read as the other kind: for work on a float's exponent and mantissa.
inline Int4 BitsOf(Float4 x) {
    return Int4(_mm_castps_si128(x.v));
}
inline Float4 FromBits(Int4 x) {
    return Float4(_mm_castsi128_ps(x.v));
}
// Each lane shifted right by `Bits`, zeros coming in from the top.
template <int Bits>
Int4 ShiftRightLogical(Int4 x) {
    return Int4(_mm_srli_epi32(x.v, Bits));
}

// Rounds toward zero, as a C cast does. NaN and out-of-range lanes give INT_MIN: callers clamp first.
inline Int4 Truncate(Float4 x) {
    return Int4(_mm_cvttps_epi32(x.v));
}
// Lane 0, moved straight to an integer register.
inline int FirstLane(Int4 x) {
    return _mm_cvtsi128_si32(x.v);
}
inline Float4 ToFloat(Int4 x) {
    return Float4(_mm_cvtepi32_ps(x.v));
}
// The next integer down, as std::floor gives it, for |x| < 2^31.
inline Float4 Floor(Float4 x) {
    const Float4 t = ToFloat(Truncate(x));
    return t - ((t > x) & Float4(1.0f));
}

// Rows to columns: afterwards r0 holds the first lanes of the four rows, r1 the second lanes, and so on.
inline void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
    _MM_TRANSPOSE4_PS(r0.v, r1.v, r2.v, r3.v);
}

// Reads four (first, second) float pairs from a table of pairs at the lanes' indices: one 64-bit load per lane.
// The indices reach the address registers through two 64-bit moves rather than through memory: a vector stored and
// read back a lane at a time waits for the store to be forwarded, which costs a lookup several cycles on its path.
inline void GatherPairs(const float* pairs, Int4 index, Float4& first, Float4& second) {
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index.v));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index.v, index.v)));
    const auto* p = reinterpret_cast<const __m64*>(pairs);
    __m128 a = _mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::int32_t>(low));
    a = _mm_loadh_pi(a, p + static_cast<std::int32_t>(low >> 32));
    __m128 b = _mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::int32_t>(high));
    b = _mm_loadh_pi(b, p + static_cast<std::int32_t>(high >> 32));
    first = Float4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The same for lanes 0 and 1 only, for a stage whose two upper lanes repeat its two lower ones: two loads, and lanes 2
// and 3 of the results repeat lanes 0 and 1.
inline void GatherTwoPairs(const float* pairs, Int4 index, Float4& first, Float4& second) {
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index.v));
    const auto* p = reinterpret_cast<const __m64*>(pairs);
    __m128 a = _mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::int32_t>(low));
    a = _mm_loadh_pi(a, p + static_cast<std::int32_t>(low >> 32));
    first = Float4(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float4(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 3, 1)));
}

// GatherPairs from tables of `Stride` pairs each, side by side: lane k reads the pair at its index in table k. The
// indices count from each lane's own table and are never negative (clamped lookups); the tables' distances are part
// of the addresses, so no add stands between an index and its load.
template <int Stride>
inline void GatherStridedPairs(const float* pairs, Int4 index, Float4& first, Float4& second) {
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index.v));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index.v, index.v)));
    const auto* p = reinterpret_cast<const __m64*>(pairs);
    __m128 a = _mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::uint32_t>(low));
    a = _mm_loadh_pi(a, p + Stride + static_cast<std::uint32_t>(low >> 32));
    __m128 b = _mm_loadl_pi(_mm_setzero_ps(), p + 2 * Stride + static_cast<std::uint32_t>(high));
    b = _mm_loadh_pi(b, p + 3 * Stride + static_cast<std::uint32_t>(high >> 32));
    first = Float4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// GatherStridedPairs of lanes `Lane` and `Lane` + 1 alone (the lower or the upper pair), from their tables: two loads.
// Lanes 0 and 1 of the results hold those lanes' pairs, lanes 2 and 3 repeat them.
template <int Stride, int Lane>
inline void GatherStridedTwoPairs(const float* pairs, Int4 index, Float4& first, Float4& second) {
    static_assert(Lane == 0 || Lane == 2, "a lane pair is the lower or the upper half");
    const __m128i lanes = Lane == 0 ? index.v : _mm_unpackhi_epi64(index.v, index.v);
    const auto i = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes));
    const auto* p = reinterpret_cast<const __m64*>(pairs) + Lane * Stride;
    __m128 a = _mm_loadl_pi(_mm_setzero_ps(), p + static_cast<std::uint32_t>(i));
    a = _mm_loadh_pi(a, p + Stride + static_cast<std::uint32_t>(i >> 32));
    first = Float4(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float4(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The four indices as integers in memory.
inline void Store(Int4 x, std::int32_t* alignedFour) {
    _mm_store_si128(reinterpret_cast<__m128i*>(alignedFour), x.v);
}

// GatherPairs from four indices stored well before the lookups, for loops that form a run of indices first and look
// them up after: one sign-extending load each in place of the moves and shifts. Stored just before, they would wait
// for the store to be forwarded.
inline void GatherPairsAt(const float* pairs, const std::int32_t* at, Float4& first, Float4& second) {
    const auto* p = reinterpret_cast<const __m64*>(pairs);
    const __m128 a = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p + at[0]), p + at[1]);
    const __m128 b = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), p + at[2]), p + at[3]);
    first = Float4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = Float4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Reads four floats of a table at the lanes' indices, the indices moved out as GatherPairs moves them.
inline Float4 GatherFloats(const float* table, Int4 index) {
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index.v));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index.v, index.v)));
    return Float4(table[static_cast<std::int32_t>(low)], table[static_cast<std::int32_t>(low >> 32)],
                  table[static_cast<std::int32_t>(high)], table[static_cast<std::int32_t>(high >> 32)]);
}

} // namespace MV::DSP
