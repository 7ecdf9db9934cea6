#pragma once
// The recorder types (the two tape decks), for a catalogue to register.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

void RegisterRecorders(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
