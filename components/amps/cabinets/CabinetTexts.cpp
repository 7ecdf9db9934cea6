/*
 * Turns normalised cabinet parameter values into display text, through the tone formatter, the
 * matched-cabinet lookup or whole-number rounding.
 */
#include "components/amps/cabinets/CabinetAudio.h"
#include "components/amps/cabinets/OriginalCabinet.h"
#include "dsp/cabinets/CabinetSetups.h"
#include "dsp/cabinets/TavCabinet.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

void CabinetToneText(float normalised, std::u16string& out, const Component*) {
    out = DSP::TavCabinet::FormatToneGain(normalised);
}

void CabinetPanText(float normalised, std::u16string& out, const Component*) {
    // Rounding comes before the centre test, so 0.501 gives 0 and shows C, while 0.25 gives -50
    // and shows L 50.
    const int side = RoundToInt(200.0f * normalised - 100.0f);
    if (side == 0)
        out = u"C";
    else
        out = GP::FormatWideValue(side < 0 ? u"L %.0f" : u"R %.0f", static_cast<float>(std::abs(side)));
}

void MatchedCabinetText(float normalised, std::u16string& out, const Component*) {
    const int number = RoundToInt(normalised * static_cast<float>(kLastMatchedCabinetNumber));
    out = GP::Utf8ToWString(DSP::Cabinets::FindMatchedCabinet(number).name);
}

void CrossfadeText(float normalised, std::u16string& out, const Component*) {
    // Only B is rounded and A is the remainder, so the two add up to 100: 0.304 gives A 70% / B
    // 30%.
    const int b = RoundToInt(100.0f * std::clamp(normalised, 0.0f, 1.0f));
    out = u"A " + GP::IntToWString(100 - b) + u"% / B " + GP::IntToWString(b) + u"%";
}

} // namespace MV::TAV::COMP
