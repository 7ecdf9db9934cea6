#pragma once
// The tools' types, for a catalogue to register in its order: the user's tools in the "Tools" step, their hidden
// parts and the global effects container in the hidden step.

#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

// Split, CrossOver, Container and TrackMixer, after the loop machine's place at the head of the step.
void RegisterTools(DB::ComponentsDatabase& registry);
// The split's and the crossover's B parts and mixers; the hidden step has the metronome between them.
void RegisterSplitParts(DB::ComponentsDatabase& registry);
void RegisterCrossOverParts(DB::ComponentsDatabase& registry);
void RegisterGlobalFx(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
