#pragma once
// Switches, buttons and lamps in their seven frame states (off, on, each pressed and under the pointer, disabled):
// bat toggles, push buttons and foot switches, and the glass lamps.

#include "tools/skin/PictureBrush.h"

namespace MV::TOOLS {

class SwitchPainter : public PictureBrush {
public:
    using PictureBrush::PictureBrush;

    void Toggle(cairo_t* cr, double w, double h, SwitchState s);
    void Button(cairo_t* cr, double w, double h, SwitchState s);
    void Lamp(cairo_t* cr, double size, bool on);

private:
    void FootSwitch(cairo_t* cr, double w, double h, SwitchState s);
};

} // namespace MV::TOOLS
