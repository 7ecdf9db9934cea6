/*
 * Sizes and zeroes the ring, whose power-of-two length lets the read and write positions wrap with
 * a single AND.
 */
#include "dsp/base/DelayLine.h"

namespace MV::DSP {

void DelayLine::Allocate(int longest) {
    longest = std::max(longest, 0);
    int length = 4;
    // A longest delay of 100 needs 104 slots and gets 128; the spare ones hold the extra sample
    // that ReadLinear takes beyond the longest delay.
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

} // namespace MV::DSP
