#include "components/amps/Amps.h"

#include "components/amps/amplifiers/Lead800.h"
#include "components/amps/cabinets/OriginalCabinet.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void RegisterAmps(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<OriginalCabinet>());
    registry.RegisterDescriptor(MakeDescriptor<Lead800>());
}

void RegisterSubCabinets(DB::ComponentsDatabase&) {}

} // namespace MV::TAV::COMP
