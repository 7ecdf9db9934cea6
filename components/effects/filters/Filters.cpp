/*
 * Hands the registry one descriptor for each filter and wah component, built from the component
 * class alone; the calls run from top to bottom, so their order is the order in which the registry
 * receives the types.
 */
#include "components/effects/filters/Filters.h"

#include "components/effects/filters/AutoFilter.h"
#include "components/effects/filters/ProFilter.h"
#include "components/effects/filters/Wahs.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void RegisterFilters(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<ProFilter>());
    registry.RegisterDescriptor(MakeDescriptor<AutoFilter>());
    registry.RegisterDescriptor(MakeDescriptor<Wah>());
    registry.RegisterDescriptor(MakeDescriptor<CryBaby>());
    registry.RegisterDescriptor(MakeDescriptor<VoxWahWah>());
    registry.RegisterDescriptor(MakeDescriptor<TalkWah>());
}

} // namespace MV::TAV::COMP
