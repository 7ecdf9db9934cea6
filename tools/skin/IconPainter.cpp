#include "tools/skin/IconPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// A tree row's expander: a small solid triangle pointing right (closed) or down (open); a leaf's frame is empty.
void IconPainter::Expander(cairo_t* cr, double size, int frame) {
    if (frame >= 2) return;
    const double c = size / 2, r = size * 0.26;
    cairo_translate(cr, c, c);
    cairo_rotate(cr, frame == 1 ? kPi / 2 : 0);
    cairo_move_to(cr, -r * 0.6, -r);
    cairo_line_to(cr, r * 0.9, 0);
    cairo_line_to(cr, -r * 0.6, r);
    cairo_close_path(cr);
    Set(cr, RowColour("text.dim"));
    cairo_fill(cr);
}

// The symbol of a transport button, centred: dim while off, in the row's colour (the accent by default) while
// on or when the style ends in ".lit". Pressed buttons show it one pixel lower.
void IconPainter::TransportSymbol(cairo_t* cr, double w, double h, SwitchState s) {
    std::string shape = row_.style;
    bool lit = s.on;
    if (const std::size_t dot = shape.find(".lit"); dot != std::string::npos) {
        shape.resize(dot);
        lit = true;
    }
    const double u = std::min(w, h) * 0.5; // the symbol's size
    const double cx = w / 2, cy = h / 2 - 0.5 + (s.pressed ? 1 : 0);
    // A record symbol keeps a dark shade of its red while off.
    const bool tinted = shape == "record" && !row_.colour.empty();
    const Rgba colour = lit ? RowColour("accent") : tinted ? Shade(RowColour("accent"), -0.3) : Shade(C("text"), -0.15);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.6, u / 7));
    Set(cr, colour);
    const auto triangle = [&](double x, double size, bool left) {
        const double d = left ? -1 : 1;
        cairo_move_to(cr, x - d * size * 0.45, -size * 0.55);
        cairo_line_to(cr, x + d * size * 0.55, 0);
        cairo_line_to(cr, x - d * size * 0.45, size * 0.55);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    const auto arc = [&](double a0, double a1, bool clockwise) {
        // An open circle with an arrow head at its end: a loop, or a step back or forth.
        const double r = u * 0.4;
        if (clockwise)
            cairo_arc(cr, 0, 0, r, a0, a1);
        else
            cairo_arc_negative(cr, 0, 0, r, a0, a1);
        cairo_stroke(cr);
        const double ex = std::cos(a1) * r, ey = std::sin(a1) * r, t = clockwise ? a1 + kPi / 2 : a1 - kPi / 2;
        const double hs = u * 0.24;
        cairo_move_to(cr, ex + std::cos(t) * hs, ey + std::sin(t) * hs);
        cairo_line_to(cr, ex + std::cos(t + 2.3) * hs, ey + std::sin(t + 2.3) * hs);
        cairo_line_to(cr, ex + std::cos(t - 2.3) * hs, ey + std::sin(t - 2.3) * hs);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    if (shape == "play") {
        triangle(0, u * 0.8, false);
    } else if (shape == "stop") {
        cairo_rectangle(cr, -u * 0.34, -u * 0.34, u * 0.68, u * 0.68);
        cairo_fill(cr);
    } else if (shape == "record") {
        cairo_arc(cr, 0, 0, u * 0.36, 0, 2 * kPi);
        cairo_fill(cr);
    } else if (shape == "rewind" || shape == "wind") {
        const bool left = shape == "rewind";
        triangle(-u * 0.3, u * 0.6, left);
        triangle(u * 0.3, u * 0.6, left);
    } else if (shape == "loop") {
        arc(-kPi * 0.25, kPi * 1.45, true);
    } else if (shape == "undo") {
        // A hook over the top, back to the left.
        arc(kPi * 0.25, -kPi, false);
    } else if (shape == "redo") {
        arc(kPi * 0.75, kPi * 2, true);
    } else if (shape == "load" || shape == "save") {
        // Eject: a triangle over a bar; save: an arrow down into a tray.
        if (shape == "load") {
            cairo_move_to(cr, -u * 0.42, u * 0.06);
            cairo_line_to(cr, 0, -u * 0.44);
            cairo_line_to(cr, u * 0.42, u * 0.06);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, -u * 0.42, u * 0.22, u * 0.84, u * 0.18);
            cairo_fill(cr);
        } else {
            cairo_move_to(cr, 0, -u * 0.46);
            cairo_line_to(cr, 0, u * 0.12);
            cairo_stroke(cr);
            cairo_move_to(cr, -u * 0.26, -u * 0.08);
            cairo_line_to(cr, 0, u * 0.18);
            cairo_line_to(cr, u * 0.26, -u * 0.08);
            cairo_stroke(cr);
            cairo_move_to(cr, -u * 0.44, u * 0.16);
            cairo_line_to(cr, -u * 0.44, u * 0.42);
            cairo_line_to(cr, u * 0.44, u * 0.42);
            cairo_line_to(cr, u * 0.44, u * 0.16);
            cairo_stroke(cr);
        }
    } else if (shape == "clear") {
        cairo_move_to(cr, -u * 0.32, -u * 0.32);
        cairo_line_to(cr, u * 0.32, u * 0.32);
        cairo_move_to(cr, u * 0.32, -u * 0.32);
        cairo_line_to(cr, -u * 0.32, u * 0.32);
        cairo_stroke(cr);
    } else {
        // "recplay" and "dub": a record dot beside a play triangle; overdubbing adds a plus to the dot.
        cairo_arc(cr, -u * 0.36, 0, u * 0.28, 0, 2 * kPi);
        cairo_fill(cr);
        triangle(u * 0.4, u * 0.56, false);
        if (shape == "dub") {
            Set(cr, Shade(C("button"), -0.4));
            cairo_set_line_width(cr, std::max(1.4, u / 9));
            cairo_move_to(cr, -u * 0.5, 0);
            cairo_line_to(cr, -u * 0.22, 0);
            cairo_move_to(cr, -u * 0.36, -u * 0.14);
            cairo_line_to(cr, -u * 0.36, u * 0.14);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

void IconPainter::Icon(cairo_t* cr, double size, bool lit) {
    const double c = size / 2, s = size;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.5, s / 10));
    Set(cr, lit ? C("accent") : C("text"));
    const std::string& shape = row_.style;
    if (shape == "power") {
        cairo_arc(cr, c, c + s * 0.04, s * 0.32, -kPi / 2 + 0.7, 1.5 * kPi - 0.7);
        cairo_stroke(cr);
        cairo_move_to(cr, c, s * 0.12);
        cairo_line_to(cr, c, c);
        cairo_stroke(cr);
    } else if (shape == "menu") {
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, s * 0.2, c + i * s * 0.24);
            cairo_line_to(cr, s * 0.8, c + i * s * 0.24);
        }
        cairo_stroke(cr);
    } else if (shape == "close") {
        cairo_move_to(cr, s * 0.25, s * 0.25);
        cairo_line_to(cr, s * 0.75, s * 0.75);
        cairo_move_to(cr, s * 0.75, s * 0.25);
        cairo_line_to(cr, s * 0.25, s * 0.75);
        cairo_stroke(cr);
    } else if (shape == "left" || shape == "right" || shape == "up" || shape == "down") {
        const double a = shape == "right" ? 0 : shape == "down" ? kPi / 2 : shape == "left" ? kPi : -kPi / 2;
        cairo_translate(cr, c, c);
        cairo_rotate(cr, a);
        cairo_move_to(cr, -s * 0.12, -s * 0.26);
        cairo_line_to(cr, s * 0.16, 0);
        cairo_line_to(cr, -s * 0.12, s * 0.26);
        cairo_stroke(cr);
    } else if (shape == "plus" || shape == "minus") {
        cairo_move_to(cr, s * 0.22, c);
        cairo_line_to(cr, s * 0.78, c);
        if (shape == "plus") {
            cairo_move_to(cr, c, s * 0.22);
            cairo_line_to(cr, c, s * 0.78);
        }
        cairo_stroke(cr);
    } else if (shape == "reel") {
        TapeReel(cr, s);
    } else if (shape == "screw") {
        Screw(cr, s);
    } else {
        // A gear; the theme table admits no other shape.
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            cairo_move_to(cr, c + std::cos(a) * s * 0.22, c + std::sin(a) * s * 0.22);
            cairo_line_to(cr, c + std::cos(a) * s * 0.4, c + std::sin(a) * s * 0.4);
        }
        cairo_stroke(cr);
        cairo_arc(cr, c, c, s * 0.24, 0, 2 * kPi);
        cairo_stroke(cr);
    }
}

// A tape reel seen from the front: the pack of tape wound round the hub, the metal flange over it with three
// windows through which the tape shows, and the hub with its drive slots. Lit, the tape pack is fuller.
void IconPainter::TapeReel(cairo_t* cr, double s) {
    const double c = s / 2, flange = s * 0.47, hub = s * 0.13;
    const Rgba metal = C("metal");
    CircleShadow(cr, c, c, flange, s * 0.04, 0.5);
    // The flange: brushed metal, darker towards its rim.
    cairo_pattern_t* disc = cairo_pattern_create_radial(c - s * 0.1, c - s * 0.14, s * 0.05, c, c, flange);
    Stop(disc, 0, Shade(metal, 0.35));
    Stop(disc, 0.7, metal);
    Stop(disc, 1, Shade(metal, -0.35));
    cairo_set_source(cr, disc);
    cairo_arc(cr, c, c, flange, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);
    // Three windows, each a ring sector, showing the brown tape pack and the dark gap beyond it.
    const double inner = s * 0.17, outer = s * 0.41, pack = s * 0.33;
    for (int i = 0; i < 3; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / 3 + 0.28, b = a + 2 * kPi / 3 - 0.56;
        cairo_new_path(cr);
        cairo_arc(cr, c, c, outer, a, b);
        cairo_arc_negative(cr, c, c, inner, b, a);
        cairo_close_path(cr);
        Set(cr, C("groove"));
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_arc(cr, c, c, pack, a, b);
        cairo_arc_negative(cr, c, c, inner, b, a);
        cairo_close_path(cr);
        Set(cr, {0.36, 0.24, 0.16, 1});
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, std::max(1.0, s / 64));
    Set(cr, Alpha(Shade(metal, -0.6), 0.8));
    cairo_arc(cr, c, c, flange - 0.5, 0, 2 * kPi);
    cairo_stroke(cr);
    // The hub: a boss with three drive slots.
    VerticalGradient(cr, c - hub, c + hub, Shade(metal, 0.4), Shade(metal, -0.3));
    cairo_arc(cr, c, c, hub, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.5, s * 0.03));
    Set(cr, Shade(metal, -0.7));
    for (int i = 0; i < 3; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / 3;
        cairo_move_to(cr, c + std::cos(a) * hub * 0.45, c + std::sin(a) * hub * 0.45);
        cairo_line_to(cr, c + std::cos(a) * hub * 0.95, c + std::sin(a) * hub * 0.95);
    }
    cairo_stroke(cr);
    cairo_arc(cr, c, c, hub * 0.25, 0, 2 * kPi);
    cairo_fill(cr);
}

// A slotted screw head of a rack unit's ear.
void IconPainter::Screw(cairo_t* cr, double s) {
    const double c = s / 2, r = s * 0.36;
    const Rgba metal = C("metal");
    CircleShadow(cr, c, c, r, s * 0.08, 0.5);
    cairo_pattern_t* head = cairo_pattern_create_radial(c - r * 0.4, c - r * 0.4, 0, c, c, r);
    Stop(head, 0, Shade(metal, 0.5));
    Stop(head, 1, Shade(metal, -0.4));
    cairo_set_source(cr, head);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    cairo_set_line_width(cr, std::max(1.5, s * 0.1));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Set(cr, Shade(metal, -0.7));
    cairo_move_to(cr, c - r * 0.7, c + r * 0.25);
    cairo_line_to(cr, c + r * 0.7, c - r * 0.25);
    cairo_stroke(cr);
}

// A rating: five stars, star k centred where a selector across the frame puts the value k (its handle inset of 8
// pixels at both ends), so that a click on a star gives that star's rating and the space before the first gives
// none. The lit ones are filled with the accent, the others are dim outlines that show where to click.
void IconPainter::Stars(cairo_t* cr, double w, double h, int lit) {
    constexpr int kStars = 5;
    constexpr double kSelectorInset = 8;
    constexpr double kInnerRatio = 0.45;
    const double pitch = (w - 2 * kSelectorInset - 1) / kStars;
    const double outer = std::min(pitch, h) * 0.5, inner = outer * kInnerRatio;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.1);
    for (int star = 1; star <= kStars; ++star) {
        const double cx = kSelectorInset + pitch * star, cy = h / 2 + outer * 0.1;
        for (int point = 0; point < 10; ++point) {
            const double angle = -kPi / 2 + point * kPi / 5;
            const double r = point % 2 == 0 ? outer : inner;
            if (point == 0)
                cairo_move_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
            else
                cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
        }
        cairo_close_path(cr);
        if (star <= lit) {
            Set(cr, RowColour("accent"));
            cairo_fill(cr);
        } else {
            Set(cr, Shade(C("text.dim"), -0.1));
            cairo_stroke(cr);
        }
    }
}

} // namespace MV::TOOLS
