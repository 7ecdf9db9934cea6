#include "dsp/base/DelayLine.h"

namespace MV::DSP {

void DelayLine::Allocate(int longest) {
    longest = std::max(longest, 0);
    int length = 4;
    while (length < longest + 4 && length < (1 << 28))
        length <<= 1;
    if (length != mask + 1) buffer = std::make_unique<float[]>(static_cast<std::size_t>(length));
    mask = length - 1;
    maxDelay = std::min(longest, length - 4);
    Clear();
}

void DelayLine::Clear() {
    std::fill_n(buffer.get(), mask + 1, 0.0f);
    position = 0;
}

float DelayLine::ReadCubic(float delay) const {
    const float d = std::max(ClampFraction(delay), 1.0f);
    const int i = static_cast<int>(d);
    const float f = d - static_cast<float>(i);
    const float ym1 = buffer[(position - i + 1) & mask];
    const float y0 = buffer[(position - i) & mask];
    const float y1 = buffer[(position - i - 1) & mask];
    const float y2 = buffer[(position - i - 2) & mask];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

} // namespace MV::DSP
