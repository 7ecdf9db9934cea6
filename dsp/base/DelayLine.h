#pragma once
// A circular delay line for one channel. The buffer is a power of two long, allocated in the owner's Setup from the
// longest delay it needs at that rate; reads at any delay, NaN included, stay inside the buffer.

#include <algorithm>
#include <cstdint>
#include <memory>

namespace MV::DSP {

class DelayLine {
public:
    // Allocates room for delays up to `maxDelay` samples plus the interpolation taps; clears the line. Setup only.
    void Allocate(int maxDelay);
    void Clear();

    void Write(float x) {
        position = (position + 1) & mask;
        buffer[position] = x;
    }
    // The sample written `delay` writes ago (0: the newest).
    float Read(int delay) const { return buffer[(position - ClampDelay(delay)) & mask]; }
    // Linear interpolation between whole delays.
    float ReadLinear(float delay) const {
        const float d = ClampFraction(delay);
        const int i = static_cast<int>(d);
        const float f = d - static_cast<float>(i);
        const float a = buffer[(position - i) & mask];
        const float b = buffer[(position - i - 1) & mask];
        return a + f * (b - a);
    }

    int Length() const { return mask + 1; }

private:
    int ClampDelay(int delay) const { return std::clamp(delay, 0, maxDelay); }
    float ClampFraction(float delay) const {
        return delay >= 0.0f ? std::min(delay, static_cast<float>(maxDelay)) : 0.0f; // NaN reads the newest
    }

    std::unique_ptr<float[]> buffer = std::make_unique<float[]>(1);
    int mask = 0;
    int maxDelay = 0;
    int position = 0;
};

} // namespace MV::DSP
