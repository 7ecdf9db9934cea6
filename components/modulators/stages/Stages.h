#pragma once
// The input and output stages' types, for a catalogue to register.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void RegisterStages(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
