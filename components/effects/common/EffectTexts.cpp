/*
 * Formats a normalised value as a percentage or as decibels centred on 0.5.
 */
#include "components/effects/common/EffectTexts.h"

namespace MV::TAV::COMP {

void PercentText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%4.1f %%", normalised * 100.0f);
}

void CentredDecibelText(float normalised, std::u16string& out, const Component*) {
    // The format supplies the plus; 0.25 gives -10 with its own minus.
    out = GP::FormatWideValue(normalised > 0.5f ? u"+%2.0f dB" : u"%2.0f dB", 40.0f * normalised - 20.0f);
}

} // namespace MV::TAV::COMP
