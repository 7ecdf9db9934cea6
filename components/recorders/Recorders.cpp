/*
 * Makes one descriptor from each tape deck class and hands both to the registry it is given.
 */
#include "components/recorders/Recorders.h"

#include "components/recorders/tapedeck/TapeDeck1.h"
#include "components/recorders/tapedeck/TapeDeck2.h"

namespace MV::TAV::COMP {

void RegisterRecorders(DB::ComponentsDatabase& registry) {
    registry.RegisterDescriptor(MakeDescriptor<TapeDeck1>());
    registry.RegisterDescriptor(MakeDescriptor<TapeDeck2>());
}

} // namespace MV::TAV::COMP
