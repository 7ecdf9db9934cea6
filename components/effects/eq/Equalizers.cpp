/*
 * Registers the equalisers with the component database and defines the text and band-centre
 * functions their headers declare. The graphic equaliser's big view first fetches the band
 * centres, then turns each into a legend.
 */
#include "components/effects/eq/Equalizers.h"

#include "components/effects/eq/EQ_Graphic.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "components/effects/eq/ToneEQ.h"
#include "components/effects/filters/Filters.h"
#include "rack/registry/ComponentsDatabase.h"

#include <cmath>

namespace MV::TAV::COMP {

void ToneEQFrequencyText(float normalised, std::u16string& out, const Component*) {
    out = DSP::CustomEQ::PitchText(normalised);
}

void EQ_ParamFrequencyText(float normalised, std::u16string& out, const Component* owner) {
    // The same note axis as the response curve: 0.5 gives note 15.4868 + 59.7947 = 75.28, about
    // 632 Hz, the middle of the curve.
    if (owner != nullptr) NoteFrequencyText<119.5894f, 15.4868f>(normalised, out, owner);
}

bool GraphicBandCentres(const ComponentAudioBase& unit, std::array<float, kGraphicBands>& hz) {
    // The pointer form of the cast yields null for another unit type, so hz is left untouched when
    // the result is false.
    const auto* graphic = dynamic_cast<const EQ_GraphicAU*>(&unit);
    if (graphic == nullptr) return false;
    hz = graphic->BandFrequencies();
    return true;
}

std::u16string BandCentreText(float hz) {
    if (!std::isfinite(hz) || hz < 0.0f) return {};
    if (hz < 1000.0f) return GP::FormatWideValue(u"%.0f", hz);
    // The unscaled value picks the decimals: 1500 gives "1.5k", 15000 gives "15k".
    return GP::FormatWideValue(hz < 10000.0f ? u"%.1fk" : u"%.0fk", hz / 1000.0f);
}

void RegisterEqualizers(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<EQ_Shelf>());
    registry.RegisterDescriptor(MakeDescriptor<EQ_Param>());
    registry.RegisterDescriptor(MakeDescriptor<EQ_Graphic>());
    registry.RegisterDescriptor(MakeDescriptor<ToneEQ>());
    RegisterFilters(registry);
}

} // namespace MV::TAV::COMP
