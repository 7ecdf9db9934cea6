/*
 * Draws the building parts of a unit picture, from enclosures and knobs to speakers and reels,
 * straight into a borrowed Cairo context. The constructor settles the body and panel colours, and
 * deriving classes then call the parts from back to front, as later ones cover earlier ones. Sizes
 * are in the context's units, with y growing downwards. The detail flag drops fine lines from
 * small pictures. Source colour, line width and line cap stay set on the context after most parts,
 * so a new part should set what it relies on.
 */
#include "tools/skin/UnitCanvas.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// Members are initialised in the order the class declares them: C() needs theme_, body_ needs
// row_, and panel_ needs both look_ and body_. Keep that order in the header. A look without a
// panel colour gets a darkened body colour.
UnitCanvas::UnitCanvas(cairo_t* cr, const Theme& theme, const PictureRow& row)
    : cr_(cr)
    , theme_(theme)
    , row_(row)
    , look_(row.unit)
    , body_(C(row.colour.c_str()))
    , panel_(look_.panel.empty() ? Shade(body_, -0.45) : C(look_.panel.c_str())) {}

Rgba UnitCanvas::LampColour() const {
    const std::string& s = row_.style;
    if (s == "head" || s == "combo" || s == "cabinet") return C("lamp.amber");
    if (s == "module") return C("step.lit");
    if (s == "rack" || s == "console" || s == "tape" || s == "spring") return C("lamp.green");
    // Any style not named above gets red.
    return C("lamp.red");
}

// An enclosure: a rounded box in a colour, lit from above, with a dark edge and, large, a light bevel.
void UnitCanvas::Box(double x, double y, double w, double h, double r, Rgba c, bool detail) {
    Set(cr_, {0, 0, 0, 0.4});
    RoundedRect(cr_, x, y + 1, w, h, r);
    cairo_fill(cr_);
    RoundedRect(cr_, x, y, w, h, r);
    VerticalGradient(cr_, y, y + h, Shade(c, 0.2), Shade(c, -0.2));
    cairo_fill_preserve(cr_);
    cairo_set_line_width(cr_, 1);
    Set(cr_, Shade(c, -0.6));
    cairo_stroke(cr_);
    if (detail) {
        // The bevel reuses the line width of 1 set for the edge. Its radius shrinks with the inset
        // and stops at 0 for boxes with nearly square corners.
        RoundedRect(cr_, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1));
        Set(cr_, {1, 1, 1, 0.13});
        cairo_stroke(cr_);
    }
}

// A flat inset panel.
void UnitCanvas::Panel(double x, double y, double w, double h, Rgba c, bool detail) {
    RoundedRect(cr_, x, y, w, h, detail ? 2 : 1);
    VerticalGradient(cr_, y, y + h, Shade(c, 0.12), Shade(c, -0.12));
    cairo_fill_preserve(cr_);
    cairo_set_line_width(cr_, detail ? 1 : 0.6);
    Set(cr_, Shade(c, -0.55));
    cairo_stroke(cr_);
}

// A knob seen from above; below a radius of 3 only its cap and pointer.
void UnitCanvas::Knob(double cx, double cy, double r, Rgba behind) {
    // On a dark background the cap turns to metal so that it stands out.
    const Rgba cap = Luma(behind) < 0.16 ? Shade(C("metal"), -0.05) : C("knob");
    // The pointer stands at 55% of a 270 degree sweep that starts at the lower left: 135 + 148.5 =
    // 283.5 degrees. Cairo's angles run clockwise on screen and 270 is straight up, so it points
    // just right of the top.
    const double angle = 0.75 * kPi + 1.5 * kPi * 0.55;
    if (r >= 3) CircleShadow(cr_, cx, cy, r, r * 0.45, 0.5);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.45, 0, cx, cy, r);
    Stop(p, 0, Shade(cap, 0.35));
    Stop(p, 1, Shade(cap, -0.35));
    cairo_set_source(cr_, p);
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_fill_preserve(cr_);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr_, r >= 3 ? 0.8 : 0.5);
    Set(cr_, Shade(cap, -0.6));
    cairo_stroke(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, std::max(0.8, r * 0.22));
    // A light cap needs a near-black pointer to stay readable.
    Set(cr_, Luma(cap) > 0.4 ? Rgba{0.08, 0.08, 0.09, 1} : C("pointer"));
    cairo_move_to(cr_, cx + std::cos(angle) * r * 0.2, cy + std::sin(angle) * r * 0.2);
    cairo_line_to(cr_, cx + std::cos(angle) * r * 0.85, cy + std::sin(angle) * r * 0.85);
    cairo_stroke(cr_);
}

// n knobs in one or two rows across (x, w) about the centre line cy.
void UnitCanvas::KnobRows(double x, double cy, double w, double maxR, int n, Rgba behind, double rowGap, int maxRows,
                          int twoRowsFrom) {
    if (n <= 0) return;
    // The row length is rounded up, so 7 knobs in two rows make 4 and 3.
    const int rows = n >= twoRowsFrom && maxRows > 1 ? 2 : 1, perRow = (n + rows - 1) / rows;
    // Each knob gets at least 2.6 radii of width, which keeps neighbours apart: 4 across a width
    // of 104 are at most 10 in radius.
    const double r = std::min(maxR, w / (perRow * 2.6));
    const double gap = rowGap > 0 ? rowGap : r * 2.7;
    for (int k = 0; k < n; ++k) {
        const int row = k / perRow, col = k % perRow;
        // The last row takes what is left and spreads it over the full width, so 3 knobs below 4
        // stay centred.
        const int inRow = row == rows - 1 ? n - perRow * (rows - 1) : perRow;
        // Two rows lie half a gap above and below cy.
        const double yy = cy + (rows == 1 ? 0 : (row - 0.5) * gap);
        Knob(x + w * (col + 0.5) / inRow, yy, r, behind);
    }
}

void UnitCanvas::Lamp(double cx, double cy, double r, Rgba c, bool lit) {
    if (lit) {
        // The glow fades to nothing exactly at the radius of the filled disc, so no hard rim
        // shows.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * 2.4);
        Stop(glow, 0, Alpha(c, 0.55));
        Stop(glow, 1, Alpha(c, 0));
        cairo_set_source(cr_, glow);
        cairo_arc(cr_, cx, cy, r * 2.4, 0, 2 * kPi);
        cairo_fill(cr_);
        cairo_pattern_destroy(glow);
    }
    cairo_pattern_t* glass = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r);
    Stop(glass, 0, lit ? Shade(c, 0.7) : Shade(c, -0.4));
    Stop(glass, 1, lit ? c : Shade(c, -0.75));
    cairo_set_source(cr_, glass);
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_pattern_destroy(glass);
}

// A metal footswitch from above.
void UnitCanvas::Footswitch(double cx, double cy, double r) {
    CircleShadow(cr_, cx, cy, r, r * 0.4, 0.5);
    GradientDisc(cr_, cx, cy, r, Shade(C("metal"), 0.45), Shade(C("metal"), -0.45));
    Set(cr_, Shade(C("metal"), -0.1));
    cairo_arc(cr_, cx, cy, r * 0.62, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_set_line_width(cr_, std::max(0.5, r * 0.12));
    Set(cr_, Shade(C("metal"), 0.5));
    // This arc is the upper left quarter of the cap's rim, where the light falls.
    cairo_arc(cr_, cx, cy, r * 0.62, kPi, 1.5 * kPi);
    cairo_stroke(cr_);
}

// Grille cloth: its colour with a fine weave when large.
void UnitCanvas::Cloth(double x, double y, double w, double h, Rgba c, bool detail) {
    cairo_save(cr_);
    RoundedRect(cr_, x, y, w, h, detail ? 2 : 1);
    // The path is kept for the gradient fill, while the clip trims the weave to the rounded
    // corners.
    cairo_clip_preserve(cr_);
    VerticalGradient(cr_, y, y + h, Shade(c, 0.1), Shade(c, -0.2));
    cairo_fill(cr_);
    if (detail) {
        cairo_set_line_width(cr_, 0.6);
        Set(cr_, Alpha(Shade(c, 0.3), 0.35));
        // Each thread leans right by h on its way up, so the first must start h left of the cloth
        // to cover the upper left corner.
        for (double d = -h; d < w; d += 2.5) {
            cairo_move_to(cr_, x + d, y + h);
            cairo_line_to(cr_, x + d + h, y);
        }
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
    // The outline comes after the restore because the clip would cut away the outer half of its
    // stroke. The fill used up the path, so it is built again.
    RoundedRect(cr_, x, y, w, h, detail ? 2 : 1);
    cairo_set_line_width(cr_, 0.8);
    Set(cr_, {0, 0, 0, 0.55});
    cairo_stroke(cr_);
}

// A speaker behind the cloth: its cone shows as a darker disc with a rim and a dust cap.
void UnitCanvas::Speaker(double cx, double cy, double r, Rgba cloth, bool detail) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
    Stop(p, 0, Shade(cloth, -0.35));
    Stop(p, 0.8, Shade(cloth, -0.6));
    Stop(p, 1, Shade(cloth, -0.2));
    cairo_set_source(cr_, p);
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr_, detail ? 1 : 0.5);
    Set(cr_, Alpha(Shade(cloth, 0.35), 0.7));
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_stroke(cr_);
    if (!detail) return;
    Set(cr_, Alpha(Shade(cloth, 0.25), 0.45));
    cairo_arc(cr_, cx, cy, r * 0.62, 0, 2 * kPi);
    cairo_stroke(cr_);
    Set(cr_, Shade(cloth, -0.1));
    cairo_arc(cr_, cx, cy, r * 0.24, 0, 2 * kPi);
    cairo_fill(cr_);
}

// n speakers laid out in the rectangle: one, a row of two or three, or a square of four.
void UnitCanvas::Speakers(double x, double y, double w, double h, int n, Rgba cloth, bool detail) {
    if (n <= 0) return;
    // Only four makes a square; other counts share one row. With four, k = 3 lands at column 1,
    // row 1, centred at three quarters of the width and height.
    const int cols = n == 4 ? 2 : n, rows = n == 4 ? 2 : 1;
    const double r = std::min(w / cols, h / rows) * 0.42;
    for (int k = 0; k < n; ++k)
        Speaker(x + w * (k % cols + 0.5) / cols, y + h * (k / cols + 0.5) / rows, r, cloth, detail);
}

// Lettering on the covering and a leather handle on top; the control panel below the grille.
void UnitCanvas::Handle(double x, double y, double w, double h) {
    RoundedRect(cr_, x + w * 0.34, y, w * 0.32, h, h / 2);
    VerticalGradient(cr_, y, y + h, Shade(C("amp.rear"), 0.25), C("amp.rear"));
    cairo_fill(cr_);
}

void UnitCanvas::Corners(double x, double y, double w, double h, double s) {
    Set(cr_, Shade(C("metal"), -0.25));
    for (const double cx : {x, x + w - s})
        for (const double cy : {y, y + h - s}) {
            RoundedRect(cr_, cx, cy, s, s, s * 0.35);
            cairo_fill(cr_);
        }
}

// A dynamic microphone on a short stand, aimed at the speaker behind it.
void UnitCanvas::Microphone(double cx, double cy, double len, bool detail) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // The negative angle lifts the right end, where the head is, by about 34 degrees. All that
    // follows is drawn along a level x axis about the microphone's middle.
    cairo_rotate(cr_, -0.6);
    const double r = len * 0.14;
    Set(cr_, {0, 0, 0, 0.4});
    RoundedRect(cr_, -len * 0.5, -r + 1.5, len, 2 * r, r);
    cairo_fill(cr_);
    RoundedRect(cr_, -len * 0.5, -r, len * 0.72, 2 * r, r * 0.6);
    VerticalGradient(cr_, -r, r, Shade(C("amp.gunmetal"), 0.4), Shade(C("amp.gunmetal"), -0.3));
    cairo_fill(cr_);
    RoundedRect(cr_, len * 0.2, -r * 1.1, len * 0.3, 2.2 * r, r);
    VerticalGradient(cr_, -r, r, Shade(C("metal"), 0.5), Shade(C("metal"), -0.3));
    cairo_fill(cr_);
    if (detail) {
        cairo_set_line_width(cr_, 0.6);
        Set(cr_, Alpha(Shade(C("metal"), -0.6), 0.8));
        for (double d = len * 0.24; d < len * 0.48; d += 2) {
            cairo_move_to(cr_, d, -r);
            cairo_line_to(cr_, d, r);
        }
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
}

// A fader in its slot, its cap at pos (0 bottom, 1 top).
void UnitCanvas::Slider(double cx, double y0, double y1, double pos, double capW, bool detail) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, detail ? 2 : 1);
    Set(cr_, C("groove"));
    cairo_move_to(cr_, cx, y0);
    cairo_line_to(cr_, cx, y1);
    cairo_stroke(cr_);
    // y grows downwards, so the position is taken off the bottom end: from 10 to 60 at 0.25, the
    // cap sits at 47.5 and is 7 high.
    const double capH = std::max(1.5, (y1 - y0) * 0.14), cy = y1 - (y1 - y0) * pos;
    RoundedRect(cr_, cx - capW / 2, cy - capH / 2, capW, capH, 1);
    VerticalGradient(cr_, cy - capH / 2, cy + capH / 2, Shade(C("metal"), 0.5), Shade(C("metal"), -0.3));
    cairo_fill(cr_);
}

// A sequencer's step keys in two rows, every fourth lit.
void UnitCanvas::StepKeys(double x, double y, double w, double h, int n, bool detail) {
    // Rounded up, so an odd count leaves the second row one key short.
    const int perRow = (n + 1) / 2;
    const double kw = w / perRow, kh = h / 2;
    for (int k = 0; k < n; ++k) {
        const double kx = x + kw * (k % perRow), ky = y + kh * (k / perRow);
        // Keys 6 and 11 break the even pattern: of 16 keys, 0, 4, 6, 8, 11 and 12 are lit.
        const bool lit = k % 4 == 0 || k == 6 || k == 11;
        RoundedRect(cr_, kx + kw * 0.12, ky + kh * 0.12, kw * 0.76, kh * 0.76, detail ? 1.2 : 0.5);
        Set(cr_, lit ? C("step.lit") : Shade(C("module.edge"), -0.2));
        cairo_fill(cr_);
    }
}

void UnitCanvas::Reel(double cx, double cy, double r, bool detail) {
    Set(cr_, Shade(C("amp.levant"), -0.3));
    cairo_arc(cr_, cx, cy, r * 0.78, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_set_line_width(cr_, detail ? 1.2 : 0.6);
    Set(cr_, Alpha(Shade(C("metal"), 0.4), 0.9));
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_stroke(cr_);
    Set(cr_, Shade(C("metal"), 0.3));
    cairo_arc(cr_, cx, cy, r * 0.3, 0, 2 * kPi);
    cairo_fill(cr_);
    if (!detail) return;
    Set(cr_, Shade(C("amp.levant"), -0.3));
    // Three holes in the hub, the first at the top. They reach 0.24 of the radius and so stay
    // inside the hub's 0.3. Each is filled by itself, since arcs added to one path would be joined
    // by lines.
    for (int k = 0; k < 3; ++k) {
        const double a = k * 2 * kPi / 3 - kPi / 2;
        cairo_arc(cr_, cx + std::cos(a) * r * 0.17, cy + std::sin(a) * r * 0.17, r * 0.07, 0, 2 * kPi);
        cairo_fill(cr_);
    }
}

} // namespace MV::TOOLS
