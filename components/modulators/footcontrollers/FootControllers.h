#pragma once
// The foot-controller components' types, for a catalogue to register: the panel, the two controller generations
// and their manager, in that order.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void RegisterFootControllers(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
