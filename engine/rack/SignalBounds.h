#pragma once
// The two edges of the rack where numbers from outside, or from a unit gone wrong, are held to what the rest can
// take. At the input a sample that is not a finite number (a host's or a driver's fault) is silence and a huge one
// is held at kInputCeiling, so that no filter state, feedback loop or curve index is driven out of its range; at the
// output, after the output stage's limiter, the host is handed finite samples within full scale whatever a unit did.
//
// Threads: any; the audio thread calls both on every block.

#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace MV::TAV::AUDIO {

// 18 dB over full scale: room for a host that raises its track before the plug-in, far below what overflows a
// unit's arithmetic.
inline constexpr float kInputCeiling = 8.0f;
inline constexpr float kOutputCeiling = 1.0f;

// Four samples held at once: a lane that is not finite (its magnitude above FLT_MAX, or NaN, which compares false)
// becomes +0, the others are held by max then min, which pass -0 and the ceilings unchanged. Under the render
// control word a denormal lane reads as zero.
inline DSP::Float4 BoundFour(DSP::Float4 x, float ceiling) {
    const DSP::Float4 finite = DSP::Abs(x) <= DSP::Float4(FLT_MAX);
    return DSP::Clamp(x, DSP::Float4(-ceiling), DSP::Float4(ceiling)) & finite;
}

// One sample through the same instructions, so that a block's tail is held with the same bits as its lanes whatever
// the control word.
inline float BoundSample(float x, float ceiling) {
    return BoundFour(DSP::Float4(x), ceiling).Get<0>();
}

namespace Detail {
// BoundFour's operations on eight lanes, for the wide unit. They only compare, select and mask, so each sample gets
// the bits it gets four at a time.
[[gnu::target("avx2,fma")]] inline DSP::Float8 BoundEight(DSP::Float8 x, float ceiling) {
    const DSP::Float8 finite = DSP::Abs(x) <= DSP::Float8(FLT_MAX);
    return DSP::Clamp(x, DSP::Float8(-ceiling), DSP::Float8(ceiling)) & finite;
}

// Sixteen samples a step on the wide unit, then four and one as on the baseline.
[[gnu::target("avx2,fma"), gnu::flatten]] inline void BoundSamplesWide(float* to, const float* from, int frames,
                                                                       float ceiling) {
    int n = 0;
    for (; n + 16 <= frames; n += 16) {
        const DSP::Float8 a = DSP::Float8::LoadUnaligned(from + n);
        const DSP::Float8 b = DSP::Float8::LoadUnaligned(from + n + 8);
        BoundEight(a, ceiling).StoreUnaligned(to + n);
        BoundEight(b, ceiling).StoreUnaligned(to + n + 8);
    }
    for (; n + 4 <= frames; n += 4)
        BoundFour(DSP::Float4::LoadUnaligned(from + n), ceiling).StoreUnaligned(to + n);
    for (; n < frames; ++n)
        to[n] = BoundSample(from[n], ceiling);
}

// Frames `n` on into two channels at once, four at a time and then one by one: the baseline's loop for a mono source
// that feeds both sides, and the wide one's tail.
inline void BoundSamplesTwiceFrom(int n, float* to, float* also, const float* from, int frames, float ceiling) {
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 x = BoundFour(DSP::Float4::LoadUnaligned(from + n), ceiling);
        x.StoreUnaligned(to + n);
        x.StoreUnaligned(also + n);
    }
    for (; n < frames; ++n)
        to[n] = also[n] = BoundSample(from[n], ceiling);
}

// BoundSamplesWide on a channel pair at once, sixteen frames of each a step, so that the loop's count and the
// constants are paid once for both.
[[gnu::target("avx2,fma"), gnu::flatten]] inline void BoundPairWide(float* toLeft, float* toRight, const float* left,
                                                                    const float* right, int frames, float ceiling) {
    int n = 0;
    for (; n + 16 <= frames; n += 16) {
        const DSP::Float8 l0 = DSP::Float8::LoadUnaligned(left + n), l1 = DSP::Float8::LoadUnaligned(left + n + 8);
        const DSP::Float8 r0 = DSP::Float8::LoadUnaligned(right + n), r1 = DSP::Float8::LoadUnaligned(right + n + 8);
        BoundEight(l0, ceiling).StoreUnaligned(toLeft + n);
        BoundEight(l1, ceiling).StoreUnaligned(toLeft + n + 8);
        BoundEight(r0, ceiling).StoreUnaligned(toRight + n);
        BoundEight(r1, ceiling).StoreUnaligned(toRight + n + 8);
    }
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 l = DSP::Float4::LoadUnaligned(left + n), r = DSP::Float4::LoadUnaligned(right + n);
        BoundFour(l, ceiling).StoreUnaligned(toLeft + n);
        BoundFour(r, ceiling).StoreUnaligned(toRight + n);
    }
    for (; n < frames; ++n) {
        const float l = left[n], r = right[n];
        toLeft[n] = BoundSample(l, ceiling);
        toRight[n] = BoundSample(r, ceiling);
    }
}

// BoundSamplesWide into two channels at once.
[[gnu::target("avx2,fma"), gnu::flatten]] inline void BoundSamplesTwiceWide(float* to, float* also, const float* from,
                                                                            int frames, float ceiling) {
    int n = 0;
    for (; n + 16 <= frames; n += 16) {
        const DSP::Float8 a = DSP::Float8::LoadUnaligned(from + n), b = DSP::Float8::LoadUnaligned(from + n + 8);
        const DSP::Float8 x = BoundEight(a, ceiling), y = BoundEight(b, ceiling);
        x.StoreUnaligned(to + n);
        y.StoreUnaligned(to + n + 8);
        x.StoreUnaligned(also + n);
        y.StoreUnaligned(also + n + 8);
    }
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float8 x = BoundEight(DSP::Float8::LoadUnaligned(from + n), ceiling);
        x.StoreUnaligned(to + n);
        x.StoreUnaligned(also + n);
    }
    BoundSamplesTwiceFrom(n, to, also, from, frames, ceiling);
}
} // namespace Detail

// `to` may be `from`. Eight samples a step (sixteen on the wide unit, which the caller that bounds several blocks
// reads once: DSP::ActiveVectorUnit), so that the loop's own count and branch are paid once for two vectors; each
// sample goes through the same lane operations, whichever step holds it.
inline void BoundSamples(float* to, const float* from, int frames, float ceiling, DSP::VectorUnit unit) {
    if (unit == DSP::VectorUnit::Wide) {
        Detail::BoundSamplesWide(to, from, frames, ceiling);
        return;
    }
    int n = 0;
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float4 a = DSP::Float4::LoadUnaligned(from + n);
        const DSP::Float4 b = DSP::Float4::LoadUnaligned(from + n + 4);
        BoundFour(a, ceiling).StoreUnaligned(to + n);
        BoundFour(b, ceiling).StoreUnaligned(to + n + 4);
    }
    for (; n + 4 <= frames; n += 4)
        BoundFour(DSP::Float4::LoadUnaligned(from + n), ceiling).StoreUnaligned(to + n);
    for (; n < frames; ++n)
        to[n] = BoundSample(from[n], ceiling);
}

// BoundSamples on a channel pair, each `to` may be its `from`: the samples each channel would get alone.
inline void BoundPair(float* toLeft, float* toRight, const float* left, const float* right, int frames, float ceiling,
                      DSP::VectorUnit unit) {
    if (unit == DSP::VectorUnit::Wide) {
        Detail::BoundPairWide(toLeft, toRight, left, right, frames, ceiling);
        return;
    }
    BoundSamples(toLeft, left, frames, ceiling, unit);
    BoundSamples(toRight, right, frames, ceiling, unit);
}

inline void BoundSamples(float* to, const float* from, int frames, float ceiling) {
    BoundSamples(to, from, frames, ceiling, DSP::ActiveVectorUnit());
}

inline void TakeInput(float* to, const float* from, int frames, DSP::VectorUnit unit) {
    BoundSamples(to, from, frames, kInputCeiling, unit);
}

// TakeInput into two channels: the same samples in both.
inline void TakeInputTwice(float* to, float* also, const float* from, int frames, DSP::VectorUnit unit) {
    if (unit == DSP::VectorUnit::Wide) {
        Detail::BoundSamplesTwiceWide(to, also, from, frames, kInputCeiling);
        return;
    }
    Detail::BoundSamplesTwiceFrom(0, to, also, from, frames, kInputCeiling);
}

// TakeInput on a channel pair: the samples each channel would get alone.
inline void TakeInputPair(float* toLeft, float* toRight, const float* left, const float* right, int frames,
                          DSP::VectorUnit unit) {
    BoundPair(toLeft, toRight, left, right, frames, kInputCeiling, unit);
}

inline void TakeInput(float* to, const float* from, int frames) {
    BoundSamples(to, from, frames, kInputCeiling);
}

inline void BoundOutput(float* samples, int frames) {
    BoundSamples(samples, samples, frames, kOutputCeiling);
}

} // namespace MV::TAV::AUDIO
