#include "tools/skin/FaderPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// How far a rocker pedal's treadle tilts either side of level, in radians.
constexpr double kRockerTilt = 0.17;

// A fader cap, lit from above, with a groove across its middle and an accent line in it. A cap taller than wide
// belongs to a horizontal fader and has its line upright.
void FaderPainter::FaderHandle(cairo_t* cr, double w, double h, bool disabled) {
    const bool upright = h > w;
    cairo_push_group(cr);
    Set(cr, {0, 0, 0, 0.5});
    RoundedRect(cr, 1, 2, w - 2, h - 2, 3);
    cairo_fill(cr);
    RoundedRect(cr, 1, 1, w - 2, h - 3, 3);
    cairo_pattern_t* p =
        upright ? cairo_pattern_create_linear(1, 0, w - 2, 0) : cairo_pattern_create_linear(0, 1, 0, h - 2);
    Stop(p, 0, Shade(C("metal"), 0.35));
    Stop(p, 0.48, Shade(C("metal"), -0.1));
    Stop(p, 0.52, Shade(C("metal"), -0.3));
    Stop(p, 1, Shade(C("metal"), 0.05));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 2);
    Set(cr, C("accent"));
    if (upright) {
        cairo_move_to(cr, w / 2, 4);
        cairo_line_to(cr, w / 2, h - 5);
    } else {
        cairo_move_to(cr, 4, h / 2 - 0.5);
        cairo_line_to(cr, w - 4, h / 2 - 0.5);
    }
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, disabled ? 0.4 : 1.0);
}

// One end of a range on a track: a metal tab whose pointed side faces into the range (right for the minimum,
// left for the maximum), with an accent edge on the side that marks the range's end.
void FaderPainter::RangeHandle(cairo_t* cr, double w, double h, bool maximum, bool disabled) {
    const double tip = std::min(w * 0.45, h * 0.35);
    const auto outline = [&](double dy) {
        const double inner = maximum ? 1 : w - 1, outer = maximum ? w - 1 : 1;
        const double shoulder = maximum ? 1 + tip : w - 1 - tip;
        cairo_new_path(cr);
        cairo_move_to(cr, outer, 1 + dy);
        cairo_line_to(cr, shoulder, 1 + dy);
        cairo_line_to(cr, inner, h * 0.5 + dy);
        cairo_line_to(cr, shoulder, h - 2 + dy);
        cairo_line_to(cr, outer, h - 2 + dy);
        cairo_close_path(cr);
    };
    cairo_push_group(cr);
    outline(1);
    Set(cr, {0, 0, 0, 0.5});
    cairo_fill(cr);
    outline(0);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, h - 2);
    Stop(p, 0, Shade(C("metal"), 0.35));
    Stop(p, 0.5, Shade(C("metal"), -0.15));
    Stop(p, 1, Shade(C("metal"), -0.35));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1);
    Set(cr, Shade(C("metal"), -0.6));
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    Set(cr, C("accent"));
    const double edge = maximum ? w - 2 : 2;
    cairo_move_to(cr, edge, 2);
    cairo_line_to(cr, edge, h - 3);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, disabled ? 0.4 : 1.0);
}

// A slot sunk into the plate: dark inside, shadowed on top, lit on the lower edge. Stretched along its length,
// so its ends and shading stay inside the fixed border.
void FaderPainter::Slot(cairo_t* cr, double w, double h) {
    const double border = std::max(2, row_.fixedBorder);
    const double r = std::min(border - 1, w / 2);
    RoundedRect(cr, 0, 0, w, h, r);
    Set(cr, {1, 1, 1, 0.08});
    cairo_fill(cr);
    RoundedRect(cr, 0, 0, w, h - 1, r);
    Set(cr, C("groove"));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    VerticalGradient(cr, 0, border, {0, 0, 0, 0.5}, {0, 0, 0, 0});
    cairo_paint(cr);
    cairo_restore(cr);
}

// A segmented meter: unlit segments, or all lit from the floor colour to the peak colour.
// A wide one fills from left to right.
void FaderPainter::Meter(cairo_t* cr, double w, double h, bool lit) {
    RoundedRect(cr, 0, 0, w, h, 2);
    Set(cr, Shade(C("groove"), -0.4));
    cairo_fill(cr);
    if (row_.style == "bar") {
        // One light along the groove: dark, or the accent colour with its glow.
        if (!lit) return;
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 1.5);
        Set(cr, RowColour("accent"));
        cairo_fill(cr);
        return;
    }
    const bool wide = w > h;
    const double length = wide ? w : h;
    const double inset = wide && h < 8 ? 1 : 2;
    const int segments = std::max(4, static_cast<int>((length - 4) / 4));
    const double segL = (length - 4) / segments;
    for (int i = 0; i < segments; ++i) {
        const double level = static_cast<double>(i) / (segments - 1); // 0 floor, 1 peak
        Rgba c = C("meter.low");
        if (level > 0.9)
            c = C("meter.peak");
        else if (level > 0.7)
            c = C("meter.high");
        if (!lit) c = Shade(c, -0.78);
        Set(cr, c);
        if (wide)
            cairo_rectangle(cr, 2 + i * segL + 0.5, inset, segL - 1, h - 2 * inset);
        else
            cairo_rectangle(cr, 2, h - 2 - (i + 1) * segL + 0.5, w - 4, segL - 1);
        cairo_fill(cr);
    }
}

// One LED of a segmented bar meter and the gap after it: a wide segment stacks upwards with its gap below, a
// tall one to the right with its gap there. Lit segments glow from the middle; unlit ones are a dark tint.
void FaderPainter::Segment(cairo_t* cr, double w, double h) {
    const bool upright = h > w;
    const double lw = upright ? w - 1 : w, lh = upright ? h : h - 1;
    const bool lit = row_.style != "unlit";
    const Rgba colour = RowColour("meter.low");
    if (!lit) {
        Set(cr, Shade(colour, -0.78));
        cairo_rectangle(cr, 0, 0, lw, lh);
        cairo_fill(cr);
        return;
    }
    cairo_pattern_t* p = upright ? cairo_pattern_create_linear(0, 0, 0, lh) : cairo_pattern_create_linear(0, 0, lw, 0);
    Stop(p, 0, Shade(colour, -0.2));
    Stop(p, 0.5, Shade(colour, 0.25));
    Stop(p, 1, Shade(colour, -0.2));
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, lw, lh);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void FaderPainter::Thumb(cairo_t* cr, double w, double h, bool hover) {
    const double r = std::min(w, h) / 2 - 1;
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
    Set(cr, hover ? C("scroll.hover") : C("scroll"));
    cairo_fill(cr);
}

// A rocker pedal seen from the side, heel on the left: the housing in the row's colour rises to the pivot, and
// the treadle with its rubber tread tilts about it, heel down at 0 and toe down at 1.
void FaderPainter::Rocker(cairo_t* cr, double w, double h, double position) {
    const Rgba housing = RowColour("plate.light");
    const double pivotX = w * 0.5, pivotY = h * 0.42, thick = std::max(8.0, h * 0.13);
    const double length = w * 0.88, tilt = (2 * position - 1) * kRockerTilt;
    const double floorY = h * 0.94, shoulderY = h * 0.72;
    // Shadow on the floor, then the housing with its feet.
    Set(cr, {0, 0, 0, 0.35});
    RoundedRect(cr, w * 0.05, floorY - 2, w * 0.9, 5, 2.5);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.04, floorY);
    cairo_line_to(cr, w * 0.04, shoulderY);
    cairo_line_to(cr, w * 0.34, pivotY + thick * 0.2);
    cairo_line_to(cr, w * 0.66, pivotY + thick * 0.2);
    cairo_line_to(cr, w * 0.96, shoulderY);
    cairo_line_to(cr, w * 0.96, floorY);
    cairo_close_path(cr);
    VerticalGradient(cr, pivotY, floorY, Shade(housing, 0.25), Shade(housing, -0.35));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    Set(cr, Shade(housing, -0.6));
    cairo_stroke(cr);
    Set(cr, C("tread"));
    for (const double x : {w * 0.08, w * 0.84}) {
        RoundedRect(cr, x, floorY - 1, w * 0.08, h * 0.05, 1.5);
        cairo_fill(cr);
    }
    // The treadle: a plate in the housing's colour, its rubber tread on top with ribs across it.
    cairo_save(cr);
    cairo_translate(cr, pivotX, pivotY);
    cairo_rotate(cr, tilt);
    Set(cr, {0, 0, 0, 0.3});
    RoundedRect(cr, -length / 2, -thick / 2 + 2, length, thick, 3);
    cairo_fill(cr);
    RoundedRect(cr, -length / 2, -thick / 2, length, thick, 3);
    VerticalGradient(cr, -thick / 2, thick / 2, Shade(housing, 0.35), Shade(housing, -0.3));
    cairo_fill(cr);
    const double treadH = thick * 0.42;
    RoundedRect(cr, -length / 2 + 4, -thick / 2 - treadH + 2, length - 8, treadH, 2);
    Set(cr, C("tread"));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    Set(cr, {1, 1, 1, 0.1});
    for (double x = -length / 2 + 10; x < length / 2 - 8; x += 7) {
        cairo_move_to(cr, x, -thick / 2 - treadH + 3);
        cairo_line_to(cr, x, -thick / 2 + 1);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // The pivot bolt.
    cairo_pattern_t* bolt = cairo_pattern_create_linear(0, pivotY - 5, 0, pivotY + 5);
    Stop(bolt, 0, Shade(C("metal"), 0.4));
    Stop(bolt, 1, Shade(C("metal"), -0.4));
    cairo_set_source(cr, bolt);
    cairo_arc(cr, pivotX, pivotY, std::max(3.0, thick * 0.38), 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(bolt);
}

} // namespace MV::TOOLS
