#pragma once
// The parts a unit picture is built from (enclosures, panels, knobs, lamps, footswitches, grille cloth and speakers,
// sliders, step keys, reels, a microphone), drawn in the colours of the unit's row. The shapes derive from it.

#include "tools/formc/src/Theme.h"
#include "tools/skin/PaintKit.h"

#include <cairo.h>

namespace MV::TOOLS {

inline double Luma(KIT::Rgba c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// Draws into cr, which it does not own; the theme and the row outlive it.
class UnitCanvas {
protected:
    UnitCanvas(cairo_t* cr, const Theme& theme, const PictureRow& row);

    KIT::Rgba C(const char* name) const { return KIT::FromArgb(theme_.Colour(name)); }
    // The pilot lamp's colour, by the kind of unit.
    KIT::Rgba LampColour() const;

    void Box(double x, double y, double w, double h, double r, KIT::Rgba c, bool detail);
    void Panel(double x, double y, double w, double h, KIT::Rgba c, bool detail);
    void Knob(double cx, double cy, double r, KIT::Rgba behind);
    void KnobRows(double x, double cy, double w, double maxR, int n, KIT::Rgba behind, double rowGap = 0,
                  int maxRows = 2, int twoRowsFrom = 6);
    void Lamp(double cx, double cy, double r, KIT::Rgba c, bool lit);
    void Footswitch(double cx, double cy, double r);
    void Cloth(double x, double y, double w, double h, KIT::Rgba c, bool detail);
    void Speaker(double cx, double cy, double r, KIT::Rgba cloth, bool detail);
    void Speakers(double x, double y, double w, double h, int n, KIT::Rgba cloth, bool detail);
    void Handle(double x, double y, double w, double h);
    void Corners(double x, double y, double w, double h, double s);
    void Microphone(double cx, double cy, double len, bool detail);
    void Slider(double cx, double y0, double y1, double pos, double capW, bool detail);
    void StepKeys(double x, double y, double w, double h, int n, bool detail);
    void Reel(double cx, double cy, double r, bool detail);

    cairo_t* cr_;
    const Theme& theme_;
    const PictureRow& row_;
    const UnitLook& look_;
    const KIT::Rgba body_;
    const KIT::Rgba panel_;
};

} // namespace MV::TOOLS
