/*
 * Adds descriptors for the tools, their hidden parts and the effects container to the registry, in
 * the order written. Split and crossover heads create their B parts and mixers from the registry
 * by type id, so a registry that offers the heads needs the functions for their parts called on it
 * too.
 */
#include "components/modulators/tools/Tools.h"

#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/SplitParts.h"
#include "components/modulators/tools/TrackMixer.h"

namespace MV::TAV::COMP {

void RegisterTools(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<SplitA>());
    registry.RegisterDescriptor(MakeDescriptor<CrossOverA>());
    registry.RegisterDescriptor(MakeDescriptor<Combinator>());
    registry.RegisterDescriptor(MakeDescriptor<TrackMixer>());
}

void RegisterSplitParts(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<SplitB>());
    registry.RegisterDescriptor(MakeDescriptor<SplitMix>());
}

void RegisterCrossOverParts(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<CrossOverB>());
    registry.RegisterDescriptor(MakeDescriptor<CrossOverMix>());
}

void RegisterGlobalFx(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<GlobalFx>());
}

} // namespace MV::TAV::COMP
