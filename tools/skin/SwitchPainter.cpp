#include "tools/skin/SwitchPainter.h"

#include "tools/skin/IconPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// A bat toggle on a round nut: up is on.
void SwitchPainter::Toggle(cairo_t* cr, double w, double h, SwitchState s) {
    const double cx = w / 2, cy = h / 2, nutR = std::min(w, h) * 0.3;
    const double fade = s.disabled ? 0.4 : 1.0;
    cairo_push_group(cr);
    CircleShadow(cr, cx, cy, nutR, nutR * 0.35, 0.5);
    GradientDisc(cr, cx, cy, nutR, Shade(C("metal"), 0.3), Shade(C("metal"), -0.45));
    Set(cr, Shade(C("metal"), -0.6));
    cairo_arc(cr, cx, cy, nutR * 0.55, 0, 2 * kPi);
    cairo_fill(cr);
    // The bat: a tapered lever from the nut's centre to its tip.
    const double reach = (h / 2 - 2) * (s.pressed ? 0.86 : 1.0);
    const double dir = s.on ? -1 : 1;
    const double tipY = cy + dir * reach, tipR = std::max(3.0, w * 0.16), baseR = tipR * 0.6;
    cairo_move_to(cr, cx - baseR, cy);
    cairo_line_to(cr, cx - tipR * 0.8, tipY - dir * tipR * 0.2);
    cairo_line_to(cr, cx + tipR * 0.8, tipY - dir * tipR * 0.2);
    cairo_line_to(cr, cx + baseR, cy);
    cairo_close_path(cr);
    cairo_pattern_t* bat = cairo_pattern_create_linear(cx - tipR, 0, cx + tipR, 0);
    Stop(bat, 0, Shade(C("metal"), -0.2));
    Stop(bat, 0.4, Shade(C("metal"), 0.55));
    Stop(bat, 1, Shade(C("metal"), -0.4));
    cairo_set_source(cr, bat);
    cairo_fill(cr);
    cairo_arc(cr, cx, tipY - dir * tipR * 0.2, tipR * 0.85, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(bat);
    if (s.hover) {
        cairo_set_line_width(cr, 1.5);
        Set(cr, Alpha(C("accent"), 0.8));
        cairo_arc(cr, cx, cy, nutR + 1.5, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, fade);
}

// A rounded push button: raised when out, sunk when pressed, an accent light along its top edge when on.
void SwitchPainter::Button(cairo_t* cr, double w, double h, SwitchState s) {
    if (row_.style == "foot") {
        FootSwitch(cr, w, h, s);
        return;
    }
    const double r = std::min(6.0, h / 3), inset = 1.5;
    const Rgba face = s.hover ? Shade(C("button"), 0.08) : C("button");
    cairo_push_group(cr);
    // Drop shadow below the body.
    Set(cr, {0, 0, 0, s.pressed ? 0.25 : 0.45});
    RoundedRect(cr, inset, inset + (s.pressed ? 0.5 : 1.5), w - 2 * inset, h - 2 * inset, r);
    cairo_fill(cr);
    RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset - 1, r);
    if (s.pressed)
        VerticalGradient(cr, 0, h, Shade(face, -0.3), Shade(face, -0.05));
    else
        VerticalGradient(cr, 0, h, Shade(face, 0.14), Shade(face, -0.2));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    Set(cr, s.hover ? Alpha(C("accent"), 0.9) : Shade(C("button"), -0.5));
    cairo_stroke(cr);
    if (!s.pressed) {
        // The upper edge catches the light.
        cairo_set_line_width(cr, 1);
        Set(cr, {1, 1, 1, 0.12});
        cairo_move_to(cr, inset + r, inset + 1.5);
        cairo_line_to(cr, w - inset - r, inset + 1.5);
        cairo_stroke(cr);
    }
    if (row_.style == "menu") {
        // A drop-down: a chevron at the right end, the same whether its menu's entry is on or not.
        const double cx = w - h * 0.55, cy = h / 2 - 0.5, a = std::max(2.5, h * 0.13);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Set(cr, s.hover ? C("accent") : C("text.dim"));
        cairo_move_to(cr, cx - a, cy - a * 0.5);
        cairo_line_to(cr, cx, cy + a * 0.5);
        cairo_line_to(cr, cx + a, cy - a * 0.5);
        cairo_stroke(cr);
    } else if (!row_.style.empty()) {
        IconPainter(theme_, row_, fontFolder_).TransportSymbol(cr, w, h, s);
    }
    if (s.on && row_.style != "menu") {
        // The light along the top edge, in the symbol's colour on a transport button.
        const Rgba light = row_.style.empty() ? C("accent") : RowColour("accent");
        const double barW = std::min(w * 0.5, 28.0), y = inset + 3.5;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 2);
        Set(cr, Alpha(light, 0.35));
        cairo_set_line_width(cr, 5);
        cairo_move_to(cr, w / 2 - barW / 2, y);
        cairo_line_to(cr, w / 2 + barW / 2, y);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2);
        Set(cr, light);
        cairo_move_to(cr, w / 2 - barW / 2, y);
        cairo_line_to(cr, w / 2 + barW / 2, y);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, s.disabled ? 0.4 : 1.0);
}

// A round lamp behind glass: dark and tinted when off, glowing when on.
void SwitchPainter::Lamp(cairo_t* cr, double size, bool on) {
    const double c = size / 2, r = size * 0.32;
    const Rgba colour = RowColour("accent");
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, r * 0.5, c, c, size / 2);
        Stop(glow, 0, Alpha(colour, 0.55));
        Stop(glow, 1, Alpha(colour, 0));
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
    }
    Set(cr, Shade(C("plate"), -0.6));
    cairo_arc(cr, c, c, r + 1.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_t* glass = cairo_pattern_create_radial(c - r * 0.3, c - r * 0.3, 0, c, c, r);
    if (on) {
        Stop(glass, 0, Shade(colour, 0.75));
        Stop(glass, 0.5, colour);
        Stop(glass, 1, Shade(colour, -0.25));
    } else {
        Stop(glass, 0, Shade(colour, -0.45));
        Stop(glass, 1, Shade(colour, -0.8));
    }
    cairo_set_source(cr, glass);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    Set(cr, {1, 1, 1, on ? 0.5 : 0.18});
    cairo_arc(cr, c - r * 0.35, c - r * 0.4, r * 0.28, 0, 2 * kPi);
    cairo_fill(cr);
}

// A foot switch seen from above: a chrome cap in its hexagon nut, sunk a little while pressed, with an accent
// ring while the pointer is over it. Its on state is shown by the lamp beside it, as on a pedal board.
void SwitchPainter::FootSwitch(cairo_t* cr, double w, double h, SwitchState s) {
    const double cx = w / 2, cy = h / 2, nutR = std::min(w, h) * 0.46, capR = nutR * 0.68;
    cairo_push_group(cr);
    CircleShadow(cr, cx, cy + 1.5, nutR, 3, 0.5);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        const double a = kPi / 6 + i * kPi / 3;
        cairo_line_to(cr, cx + nutR * std::cos(a), cy + nutR * std::sin(a));
    }
    cairo_close_path(cr);
    VerticalGradient(cr, cy - nutR, cy + nutR, Shade(C("metal"), 0.25), Shade(C("metal"), -0.45));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    Set(cr, Shade(C("metal"), -0.65));
    cairo_stroke(cr);
    const double dip = s.pressed ? 1.0 : 0.0;
    cairo_pattern_t* cap =
        cairo_pattern_create_radial(cx - capR * 0.35, cy - capR * 0.4 + dip, capR * 0.1, cx, cy + dip, capR);
    Stop(cap, 0, s.pressed ? Shade(C("metal"), 0.3) : Shade(C("metal"), 0.75));
    Stop(cap, 0.6, Shade(C("metal"), s.pressed ? -0.15 : 0.05));
    Stop(cap, 1, Shade(C("metal"), -0.55));
    cairo_set_source(cr, cap);
    cairo_arc(cr, cx, cy + dip, capR, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    cairo_set_line_width(cr, 1);
    Set(cr, Shade(C("metal"), -0.7));
    cairo_arc(cr, cx, cy + dip, capR, 0, 2 * kPi);
    cairo_stroke(cr);
    if (s.hover) {
        cairo_set_line_width(cr, 1.5);
        Set(cr, Alpha(C("accent"), 0.85));
        cairo_arc(cr, cx, cy, nutR + 0.5, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, s.disabled ? 0.4 : 1.0);
}

} // namespace MV::TOOLS
