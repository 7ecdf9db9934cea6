#pragma once
// The largest absolute sample of a run, for meters and level checks on the audio thread: four samples at a time,
// any alignment. A NaN sample is passed over, as std::max(peak, std::fabs(x)) would.

#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace MV::DSP {

namespace Detail {
// PeakOf on the wide unit: two running peaks of eight lanes, sixteen frames a step, then four and one as on the
// baseline. The largest magnitude is the same whichever lanes it is found in.
[[gnu::target("avx2"), gnu::flatten]] inline float PeakOfWide(const float* samples, int frames) {
    Float8 p0(0.0f), p1(0.0f);
    int n = 0;
    for (; n + 16 <= frames; n += 16) {
        p0 = Max(Abs(Float8::LoadUnaligned(samples + n)), p0);
        p1 = Max(Abs(Float8::LoadUnaligned(samples + n + 8)), p1);
    }
    float result = MaxOfLanes(Max(p0, p1));
    Float4 peak(0.0f);
    for (; n + 4 <= frames; n += 4)
        peak = Max(Abs(Float4::LoadUnaligned(samples + n)), peak);
    result = std::max(result, std::max(std::max(peak.Get<0>(), peak.Get<1>()), std::max(peak.Get<2>(), peak.Get<3>())));
    for (; n < frames; ++n)
        result = std::max(result, std::fabs(samples[n]));
    return result;
}
} // namespace Detail

inline float PeakOf(const float* samples, int frames) {
    if (ActiveVectorUnit() == VectorUnit::Wide) return Detail::PeakOfWide(samples, frames);
    // Four running peaks, sixteen frames a step: the maxima do not wait on each other. The largest magnitude is the
    // same whichever order it is found in.
    Float4 p0(0.0f), p1(0.0f), p2(0.0f), p3(0.0f);
    int n = 0;
    // Max takes its second argument when the first is NaN, so the running peak goes second.
    for (; n + 16 <= frames; n += 16) {
        p0 = Max(Abs(Float4::LoadUnaligned(samples + n)), p0);
        p1 = Max(Abs(Float4::LoadUnaligned(samples + n + 4)), p1);
        p2 = Max(Abs(Float4::LoadUnaligned(samples + n + 8)), p2);
        p3 = Max(Abs(Float4::LoadUnaligned(samples + n + 12)), p3);
    }
    Float4 peak = Max(Max(p0, p1), Max(p2, p3));
    for (; n + 4 <= frames; n += 4)
        peak = Max(Abs(Float4::LoadUnaligned(samples + n)), peak);
    float result = std::max(std::max(peak.Get<0>(), peak.Get<1>()), std::max(peak.Get<2>(), peak.Get<3>()));
    for (; n < frames; ++n)
        result = std::max(result, std::fabs(samples[n]));
    return result;
}

// The samples times `gain`, in place, and the peak of the products: one pass, four at a time, with the bits of a
// product loop followed by PeakOf.
inline float ScaleAndPeak(float* samples, int frames, float gain) {
    const Float4 g(gain);
    Float4 peak(0.0f);
    int n = 0;
    for (; n + 4 <= frames; n += 4) {
        const Float4 y = Float4::LoadUnaligned(samples + n) * g;
        y.StoreUnaligned(samples + n);
        peak = Max(Abs(y), peak);
    }
    float result = std::max(std::max(peak.Get<0>(), peak.Get<1>()), std::max(peak.Get<2>(), peak.Get<3>()));
    for (; n < frames; ++n) {
        samples[n] *= gain;
        result = std::max(result, std::fabs(samples[n]));
    }
    return result;
}

// The samples times `gain`, in place, four at a time: the bits of ScaleAndPeak's products, without the peak.
inline void Scale(float* samples, int frames, float gain) {
    const Float4 g(gain);
    int n = 0;
    for (; n + 4 <= frames; n += 4)
        (Float4::LoadUnaligned(samples + n) * g).StoreUnaligned(samples + n);
    for (; n < frames; ++n)
        samples[n] *= gain;
}

// Every sample of both runs +0.0, bit for bit: silence that every filter and gain passes on as +0. A -0.0 takes other
// signs through the arithmetic, so it does not count. A playing block mostly shows itself at its first frame, before
// the scan.
inline bool AllPositiveZero(const float* left, const float* right, int frames) {
    if (frames <= 0) return true;
    if ((std::bit_cast<std::uint32_t>(left[0]) | std::bit_cast<std::uint32_t>(right[0])) != 0) return false;
    Float4 bits(0.0f);
    int n = 0;
    for (; n + 4 <= frames; n += 4)
        bits = bits | Float4::LoadUnaligned(left + n) | Float4::LoadUnaligned(right + n);
    std::uint32_t tail = 0;
    for (; n < frames; ++n)
        tail |= std::bit_cast<std::uint32_t>(left[n]) | std::bit_cast<std::uint32_t>(right[n]);
    return AllBitsZero(bits) && tail == 0;
}

// The held peaks of a channel pair for a meter that reads them from another thread, each kept until it is read and
// reset. Measuring costs a pass over every block, so the audio thread measures only while someone reads: once no read
// has come for kUnreadSteps control steps (about a second and a half at 48 kHz) it stops, and the next read starts
// it again, answering with what was held until then. A meter polls many times a second and never sees the pause.
class HeldPeaks {
public:
    static constexpr int kUnreadSteps = 512;

    // Any thread.
    [[nodiscard]] float Read(int channel, bool reset) {
        unreadSteps.store(0, std::memory_order_relaxed);
        std::atomic<float>& peak = peaks[channel == 0 ? 0 : 1];
        return reset ? peak.exchange(0.0f, std::memory_order_relaxed) : peak.load(std::memory_order_relaxed);
    }
    // Audio thread, once per control step.
    void CountStep() {
        if (unreadSteps.load(std::memory_order_relaxed) < kUnreadSteps)
            unreadSteps.fetch_add(1, std::memory_order_relaxed);
    }
    // Audio thread: whether the block's peaks need measuring.
    [[nodiscard]] bool Wanted() const { return unreadSteps.load(std::memory_order_relaxed) < kUnreadSteps; }
    // Audio thread: each held peak rises to the block's.
    void Raise(float left, float right) {
        if (left > peaks[0].load(std::memory_order_relaxed)) peaks[0].store(left, std::memory_order_relaxed);
        if (right > peaks[1].load(std::memory_order_relaxed)) peaks[1].store(right, std::memory_order_relaxed);
    }

private:
    std::atomic<int> unreadSteps{0};
    std::atomic<float> peaks[2] = {};
};

// The editor's side of held peaks that several meters read in one tick (the title bar and a stage's face): each
// reader takes what was held since its own last take, so that one reader's take leaves the others theirs. A reader
// that has not taken for kStaleTakes takes of the others starts again from what is held now, not from a peak long
// past. GUI thread only.
template <int Channels, int Readers>
class PeakReaders {
public:
    static constexpr std::uint32_t kStaleTakes = 8;

    // `fresh`: what the shared peaks held since any reader's last take, which reset them.
    void Take(const float (&fresh)[Channels], int reader, float (&out)[Channels]) {
        for (int r = 0; r < Readers; ++r) {
            const bool stale = takes - takenAt[r] > kStaleTakes;
            for (int c = 0; c < Channels; ++c)
                held[r][c] = stale ? fresh[c] : std::max(held[r][c], fresh[c]);
        }
        for (int c = 0; c < Channels; ++c) {
            out[c] = held[reader][c];
            held[reader][c] = 0.0f;
        }
        takenAt[reader] = ++takes;
    }

private:
    float held[Readers][Channels] = {};
    std::uint32_t takenAt[Readers] = {};
    std::uint32_t takes = 0;
};

} // namespace MV::DSP
