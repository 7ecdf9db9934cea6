#pragma once
// Paints the pictures of the theme table with Cairo: each row becomes one image surface holding its frames stacked
// from top to bottom. Everything is drawn from the table's colours and sizes; nothing is read from elsewhere.

#include "tools/formc/src/Theme.h"

#include <cairo.h>

#include <string>

namespace MV::TOOLS {

// The surface of one picture row (frames stacked vertically); the caller destroys it. Pictures with lettering take
// their typefaces from the table's faces in fontFolder; without one such a picture is a TableError.
[[nodiscard]] cairo_surface_t* PaintPicture(const Theme& theme, const PictureRow& row,
                                            const std::string& fontFolder = {});

} // namespace MV::TOOLS
