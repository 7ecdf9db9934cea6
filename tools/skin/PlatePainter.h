#pragma once
// Plates and panels: face plates, and the component box's category tabs, category plates with their emblems and
// the frames of its cells.

#include "tools/skin/PictureBrush.h"

namespace MV::TOOLS {

class PlatePainter : public PictureBrush {
public:
    using PictureBrush::PictureBrush;

    void Plate(cairo_t* cr, double w, double h);
    void Tab(cairo_t* cr, double w, double h, SwitchState st);
    void CategoryPlate(cairo_t* cr, double w, double h);
    void Cell(cairo_t* cr, double w, double h, int frame);

private:
    void Emblem(cairo_t* cr, double cx, double cy, double s, KIT::Rgba colour);
};

} // namespace MV::TOOLS
