#include "tools/skin/KnobPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// Out of use: the knob faded into the plate, its value arc dark and its pointer a dim mark at the top, so that
// it reads as off whatever value it holds.
void KnobPainter::DisabledKnob(cairo_t* cr, double size) {
    cairo_push_group(cr);
    Knob(cr, size, 0.5, true);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, kDisabledFade);
}

void KnobPainter::Knob(cairo_t* cr, double size, double position, bool disabled) {
    const double c = size / 2;
    const Rgba accent = RowColour("accent");
    const double angle = kKnobStart + kKnobSweep * position;
    const bool ring = row_.style == "ring";
    // A light knob: its cap in the row's colour over a dark skirt, with a dark pointer.
    const bool light = row_.style == "light";
    const Rgba capColour = light ? RowColour("text") : C("knob");
    const double capR = size * (ring ? 0.32 : 0.36);

    if (ring) {
        // The value arc around the cap: a dark groove, lit from the start to the value.
        const double arcR = size * 0.44, lineW = std::max(2.0, size * 0.06);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, lineW);
        Set(cr, C("groove"));
        cairo_arc(cr, c, c, arcR, kKnobStart, kKnobStart + kKnobSweep);
        cairo_stroke(cr);
        if (position > 0.001 && !disabled) {
            Set(cr, accent);
            cairo_arc(cr, c, c, arcR, kKnobStart, angle);
            cairo_stroke(cr);
        }
    } else if (size >= 40) {
        // Eleven scale marks outside the skirt.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, std::max(1.0, size / 48));
        Set(cr, Alpha(C("scale"), 0.9));
        for (int i = 0; i <= 10; ++i) {
            const double a = kKnobStart + kKnobSweep * i / 10.0;
            cairo_move_to(cr, c + std::cos(a) * size * 0.43, c + std::sin(a) * size * 0.43);
            cairo_line_to(cr, c + std::cos(a) * size * 0.485, c + std::sin(a) * size * 0.485);
            cairo_stroke(cr);
        }
    }

    CircleShadow(cr, c, c, capR, size * 0.07, 0.55);
    // Skirt: a darker knurled collar just outside the cap.
    const double skirtR = capR * (ring ? 1.0 : 1.12);
    if (!ring) {
        cairo_pattern_t* skirt = cairo_pattern_create_linear(0, c - skirtR, 0, c + skirtR);
        Stop(skirt, 0, Shade(C("knob"), 0.18));
        Stop(skirt, 1, Shade(C("knob"), -0.55));
        cairo_set_source(cr, skirt);
        cairo_arc(cr, c, c, skirtR, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(skirt);
    }
    // Cap: lit from above, with a rim light and a soft top highlight.
    cairo_pattern_t* cap = cairo_pattern_create_linear(0, c - capR, 0, c + capR);
    Stop(cap, 0, Shade(capColour, 0.28));
    Stop(cap, 0.55, capColour);
    Stop(cap, 1, Shade(capColour, -0.35));
    cairo_set_source(cr, cap);
    cairo_arc(cr, c, c, capR * (ring ? 1.0 : 0.9), 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(cap);
    cairo_set_line_width(cr, std::max(1.0, size / 64));
    Set(cr, Alpha(Shade(capColour, light ? -0.4 : 0.45), 0.6));
    cairo_stroke(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_radial(c, c - capR * 0.6, 0, c, c - capR * 0.6, capR);
    Stop(gloss, 0, {1, 1, 1, 0.16});
    Stop(gloss, 1, {1, 1, 1, 0});
    cairo_set_source(cr, gloss);
    cairo_arc(cr, c, c, capR * 0.9, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);

    // Pointer: a rounded line from near the centre to the rim.
    const double inner = capR * (ring ? 0.35 : 0.25), outer = capR * (ring ? 0.82 : 0.86);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(2.0, size * 0.05));
    Set(cr, disabled ? C("scale") : ring ? C("pointer") : light ? C("groove") : accent);
    cairo_move_to(cr, c + std::cos(angle) * inner, c + std::sin(angle) * inner);
    cairo_line_to(cr, c + std::cos(angle) * outer, c + std::sin(angle) * outer);
    cairo_stroke(cr);
}

} // namespace MV::TOOLS
