#pragma once
// The scroll bars of the editor's panes: the rack's stretched thumbs and tracks, for any pane of the editor that
// scrolls (a description, a list of tags), so that every bar looks the same.

#include "mgl/src/Detail/ScrollablePane.h"

namespace MV::TAV::GUI {

// Sets the four parts' pictures; the pane resolves them when it acquires its pictures.
void UseRackScrollBars(MGL::DETAIL::ScrollablePane& pane);

} // namespace MV::TAV::GUI
