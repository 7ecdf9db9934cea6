/*
 * Turns the name in look_.screen into a small drawing on a panel. The panel goes down first; then
 * a clip, an inset box and a pen are prepared, and the one branch that matches the name draws with
 * them. A name that no branch matches leaves the bare panel. Positions are mostly fractions of the
 * display, so one drawing serves both a low strip and a large picture.
 */
#include "tools/skin/UnitScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// A dark display with what the unit shows on it, in a lit colour.
void UnitScreen::Screen(double x, double y, double w, double h) {
    const std::string& what = look_.screen;
    // Leaves before the panel is painted, so callers that test only for a non-empty name get no
    // empty glass.
    if (what == "mic") return;
    const bool needle = what == "needle";
    Panel(x, y, w, h, needle ? C("cream") : Shade(C("module.edge"), -0.45), h > 10);
    const Rgba lit = needle ? C("amp.ink") : what == "level" ? C("meter.low") : C("step.lit");
    cairo_save(cr_);
    const double m = std::max(1.0, h * 0.12);
    const double ix = x + m, iy = y + m, iw = w - 2 * m, ih = h - 2 * m;
    // Cuts wide strokes and round caps at the display's edge, and the needle's foot, whose pivot
    // lies below the display.
    cairo_rectangle(cr_, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_clip(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, std::max(0.7, h * 0.06));
    Set(cr_, lit);
    // f takes t from 0 to 1 and gives a height, 0 at the foot and 1 at the top; 1 - f(t) turns it
    // round for cairo's downward y.
    const auto curve = [&](auto f) {
        for (int i = 0; i <= 48; ++i) {
            const double t = i / 48.0, px = ix + iw * t, py = iy + ih * (1 - f(t));
            if (i == 0)
                cairo_move_to(cr_, px, py);
            else
                cairo_line_to(cr_, px, py);
        }
        cairo_stroke(cr_);
    };
    if (what == "sine") {
        curve([](double t) { return 0.5 + 0.45 * std::sin(t * 4 * kPi); });
    } else if (what == "envelope") {
        const double pts[][2] = {{0, 0.05}, {0.15, 0.95}, {0.35, 0.6}, {0.6, 0.7}, {0.8, 0.3}, {1, 0.05}};
        for (int i = 0; i < 6; ++i)
            (i == 0 ? cairo_move_to : cairo_line_to)(cr_, ix + iw * pts[i][0], iy + ih * (1 - pts[i][1]));
        cairo_stroke(cr_);
        for (const auto& p : pts) {
            cairo_arc(cr_, ix + iw * p[0], iy + ih * (1 - p[1]), std::max(0.8, h * 0.06), 0, 2 * kPi);
            cairo_fill(cr_);
        }
    } else if (what == "steps") {
        // Each step adds a riser at its left edge and a flat run to its right one: at iw = 80 the
        // second rises from 0.3 to 0.8 at 10, then runs to 20.
        const double v[] = {0.3, 0.8, 0.5, 0.95, 0.2, 0.65, 0.4, 0.85};
        cairo_move_to(cr_, ix, iy + ih * (1 - v[0]));
        for (int i = 0; i < 8; ++i) {
            cairo_line_to(cr_, ix + iw * i / 8, iy + ih * (1 - v[i]));
            cairo_line_to(cr_, ix + iw * (i + 1) / 8, iy + ih * (1 - v[i]));
        }
        cairo_stroke(cr_);
    } else if (what == "level") {
        const int bars = 8;
        for (int i = 0; i < bars; ++i) {
            const double bh = ih * (0.2 + 0.1 * i);
            Set(cr_, i >= 6 ? C("meter.high") : C("meter.low"));
            cairo_rectangle(cr_, ix + iw * i / bars + 0.5, iy + ih - bh, iw / bars - 1, bh);
            cairo_fill(cr_);
        }
    } else if (what == "curve") {
        // A line at 0.45 with a bump to 0.83 at t = 0.55; the comparison counts as 1 in the first
        // fifth and lowers the line to about 0.25 there.
        curve([](double t) { return 0.45 + 0.38 * std::exp(-std::pow((t - 0.55) * 6, 2)) - 0.2 * (t < 0.2); });
    } else if (what == "echo") {
        for (int i = 0; i < 6; ++i) {
            // Height and opacity fall by the same factor, 1, 0.68, 0.46 and on, so each line needs
            // a stroke of its own.
            const double px = ix + iw * (0.06 + i * 0.17), a = std::pow(0.68, i);
            Set(cr_, Alpha(lit, 0.35 + 0.65 * a));
            cairo_move_to(cr_, px, iy + ih);
            cairo_line_to(cr_, px, iy + ih * (1 - 0.95 * a));
            cairo_stroke(cr_);
        }
    } else if (what == "decay") {
        cairo_set_line_width(cr_, std::max(0.5, h * 0.035));
        for (int i = 0; i < 40; ++i) {
            const double t = i / 40.0, px = ix + iw * t;
            const double a = std::exp(-3.2 * t) * (0.55 + 0.45 * std::fabs(std::sin(i * 2.3)));
            cairo_move_to(cr_, px, iy + ih * (0.5 - 0.48 * a));
            cairo_line_to(cr_, px, iy + ih * (0.5 + 0.48 * a));
        }
        cairo_stroke(cr_);
    } else if (what == "grains") {
        for (int i = 0; i < 14; ++i) {
            // The fractions of these multiples look scattered but come out the same on each paint:
            // i = 2 gives t = 0.236 and v = 0.954. The factors 0.9 and 0.8 below leave room for
            // the grain's own size.
            const double t = std::fmod(i * 0.618, 1.0), v = std::fmod(i * 0.377 + 0.2, 1.0);
            RoundedRect(cr_, ix + iw * t * 0.9, iy + ih * v * 0.8, iw * 0.1, ih * 0.18, 1);
            Set(cr_, Alpha(lit, 0.4 + 0.6 * std::fmod(i * 0.29, 1.0)));
            cairo_fill(cr_);
        }
    } else if (what == "split") {
        // One lane parting into two.
        const double my = iy + ih / 2, up = iy + ih * 0.15, down = iy + ih * 0.85;
        cairo_move_to(cr_, ix, my);
        cairo_line_to(cr_, ix + iw * 0.3, my);
        cairo_line_to(cr_, ix + iw * 0.48, up);
        cairo_line_to(cr_, ix + iw, up);
        cairo_move_to(cr_, ix + iw * 0.3, my);
        cairo_line_to(cr_, ix + iw * 0.48, down);
        cairo_line_to(cr_, ix + iw, down);
        cairo_stroke(cr_);
    } else if (what == "routes") {
        // Lanes of their own, each with a unit on it, between one input and one output.
        const double my = iy + ih / 2, a = ix + iw * 0.14, b = ix + iw * 0.86;
        const double lanes[] = {iy + ih * 0.12, my, iy + ih * 0.88};
        cairo_move_to(cr_, ix, my);
        cairo_line_to(cr_, a, my);
        cairo_move_to(cr_, b, my);
        cairo_line_to(cr_, ix + iw, my);
        for (const double ly : lanes) {
            cairo_move_to(cr_, a, my);
            cairo_line_to(cr_, a + iw * 0.1, ly);
            cairo_line_to(cr_, b - iw * 0.1, ly);
            cairo_line_to(cr_, b, my);
        }
        cairo_stroke(cr_);
        const double bw = std::max(2.0, iw * 0.12), bh = std::max(1.5, ih * 0.22);
        for (const double ly : lanes) {
            cairo_rectangle(cr_, ix + iw / 2 - bw / 2, ly - bh / 2, bw, bh);
            cairo_fill(cr_);
        }
    } else if (needle) {
        // The pivot lies 5% of the height below the display. Angles run clockwise from the right,
        // so -0.5 pi is straight up and the needle at -0.62 pi leans left of it, away from the red
        // end.
        const double cx = x + w / 2, cy = y + h * 1.05, r = h * 0.8;
        cairo_set_line_width(cr_, std::max(0.6, h * 0.04));
        cairo_arc(cr_, cx, cy, r, -kPi * 0.78, -kPi * 0.22);
        cairo_stroke(cr_);
        Set(cr_, C("lamp.red"));
        cairo_arc(cr_, cx, cy, r, -kPi * 0.34, -kPi * 0.22);
        cairo_stroke(cr_);
        Set(cr_, lit);
        cairo_move_to(cr_, cx, cy);
        cairo_line_to(cr_, cx + std::cos(-kPi * 0.62) * r * 1.05, cy + std::sin(-kPi * 0.62) * r * 1.05);
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
}

} // namespace MV::TOOLS
