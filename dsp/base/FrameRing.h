#pragma once
// Storage of a circular buffer of frames (a float, or a Float4 of several lines side by side), a power of two long
// so that positions wrap by masking. It only holds the frames: each owner reads them with its own interpolation.
// Allocated in the owner's Setup; reads and writes through operator[] stay inside the buffer for any index.

#include "dsp/base/Float4.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace MV::DSP {

template <class Frame>
class FrameRing {
public:
    // Room for at least `frames` frames (at least one); cleared. Reallocates only when the length changes.
    void Allocate(std::size_t frames) {
        std::size_t length = 1;
        while (length < frames && length < (std::size_t{1} << 28))
            length <<= 1;
        if (length != Size()) data = std::make_unique<Frame[]>(length);
        mask = static_cast<int>(length - 1);
        Clear();
    }
    void Release() {
        data = std::make_unique<Frame[]>(1);
        mask = 0;
    }
    void Clear() { std::fill_n(data.get(), Size(), Frame{}); }

    Frame& operator[](int i) { return data[static_cast<std::size_t>(i & mask)]; }
    const Frame& operator[](int i) const { return data[static_cast<std::size_t>(i & mask)]; }
    Frame* Data() { return data.get(); }
    const Frame* Data() const { return data.get(); }
    int Mask() const { return mask; }
    std::size_t Size() const { return static_cast<std::size_t>(mask) + 1; }

private:
    std::unique_ptr<Frame[]> data = std::make_unique<Frame[]>(1);
    int mask = 0;
};

// How many frames of a ring were written since a moment, up to the ring's length. A frame further back was written
// before it, and its owner reads it as what that moment left (silence after an erase): so a ring of megabytes is
// erased on the audio thread in no time, instead of being cleared frame by frame. The frame written last is 0 back.
class WrittenSpan {
public:
    // Nothing written yet; `frames` is the ring's length.
    void Restart(std::size_t frames) {
        limit = static_cast<int>(frames);
        count = 0;
    }
    void Restart() { count = 0; }
    // After every write.
    void Wrote() { count += count < limit ? 1 : 0; }
    // After `frames` writes (not negative), as many calls of Wrote() would leave it.
    void Wrote(int frames) { count = count < limit - frames ? count + frames : std::max(count, limit); }
    // True when the frame `back` frames behind the last write was written since the restart.
    [[nodiscard]] bool Holds(int back) const { return back < count; }
    // Every frame of the ring was written since the restart: all reads hold, however far back.
    [[nodiscard]] bool Full() const { return count >= limit; }

private:
    int count = 0;
    int limit = 0;
};

// Smallest power of two above `x` (2^(floor(log2 x) + 1)), as the effects size their lines from a rate.
inline std::size_t PowerOfTwoAbove(double x) {
    std::size_t n = 1;
    while (static_cast<double>(n) <= x && n < (std::size_t{1} << 28))
        n <<= 1;
    return n;
}

// Lane j of frame i_j: four lines side by side in one ring, each read at its own delay.
inline Float4 GatherLanes(const FrameRing<Float4>& ring, int i0, int i1, int i2, int i3) {
    const float* f = reinterpret_cast<const float*>(ring.Data());
    const int m = ring.Mask();
    return Float4(f[4 * (i0 & m)], f[4 * (i1 & m) + 1], f[4 * (i2 & m) + 2], f[4 * (i3 & m) + 3]);
}

} // namespace MV::DSP
