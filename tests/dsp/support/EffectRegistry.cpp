#include "EffectRegistry.h"

namespace MV::DSP::Test {

bool RegisterEffect(EffectRow row) {
    const_cast<std::vector<EffectRow>&>(RegisteredEffects()).push_back(std::move(row));
    return true;
}

const std::vector<EffectRow>& RegisteredEffects() {
    static std::vector<EffectRow> rows;
    return rows;
}

} // namespace MV::DSP::Test
