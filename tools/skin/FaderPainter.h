#pragma once
// What slides or fills: fader caps and range handles, the slots they run in (also the scroll bars), the scroll
// thumb, meters and meter segments, and the rocker pedal at each of its positions.

#include "tools/skin/PictureBrush.h"

namespace MV::TOOLS {

class FaderPainter : public PictureBrush {
public:
    using PictureBrush::PictureBrush;

    void FaderHandle(cairo_t* cr, double w, double h, bool disabled);
    void RangeHandle(cairo_t* cr, double w, double h, bool maximum, bool disabled);
    void Slot(cairo_t* cr, double w, double h);
    void Meter(cairo_t* cr, double w, double h, bool lit);
    void Segment(cairo_t* cr, double w, double h);
    void Thumb(cairo_t* cr, double w, double h, bool hover);
    void Rocker(cairo_t* cr, double w, double h, double position);
};

} // namespace MV::TOOLS
