/*
 * Enters the distortion, fuzz and booster pedals in the component registry, making one descriptor
 * from each component class.
 */
#include "components/effects/distortion/Distortions.h"

#include "components/effects/distortion/Cat.h"
#include "components/effects/distortion/Demon.h"
#include "components/effects/distortion/Distortion.h"
#include "components/effects/distortion/MeZone.h"
#include "components/effects/distortion/SansAmp.h"
#include "components/effects/distortion/SledgeHammer.h"
#include "components/effects/distortion/Zaduzuzi.h"
#include "components/effects/fuzz/BigFuzzPsi.h"
#include "components/effects/fuzz/Boosters.h"
#include "components/effects/fuzz/FuzzAce.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

// The caller owns the registry, which is only filled here. A new pedal needs both its header above
// and a line below; without the line it compiles but is not registered by this function. Each
// class appears once, and the two boosters are registered separately, as they are separate
// component types.
void RegisterDistortions(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<Cat>());
    registry.RegisterDescriptor(MakeDescriptor<Zaduzuzi>());
    registry.RegisterDescriptor(MakeDescriptor<Distortion>());
    registry.RegisterDescriptor(MakeDescriptor<BigFuzzPsi>());
    registry.RegisterDescriptor(MakeDescriptor<FuzzAce>());
    registry.RegisterDescriptor(MakeDescriptor<SledgeHammer>());
    registry.RegisterDescriptor(MakeDescriptor<MeZone>());
    registry.RegisterDescriptor(MakeDescriptor<Demon>());
    registry.RegisterDescriptor(MakeDescriptor<SansAmp>());
    registry.RegisterDescriptor(MakeDescriptor<TrebleBooster>());
    registry.RegisterDescriptor(MakeDescriptor<GainBooster>());
}

} // namespace MV::TAV::COMP
