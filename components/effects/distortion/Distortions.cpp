#include "components/effects/distortion/Distortions.h"

#include "components/effects/distortion/Demon.h"
#include "components/effects/distortion/Zaduzuzi.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void RegisterDistortions(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<Zaduzuzi>());
    registry.RegisterDescriptor(MakeDescriptor<Demon>());
}

} // namespace MV::TAV::COMP
