/*
 * Hands the registry one descriptor for each of the two rack stages, the input's first and then
 * the output's.
 */
#include "components/modulators/stages/Stages.h"

#include "components/modulators/stages/AudioIn.h"
#include "components/modulators/stages/AudioOut.h"

namespace MV::TAV::COMP {

void RegisterStages(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<AudioInComponent>());
    registry.RegisterDescriptor(MakeDescriptor<AudioOutComponent>());
}

} // namespace MV::TAV::COMP
