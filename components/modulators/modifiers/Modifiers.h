#pragma once
// The modifier types (category "Modifiers") and the rack's own hidden tools, for a catalogue to register.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

// LFO, Envelope, Step Sequencer, Analog Sequencer, Input Level.
void RegisterModifiers(DB::ComponentsDatabase& registry);
// The hidden tools every rack creates for itself: the tuner and the amp analyser.
void RegisterHiddenTools(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
