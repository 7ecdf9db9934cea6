#pragma once
// The modifier types (category "Modifiers"), for a catalogue to register.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

// LFO, Envelope, Step Sequencer, Analog Sequencer, Input Level.
void RegisterModifiers(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
