#pragma once
// The display of a unit: what the unit does (a waveform, an envelope, steps, a level, a curve, echoes, a decay,
// grains, a split or parallel lanes, a needle), drawn in a lit colour on a dark glass.

#include "tools/skin/UnitCanvas.h"

namespace MV::TOOLS {

class UnitScreen : public UnitCanvas {
protected:
    using UnitCanvas::UnitCanvas;

    // The unit row's `screen` in (x, y, w, h); "mic" shows nothing here, the cabinet draws its microphone.
    void Screen(double x, double y, double w, double h);
};

} // namespace MV::TOOLS
