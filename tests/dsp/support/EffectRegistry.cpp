/*
 * Keeps the list of registered effects and runs one effect over a signal in blocks.
 */
#include "EffectRegistry.h"

#include <algorithm>

namespace MV::DSP::Test {

bool RegisterEffect(EffectRow row) {
    const_cast<std::vector<EffectRow>&>(RegisteredEffects()).push_back(std::move(row));
    return true;
}

const std::vector<EffectRow>& RegisteredEffects() {
    // Built on first use, so rows can register from static initialisers in other source files,
    // whatever order those run in.
    static std::vector<EffectRow> rows;
    return rows;
}

std::vector<float> RenderThrough(EffectHarness& h, const std::vector<float>& x, int block,
                                 const std::function<void(int start)>& beforeBlock) {
    std::vector<float> out(x.size()), scratch[3];
    for (auto& s : scratch)
        s.resize(static_cast<std::size_t>(block));
    const int frames = static_cast<int>(x.size());
    for (int start = 0; start < frames; start += block) {
        if (beforeBlock) beforeBlock(start);
        // The last block may be short: 300 frames in blocks of 128 run as 128, 128 and 44.
        const int n = std::min(block, frames - start);
        const float* in[4] = {x.data() + start, x.data() + start, x.data() + start, x.data() + start};
        float* o[4] = {out.data() + start, scratch[0].data(), scratch[1].data(), scratch[2].data()};
        h.ProcessControl();
        h.Process(in, o, n);
    }
    return out;
}

} // namespace MV::DSP::Test
