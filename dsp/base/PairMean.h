#pragma once
// The mean of a channel pair, (left + right) * 0.5 frame by frame, four frames at a time: the same sum and product in
// each lane as one frame at a time, so the samples do not depend on the grouping. `mean` may be either input.

#include "dsp/base/Float4.h"

namespace MV::DSP {

inline void MeanOfPair(const float* left, const float* right, float* mean, int frames) {
    const Float4 half(0.5f);
    int n = 0;
    for (; n + 4 <= frames; n += 4)
        ((Float4::LoadUnaligned(left + n) + Float4::LoadUnaligned(right + n)) * half).StoreUnaligned(mean + n);
    for (; n < frames; ++n)
        mean[n] = (left[n] + right[n]) * 0.5f;
}

} // namespace MV::DSP
