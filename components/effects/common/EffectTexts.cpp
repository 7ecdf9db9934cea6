#include "components/effects/common/EffectTexts.h"

namespace MV::TAV::COMP {

void PercentText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%4.1f %%", normalised * 100.0f);
}

} // namespace MV::TAV::COMP
