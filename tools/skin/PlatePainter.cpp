#include "tools/skin/PlatePainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// A face plate: a rounded panel over a soft shadow, lit from above. The middle is one flat colour, since a
// plate is stretched with its borders kept: light and shade live only in the border pixels.
void PlatePainter::Plate(cairo_t* cr, double w, double h) {
    const Rgba face = RowColour("plate");
    const bool flat = row_.style == "flat";
    const double border = row_.fixedBorder, margin = flat ? 0.0 : 3.0;
    const double r = flat ? 0.0 : std::max(2.0, border - margin - 3);
    if (flat) {
        Set(cr, face);
        cairo_paint(cr);
        return;
    }
    for (int i = 3; i >= 1; --i) {
        Set(cr, {0, 0, 0, 0.16});
        RoundedRect(cr, margin - i, margin - i + 1.5, w - 2 * margin + 2 * i, h - 2 * margin + 2 * i, r + i);
        cairo_fill(cr);
    }
    const double x = margin, y = margin, pw = w - 2 * margin, ph = h - 2 * margin;
    RoundedRect(cr, x, y, pw, ph, r);
    Set(cr, face);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // A sheen over the top border rows, gone by the end of the border.
    VerticalGradient(cr, y, border, Alpha(Shade(face, 0.5), 0.18), Alpha(face, 0));
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1);
    RoundedRect(cr, x + 0.5, y + 0.5, pw - 1, ph - 1, r);
    Set(cr, {0, 0, 0, 0.35});
    cairo_stroke(cr);
    // The upper edge catches the light; the lower one is in shade.
    Set(cr, {1, 1, 1, 0.16});
    cairo_move_to(cr, x + r, y + 1.5);
    cairo_line_to(cr, x + pw - r, y + 1.5);
    cairo_stroke(cr);
    Set(cr, {0, 0, 0, 0.3});
    cairo_move_to(cr, x + r, y + ph - 1.5);
    cairo_line_to(cr, x + pw - r, y + ph - 1.5);
    cairo_stroke(cr);
}

// A tab of the component box: rounded at the top, open at the bottom where it meets the box below. The lit tab
// is a shade lighter, with the accent along its foot and its emblem in the category's colour.
void PlatePainter::Tab(cairo_t* cr, double w, double h, SwitchState st) {
    const Rgba accent = RowColour("accent");
    cairo_push_group(cr);
    const double r = 5;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, h);
    cairo_arc(cr, 0.5 + r, 0.5 + r, r, kPi, 1.5 * kPi);
    cairo_arc(cr, w - 0.5 - r, 0.5 + r, r, 1.5 * kPi, 2 * kPi);
    cairo_line_to(cr, w - 0.5, h);
    cairo_close_path(cr);
    const Rgba base = st.on ? C("plate") : C("plate.dark");
    const Rgba face = st.pressed ? Shade(base, -0.25) : st.hover ? Shade(base, 0.08) : base;
    VerticalGradient(cr, 0, h, Shade(face, 0.1), face);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    Set(cr, st.on ? Alpha(Shade(face, 0.35), 0.8) : Alpha(C("groove"), 0.9));
    cairo_stroke(cr);
    if (st.on) {
        Set(cr, accent);
        cairo_rectangle(cr, 4, h - 3, w - 8, 2);
        cairo_fill(cr);
    }
    const Rgba ink = st.on ? accent : st.hover ? C("text") : C("text.dim");
    Emblem(cr, w / 2, h / 2 - 1, std::min(w, h) - 8, ink);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, st.disabled ? kDisabledFade : 1.0);
}

// A category's emblem on a small face plate: a stripe in the category's colour holding the emblem, then a row
// of little knobs and a lamp, so that a cell reads as a unit of the rack.
void PlatePainter::CategoryPlate(cairo_t* cr, double w, double h) {
    const Rgba colour = RowColour("accent");
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    VerticalGradient(cr, 0, h, Shade(C("plate.light"), 0.06), Shade(C("plate"), -0.15));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    Set(cr, {0, 0, 0, 0.5});
    cairo_stroke(cr);
    const double stripe = h + 6;
    cairo_save(cr);
    RoundedRect(cr, 1, 1, stripe, h - 2, 2.5);
    cairo_clip(cr);
    VerticalGradient(cr, 0, h, Shade(colour, -0.35), Shade(colour, -0.6));
    cairo_paint(cr);
    cairo_restore(cr);
    Emblem(cr, 1 + stripe / 2, h / 2, h - 4, Shade(colour, 0.55));
    const int knobs = 4;
    const double kr = h * 0.24, gap = (w - stripe - 30 - 2 * kr * knobs) / (knobs - 1);
    for (int i = 0; i < knobs; ++i) {
        const double cx = stripe + 10 + kr + i * (2 * kr + gap), cy = h / 2;
        CircleShadow(cr, cx, cy, kr, 2, 0.35);
        cairo_pattern_t* cap = cairo_pattern_create_radial(cx - kr * 0.3, cy - kr * 0.4, 0, cx, cy, kr);
        Stop(cap, 0, Shade(C("knob"), 0.3));
        Stop(cap, 1, Shade(C("knob"), -0.3));
        cairo_set_source(cr, cap);
        cairo_arc(cr, cx, cy, kr, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(cap);
        const double a = kKnobStart + kKnobSweep * (0.3 + 0.15 * i);
        cairo_set_line_width(cr, 1.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Set(cr, C("pointer"));
        cairo_move_to(cr, cx + std::cos(a) * kr * 0.25, cy + std::sin(a) * kr * 0.25);
        cairo_line_to(cr, cx + std::cos(a) * kr * 0.85, cy + std::sin(a) * kr * 0.85);
        cairo_stroke(cr);
    }
    const double lx = w - 9, ly = h / 2;
    cairo_pattern_t* glow = cairo_pattern_create_radial(lx, ly, 0, lx, ly, 4);
    Stop(glow, 0, Shade(colour, 0.5));
    Stop(glow, 1, Shade(colour, -0.2));
    cairo_set_source(cr, glow);
    cairo_arc(cr, lx, ly, 2.6, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

// The frame of a component box cell. 0 normal, 1 hover, 2 selected, 3 selected under the pointer, 4 pressed.
void PlatePainter::Cell(cairo_t* cr, double w, double h, int frame) {
    const bool selected = frame >= 2, hover = frame == 1 || frame == 3, pressed = frame == 4;
    const Rgba accent = C("accent");
    RoundedRect(cr, 1, 1, w - 2, h - 2, 5);
    Rgba fill = Shade(C("plate.dark"), hover ? 0.07 : 0.02);
    if (selected) fill = Shade(C("selection"), pressed ? -0.3 : hover ? 0.05 : -0.1);
    VerticalGradient(cr, 0, h, Shade(fill, 0.06), Shade(fill, -0.12));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, selected ? 1.5 : 1);
    Set(cr, selected ? Alpha(accent, pressed ? 0.7 : 1.0) : hover ? C("scroll.hover") : Shade(C("groove"), 0.1));
    cairo_stroke(cr);
}

// A category's emblem in line art, centred on (cx, cy) inside a square of side s.
void PlatePainter::Emblem(cairo_t* cr, double cx, double cy, double s, Rgba colour) {
    const std::string& shape = row_.style;
    cairo_save(cr);
    cairo_translate(cr, cx - s / 2, cy - s / 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.4, s / 12));
    Set(cr, colour);
    if (shape == "amp") {
        // A head: the cabinet, its control strip with three knobs and the grille below.
        RoundedRect(cr, s * 0.1, s * 0.2, s * 0.8, s * 0.62, s * 0.08);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, s * (0.3 + 0.2 * i), s * 0.36, s * 0.055, 0, 2 * kPi);
            cairo_fill(cr);
        }
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, s * 0.22, s * (0.52 + 0.1 * i));
            cairo_line_to(cr, s * 0.78, s * (0.52 + 0.1 * i));
        }
        cairo_stroke(cr);
    } else if (shape == "drive") {
        // A sine whose peaks are clipped flat.
        for (int i = 0; i <= 48; ++i) {
            const double t = i / 48.0;
            const double v = std::clamp(std::sin(t * 2 * kPi) * 1.8, -1.0, 1.0);
            const double x = s * (0.1 + 0.8 * t), y = s * (0.5 - 0.28 * v);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    } else if (shape == "mod") {
        // Two sines drifting against each other.
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i <= 48; ++i) {
                const double t = i / 48.0;
                const double x = s * (0.1 + 0.8 * t), y = s * (0.5 - 0.26 * std::sin(t * 2 * kPi + k * 0.9));
                if (i == 0)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
            Set(cr, k == 0 ? colour : Alpha(colour, 0.5));
            cairo_stroke(cr);
        }
    } else if (shape == "eq") {
        // Three sliders at different heights.
        const double at[] = {0.62, 0.34, 0.5};
        for (int i = 0; i < 3; ++i) {
            const double x = s * (0.25 + 0.25 * i);
            cairo_move_to(cr, x, s * 0.15);
            cairo_line_to(cr, x, s * 0.85);
            cairo_stroke(cr);
            cairo_rectangle(cr, x - s * 0.09, s * at[i] - s * 0.05, s * 0.18, s * 0.1);
            cairo_fill(cr);
        }
    } else if (shape == "dynamics") {
        // A meter of rising bars.
        for (int i = 0; i < 5; ++i) {
            const double bh = s * (0.14 + 0.13 * i);
            cairo_rectangle(cr, s * (0.12 + 0.16 * i), s * 0.84 - bh, s * 0.1, bh);
        }
        cairo_fill(cr);
    } else if (shape == "space") {
        // A source and its echoes fading away.
        cairo_arc(cr, s * 0.22, s * 0.5, s * 0.07, 0, 2 * kPi);
        cairo_fill(cr);
        for (int i = 1; i <= 3; ++i) {
            cairo_arc(cr, s * 0.22, s * 0.5, s * 0.2 * i, -0.75, 0.75);
            Set(cr, Alpha(colour, 1.0 - 0.25 * (i - 1)));
            cairo_stroke(cr);
        }
    } else if (shape == "tools") {
        // One lane parting into two and meeting again.
        cairo_move_to(cr, s * 0.08, s * 0.5);
        cairo_line_to(cr, s * 0.28, s * 0.5);
        cairo_line_to(cr, s * 0.42, s * 0.26);
        cairo_line_to(cr, s * 0.58, s * 0.26);
        cairo_line_to(cr, s * 0.72, s * 0.5);
        cairo_line_to(cr, s * 0.92, s * 0.5);
        cairo_move_to(cr, s * 0.28, s * 0.5);
        cairo_line_to(cr, s * 0.42, s * 0.74);
        cairo_line_to(cr, s * 0.58, s * 0.74);
        cairo_line_to(cr, s * 0.72, s * 0.5);
        cairo_stroke(cr);
    } else {
        // A modifier: a stepped pattern with a smooth curve through it.
        const double steps[] = {0.62, 0.38, 0.7, 0.3};
        for (int i = 0; i < 4; ++i)
            cairo_rectangle(cr, s * (0.1 + 0.2 * i), s * steps[i], s * 0.16, s * (0.85 - steps[i]));
        Set(cr, Alpha(colour, 0.45));
        cairo_fill(cr);
        Set(cr, colour);
        for (int i = 0; i <= 48; ++i) {
            const double t = i / 48.0;
            const double x = s * (0.1 + 0.8 * t), y = s * (0.5 - 0.3 * std::sin(t * 2 * kPi));
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace MV::TOOLS
