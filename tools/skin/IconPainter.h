#pragma once
// Symbols and icons: the expander of a tree, the transport symbols that buttons carry, and the icons of the
// toolbar and panels.

#include "tools/skin/PictureBrush.h"

namespace MV::TOOLS {

class IconPainter : public PictureBrush {
public:
    using PictureBrush::PictureBrush;

    void Expander(cairo_t* cr, double size, int frame);
    void TransportSymbol(cairo_t* cr, double w, double h, SwitchState s);
    void Icon(cairo_t* cr, double size, bool lit);
    // Five stars side by side across the frame, the first lit ones in the accent, the others as dim outlines.
    void Stars(cairo_t* cr, double w, double h, int lit);

private:
    void TapeReel(cairo_t* cr, double s);
    void Screw(cairo_t* cr, double s);
};

} // namespace MV::TOOLS
