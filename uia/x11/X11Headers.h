#pragma once
// The Xlib headers, for the back end's own headers. X.h defines None and CursorShape as macros, which would break
// the layer's names of the same spelling (DropEffect::None, StorageMode::None, CursorShape): the layer's headers
// that declare them come first, and CursorShape is undefined after.

#include "uia/dragdrop/DragDrop.h"
#include "uia/picture/Picture.h"
#include "uia/platform/WindowSystem.h"

#include <X11/Xlib.h>
#undef CursorShape
