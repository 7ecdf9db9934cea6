#pragma once
// Draws a component type's unit: the strip of its component box cell (the unit in miniature beside a name plate in
// its enclosure's colour) or its large picture (the unit alone, with its controls and lettering). The shape, the
// colours and the counts of knobs, speakers and sliders all come from the unit's row of the theme table.

#include "tools/formc/src/Theme.h"

#include <cairo.h>

#include <string>

namespace MV::TOOLS {

// Paints one unit picture into cr, whose origin is the picture's top left corner. The caption's typeface is read
// from fontFolder; a caption that cannot be lettered is a TableError on the row's line.
void PaintUnit(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder);

} // namespace MV::TOOLS
