#include "components/effects/eq/Equalizers.h"

#include "components/effects/eq/EQ_Graphic.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "components/effects/eq/ToneEQ.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void ToneEQFrequencyText(float normalised, std::u16string& out, const Component*) {
    out = DSP::CustomEQ::PitchText(normalised);
}

void RegisterEqualizers(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<EQ_Shelf>());
    registry.RegisterDescriptor(MakeDescriptor<EQ_Param>());
    registry.RegisterDescriptor(MakeDescriptor<EQ_Graphic>());
    registry.RegisterDescriptor(MakeDescriptor<ToneEQ>());
}

} // namespace MV::TAV::COMP
