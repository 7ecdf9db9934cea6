#pragma once
// The twelve shapes a unit comes in (pedal, treadle, head, combo, cabinet, console, rack, module, tape, looper,
// rotary, spring), each drawn into the box of its proportion; `detail` is set for the large picture.

#include "tools/skin/UnitLettering.h"

namespace MV::TOOLS {

// The large picture keeps this margin round the unit, for its shadow.
constexpr double kLargeMargin = 4;

class UnitShapes : public UnitLettering {
protected:
    using UnitLettering::UnitLettering;

    void Pedal(double x, double y, double w, double h, bool detail);
    void Treadle(double x, double y, double w, double h, bool detail);
    void Head(double x, double y, double w, double h, bool detail);
    void Combo(double x, double y, double w, double h, bool detail);
    void Cabinet(double x, double y, double w, double h, bool detail);
    void Console(double x, double y, double w, double h, bool detail);
    void Rack(double x, double y, double w, double h, bool detail);
    void Module(double x, double y, double w, double h, bool detail);
    void Tape(double x, double y, double w, double h, bool detail);
    void Looper(double x, double y, double w, double h, bool detail);
    void Rotary(double x, double y, double w, double h, bool detail);
    void Spring(double x, double y, double w, double h, bool detail);
    // The rails of a rack behind the large picture of a rack unit.
    void Rails();

private:
    void Stack(double x, double y, double w, double h);
    double Covering(double x, double y, double w, double h, double handle, bool detail);
    void HeadAlone(double x, double y, double w, double h, bool detail);
};

} // namespace MV::TOOLS
