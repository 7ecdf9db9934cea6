/*
 * Hands the given database one descriptor for each of the five modifier types, which
 * MakeDescriptor builds from the component class alone. Nothing is kept here, and each type's own
 * header supplies its class.
 */
#include "components/modulators/modifiers/Modifiers.h"

#include "components/modulators/modifiers/AmpFollower.h"
#include "components/modulators/modifiers/LFO.h"
#include "components/modulators/modifiers/MultiStepEnvelope.h"
#include "components/modulators/modifiers/StepSequencer.h"

namespace MV::TAV::COMP {

void RegisterModifiers(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<LFO>());
    registry.RegisterDescriptor(MakeDescriptor<MultiStepEnvelope>());
    registry.RegisterDescriptor(MakeDescriptor<StepSequencer>());
    registry.RegisterDescriptor(MakeDescriptor<StepSequencer2>());
    registry.RegisterDescriptor(MakeDescriptor<AmpFollower>());
}

} // namespace MV::TAV::COMP
