#pragma once
// The knob strips: a cap over its skirt, turned through 270 degrees from frame to frame, with a scale or a lit value
// arc, and the frame a disabled knob shows.

#include "tools/skin/PictureBrush.h"

namespace MV::TOOLS {

class KnobPainter : public PictureBrush {
public:
    using PictureBrush::PictureBrush;

    void DisabledKnob(cairo_t* cr, double size);
    void Knob(cairo_t* cr, double size, double position, bool disabled = false);
};

} // namespace MV::TOOLS
