#pragma once
// The context-menu entry with which the faces of a fixed tool (the metronome, the tuner) take the tool out of the
// rack; the toolbar shows it again.
//
// Threads: GUI thread.

#include "components/framework/ComponentUI.h"

#include <cstdint>

namespace MV::TAV::COMP {

// The id the component menu leaves free for it, between its own entries.
constexpr std::int32_t kHideToolEntry = 10;

// Appends "hide" after the entries the view offers at that point, when it offers a menu there (`built`); answers
// whether a menu is shown.
bool AddHideEntry(ContextMenu& menu, bool built);

} // namespace MV::TAV::COMP
