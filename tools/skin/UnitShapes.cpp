/*
 * Draws the body of each kind of unit into a box given by its top left corner and size. Each shape
 * paints back to front, since a later part covers an earlier one: covering or housing, then panels
 * and cloth, then controls and lettering. Places are mostly fractions of the box, while the counts
 * of knobs, switches, speakers, sliders and steps come from look_. The detail flag separates the
 * large picture from the miniature, which leaves out captions, badges and corners and uses thinner
 * strokes. Levels and slider positions are computed from the index, so a row looks the same on
 * each paint.
 */
#include "tools/skin/UnitShapes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

// Works down the face: knobs, then a display or a lamp, then the caption, and the footswitches at
// 0.83 of the height. The miniature keeps only the box, the knobs and the switches.
void UnitShapes::Pedal(double x, double y, double w, double h, bool detail) {
    if (detail) {
        // The jacks on either side.
        Set(cr_, Shade(C("metal"), -0.3));
        // Painted before the box, which covers the inner 1 of each jack's 3 units and leaves 2
        // standing out.
        cairo_rectangle(cr_, x - 2, y + h * 0.22, 3, h * 0.09);
        cairo_rectangle(cr_, x + w - 1, y + h * 0.22, 3, h * 0.09);
        cairo_fill(cr_);
    }
    Box(x, y, w, h, w * 0.09, body_, detail);
    // Five knobs and more stand in two rows, as on a pedal's small face.
    const int n = look_.knobs;
    const bool twoRows = n >= 5;
    const double knobY = y + h * (twoRows ? 0.25 : 0.2);
    KnobRows(x + w * 0.06, knobY, w * 0.88, h * (twoRows ? 0.075 : 0.095), n, body_, h * 0.2, 2, 5);
    // Measured from the knob line, so it follows the number of rows: 0.25 + 0.2 = 0.45 of the
    // height with two, 0.2 + 0.12 = 0.32 with one.
    const double below = knobY + h * (twoRows ? 0.2 : 0.12);
    if (!look_.screen.empty() && detail) {
        Screen(x + w * 0.18, below, w * 0.64, h * 0.16);
    } else if (detail && !twoRows) {
        Lamp(x + w / 2, below + h * 0.04, std::max(1.6, w * 0.035), C("lamp.red"), true);
    }
    if (detail) TwoLineCaption(x + w / 2, y + h * 0.6, w * 0.9, h * 0.1);
    // A row without switches still gets one. Each switch has a slot of w / m and a radius of at
    // most w / (3.2 m), so neighbours stay apart: w = 80, h = 100 and two switches give centres at
    // 20 and 60 and a radius of 8.5.
    const int m = std::max(1, look_.switches);
    const double r = std::min(w / (m * 3.2), h * 0.085);
    for (int k = 0; k < m; ++k)
        Footswitch(x + w * (k + 0.5) / m, y + h * 0.83, r);
}

// A rocker pedal from above: its housing round a treadle with a rubber tread, the caption on a plate in it.
void UnitShapes::Treadle(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, w * 0.14, panel_, detail);
    const double tx = x + w * 0.1, ty = y + h * 0.05, tw = w * 0.8, th = h * 0.86;
    Box(tx, ty, tw, th, w * 0.1, body_, detail);
    const double rx = tx + tw * 0.12, ry = ty + th * 0.08, rw = tw * 0.76, rh = th * 0.8;
    RoundedRect(cr_, rx, ry, rw, rh, detail ? 3 : 1);
    Set(cr_, C("tread"));
    cairo_fill(cr_);
    cairo_set_line_width(cr_, detail ? 1 : 0.6);
    Set(cr_, {1, 1, 1, 0.12});
    // Large, the ribs lie a fixed 4 apart; small, the gap is a sixth of the tread, so that they
    // don't run together.
    const double ribGap = detail ? 4 : rh / 6;
    for (double yy = ry + ribGap / 2; yy < ry + rh - 1; yy += ribGap) {
        cairo_move_to(cr_, rx + 2, yy);
        cairo_line_to(cr_, rx + rw - 2, yy);
    }
    cairo_stroke(cr_);
    if (detail && !look_.caption.empty()) {
        // The name runs up the tread, on a smooth strip down its middle.
        const double cx = rx + rw * 0.5;
        RoundedRect(cr_, cx - 7, ry + 4, 14, rh - 8, 2);
        Set(cr_, C("tread"));
        cairo_fill(cr_);
        // The origin moves to the middle of the tread and turns a quarter to the left, so the
        // caption is centred on 0, 0 and its room is the tread's height, not its width. The
        // restore puts the frame back for the knob.
        cairo_save(cr_);
        cairo_translate(cr_, cx, ry + rh / 2);
        cairo_rotate(cr_, -kPi / 2);
        Caption(look_.caption, 0, 0, rh - 12, 11, true, Shade(body_, 0.55));
        cairo_restore(cr_);
    }
    // One knob on the lower edge stands for the row's knobs, however many there are.
    if (look_.knobs > 0 && detail) Knob(x + w * 0.5, y + h - 3, 3.5, panel_);
}

// Large, the head stands on a cabinet of its own covering, as a player sees it on stage.
void UnitShapes::Stack(double x, double y, double w, double h) {
    // 2.1 is the proportion a head has in a strip, so it keeps its shape on the cabinet. With w =
    // h = 210 the head is 100 high, and the cabinet starts at 102 and is 108 high.
    const double headH = std::round(w / 2.1);
    const double cabY = y + headH + 2, cabH = y + h - cabY;
    Box(x + 1, cabY, w - 2, cabH, 4, body_, true);
    Corners(x + 1, cabY, w - 2, cabH, 6);
    const Rgba cloth = C("cab.cloth");
    const double m = w * 0.06;
    Cloth(x + 1 + m, cabY + m * 0.8, w - 2 - 2 * m, cabH - 1.6 * m, cloth, true);
    // The cabinet belongs to the picture and not to the row, so it has a fixed pair of speakers
    // and look_.speakers is not read.
    Speakers(x + 1 + m, cabY + m * 0.8, w - 2 - 2 * m, cabH - 1.6 * m, 2, cloth, true);
    HeadAlone(x, y, w, headH, true);
}

// Large, a head stands on its cabinet; in a strip it is the head alone.
void UnitShapes::Head(double x, double y, double w, double h, bool detail) {
    if (detail)
        Stack(x, y, w, h);
    else
        HeadAlone(x, y, w, h, false);
}

// An amplifier's covered box with, large, its handle on top and its metal corners; gives the box's top.
double UnitShapes::Covering(double x, double y, double w, double h, double handle, bool detail) {
    // handle is a fraction of h. The box starts a hundredth of h above the handle's lower end and
    // is painted over it, which leaves no gap: h = 200 and 0.08 give a handle 16 high and a box
    // from 14 down. Callers lay out their parts from the returned top, not from y.
    double top = y;
    if (detail) {
        Handle(x, y, w, h * handle);
        top = y + h * (handle - 0.01);
    }
    Box(x, top, w, y + h - top, detail ? 4 : 1.5, body_, detail);
    if (detail) Corners(x, top, w, y + h - top, 6);
    return top;
}

// Cloth takes 0.1 to 0.5 of the covered box and the control panel 0.58 to 0.88, so the badge at
// 0.3 sits in the middle of the cloth. The knobs end at 0.8 of the width, which keeps the lamp at
// 0.88 free.
void UnitShapes::HeadAlone(double x, double y, double w, double h, bool detail) {
    const double top = Covering(x, y, w, h, 0.08, detail), bh = y + h - top;
    const Rgba cloth = C("cab.cloth");
    Cloth(x + w * 0.05, top + bh * 0.1, w * 0.9, bh * 0.4, cloth, detail);
    if (detail) Badge(x + w * 0.5, top + bh * 0.3, w * 0.8, bh * 0.2);
    const double py = top + bh * 0.58, ph = bh * 0.3;
    Panel(x + w * 0.05, py, w * 0.9, ph, panel_, detail);
    KnobRows(x + w * 0.08, py + ph / 2, w * 0.72, ph * 0.3, look_.knobs, panel_, 0, 1);
    Lamp(x + w * 0.88, py + ph / 2, detail ? 3 : 1.2, LampColour(), true);
}

// The reverse of a head: controls at the top, from 0.06 to 0.22 of the covered box, and cloth
// below from 0.27 to 0.93. The badge comes last because it lies over the cloth and the speakers.
void UnitShapes::Combo(double x, double y, double w, double h, bool detail) {
    const double top = Covering(x, y, w, h, 0.06, detail), bh = y + h - top;
    const double py = top + bh * 0.06, ph = bh * 0.16;
    Panel(x + w * 0.05, py, w * 0.9, ph, panel_, detail);
    KnobRows(x + w * 0.08, py + ph / 2, w * 0.74, ph * 0.32, look_.knobs, panel_, 0, 1);
    Lamp(x + w * 0.88, py + ph / 2, detail ? 2.6 : 1.1, LampColour(), true);
    const Rgba cloth = C("cab.cloth");
    const double cx = x + w * 0.06, cy = top + bh * 0.27, cw = w * 0.88, ch = bh * 0.66;
    Cloth(cx, cy, cw, ch, cloth, detail);
    Speakers(cx + cw * 0.05, cy + ch * 0.08, cw * 0.9, ch * 0.9, look_.speakers, cloth, detail);
    if (detail) Badge(cx + cw * 0.5, cy + ch * 0.11, cw * 0.8, ch * 0.16);
}

void UnitShapes::Cabinet(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
    if (detail) Corners(x, y, w, h, 6);
    const Rgba cloth = C("cab.cloth");
    // The margin is taken from the width on all four sides, so the frame round the cloth is
    // equally thick.
    const double m = w * 0.06, cx = x + m, cy = y + m, cw = w - 2 * m, ch = h - 2 * m;
    Cloth(cx, cy, cw, ch, cloth, detail);
    Speakers(cx + cw * 0.03, cy + ch * 0.03, cw * 0.94, ch * 0.94, std::max(1, look_.speakers), cloth, detail);
    if (detail) Badge(cx + cw * 0.5, cy + ch - 8, cw * 0.8, 10);
    // Drawn last, so the microphone stands in front of the cloth and the speakers.
    if (look_.screen == "mic") Microphone(x + w * 0.72, y + h * 0.62, h * (detail ? 0.42 : 0.5), detail);
}

void UnitShapes::Console(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
    const double bridgeH = h * 0.22;
    Panel(x + w * 0.04, y + h * 0.05, w * 0.92, bridgeH, panel_, detail);
    // At least one channel, which also keeps the division below from being by zero.
    const int n = std::max(1, look_.sliders);
    const double stripW = w * 0.92 / n;
    for (int k = 0; k < n; ++k) {
        const double sx = x + w * 0.04 + stripW * k;
        // The meter bridge: a short bar per channel, lit to its level.
        const double level = 0.35 + 0.5 * std::fabs(std::sin(k * 1.7 + 0.4));
        const double mx = sx + stripW * 0.3, mw = stripW * 0.4, mh = bridgeH * 0.7;
        const double my = y + h * 0.05 + bridgeH * 0.15;
        Set(cr_, C("groove"));
        cairo_rectangle(cr_, mx, my, mw, mh);
        cairo_fill(cr_);
        Set(cr_, C("meter.low"));
        cairo_rectangle(cr_, mx, my + mh * (1 - level), mw, mh * level);
        cairo_fill(cr_);
        // Lines stand between channels only, so the first channel has none at its left.
        if (k > 0 && detail) {
            cairo_set_line_width(cr_, 0.6);
            Set(cr_, {0, 0, 0, 0.35});
            cairo_move_to(cr_, sx, y + h * 0.3);
            cairo_line_to(cr_, sx, y + h * 0.95);
            cairo_stroke(cr_);
        }
        const double cx = sx + stripW / 2;
        Knob(cx, y + h * 0.42, std::min(stripW * 0.3, h * 0.05), body_);
        Slider(cx, y + h * 0.52, y + h * 0.92, 0.3 + 0.4 * std::fabs(std::cos(k * 1.3)), stripW * 0.7, detail);
    }
    if (detail) Caption(look_.caption, x + w / 2, y + h * 0.32, w * 0.8, h * 0.11, true);
}

// The rails of a rack behind a rack unit, so that the large picture reads as rack gear.
void UnitShapes::Rails() {
    // Measured from the whole picture and not from the unit's box, so the rails run from top to
    // bottom. They have to be painted before the unit, whose ears then cover their middle.
    const double w = row_.width, h = row_.height;
    for (const double x : {kLargeMargin, w - kLargeMargin - 7}) {
        cairo_rectangle(cr_, x, 0, 7, h);
        VerticalGradient(cr_, 0, h, Shade(C("tool.steel"), -0.2), Shade(C("tool.steel"), -0.5));
        cairo_fill(cr_);
        Set(cr_, C("groove"));
        for (double yy = 5; yy < h; yy += 9.5) {
            RoundedRect(cr_, x + 2, yy, 3, 4, 1);
            cairo_fill(cr_);
        }
    }
}

void UnitShapes::Rack(double x, double y, double w, double h, bool detail) {
    const double ear = w * 0.055;
    Box(x, y, w, h, detail ? 2 : 1, body_, detail);
    if (detail) {
        // Brushed faceplate, and the ears with their screws.
        cairo_set_line_width(cr_, 0.5);
        Set(cr_, {1, 1, 1, 0.05});
        for (double yy = y + 2; yy < y + h - 1; yy += 1.5) {
            cairo_move_to(cr_, x + ear, yy);
            cairo_line_to(cr_, x + w - ear, yy);
        }
        cairo_stroke(cr_);
        for (const double ex : {x + ear / 2, x + w - ear / 2})
            for (const double ey : {y + h * 0.22, y + h * 0.78}) {
                Set(cr_, Shade(C("metal"), 0.2));
                cairo_arc(cr_, ex, ey, 1.8, 0, 2 * kPi);
                cairo_fill(cr_);
            }
        Set(cr_, {0, 0, 0, 0.35});
        cairo_rectangle(cr_, x + ear, y + 1, 0.8, h - 2);
        cairo_rectangle(cr_, x + w - ear - 0.8, y + 1, 0.8, h - 2);
        cairo_fill(cr_);
    }
    // The usable face between the ears, with 0.02 of the width free on each side: w = 200 gives a
    // start at 15 and a width of 170.
    const double fx = x + ear + w * 0.02, fw = w - 2 * ear - w * 0.04;
    // The left edge of what is still free. Sliders or a display move it right, and the knobs take
    // the rest: with fw = 170, a display uses 64.6 and a gap of 8.5, which leaves 96.9, less 8
    // kept for the lamp when large.
    double at = fx;
    if (detail && !look_.caption.empty()) {
        Caption(look_.caption, fx + 1, y + h * 0.22, fw - 10, h * 0.2, false);
    }
    // Large, the controls move down to leave the caption its line at the top.
    const double midY = y + h * (detail ? 0.62 : 0.5);
    const double ch = h * (detail ? 0.5 : 0.64);
    if (look_.sliders > 0) {
        const double sw = fw * (look_.knobs > 0 ? 0.62 : 0.9);
        for (int k = 0; k < look_.sliders; ++k) {
            const double pos = 0.5 + 0.35 * std::sin(k * 0.9 + 0.6);
            Slider(at + sw * (k + 0.5) / look_.sliders, midY - ch / 2, midY + ch / 2, pos, sw / look_.sliders * 0.6,
                   detail);
        }
        at += sw + fw * 0.04;
    } else if (!look_.screen.empty()) {
        // A display is drawn only where the row has no sliders; it takes nearly the whole face if
        // there are no knobs to share it with.
        const double sw = fw * (look_.knobs > 0 ? 0.38 : 0.9);
        Screen(at, midY - ch / 2, sw, ch);
        at += sw + fw * 0.05;
    }
    // Beside a display or sliders the knobs may take two rows; alone they stand in one.
    const bool beside = look_.sliders > 0 || !look_.screen.empty();
    if (look_.knobs > 0)
        KnobRows(at, midY, fx + fw - at - (detail ? 8 : 2), ch * (beside ? 0.42 : 0.34), look_.knobs, body_, ch * 0.55,
                 beside ? 2 : 1);
    Lamp(fx + fw - (detail ? 3 : 1), y + h * (detail ? 0.22 : 0.3), detail ? 2.2 : 0.9, LampColour(), true);
}

void UnitShapes::Module(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, w * 0.07, body_, detail);
    const double m = w * 0.08;
    if (detail) {
        Caption(look_.caption, x + w / 2, y + h * 0.09, w - 2 * m, h * 0.1, true);
        Set(cr_, Shade(C("metal"), 0.1));
        for (const double sx : {x + 4, x + w - 4})
            for (const double sy : {y + 4, y + h - 4}) {
                cairo_arc(cr_, sx, sy, 1.5, 0, 2 * kPi);
                cairo_fill(cr_);
            }
    }
    // Large, the display starts lower to clear the caption. It gives up some height when step keys
    // or more than eight knobs have to fit below it.
    const double sy = y + h * (detail ? 0.18 : 0.1), sh = h * (look_.steps > 0 || look_.knobs > 8 ? 0.3 : 0.36);
    if (!look_.screen.empty()) Screen(x + m, sy, w - 2 * m, sh);
    // The top of the free space, moved down by each part drawn. Without a display it starts at 0.3
    // of the height.
    double below = look_.screen.empty() ? y + h * 0.3 : sy + sh + h * 0.05;
    if (look_.steps > 0) {
        StepKeys(x + m, below, w - 2 * m, h * 0.22, look_.steps, detail);
        below += h * 0.25;
    }
    if (look_.knobs > 0) {
        const int rows = look_.knobs > 5 ? 2 : 1;
        const double rowH = h * (rows == 2 ? 0.15 : 0.16);
        // The height passed is the middle of the whole block of rows. With h = 200, a display,
        // eight knobs and no steps, large: below is 36 + 72 + 10 = 118, a row is 30, and the
        // middle is 118 + 30 + 4 = 152.
        KnobRows(x + m * 0.6, below + rowH * rows / 2 + h * 0.02, w - 1.2 * m, rowH * 0.42, look_.knobs, body_, rowH);
        // A sequencer of knobs marks its playing step with a lamp under each column.
        if (look_.knobs > 8 && look_.screen.empty()) {
            // Rounded up, so nine knobs give five columns. The lamps divide the same span as the
            // knobs above, and the third one is lit.
            const int cols = (look_.knobs + 1) / 2;
            for (int k = 0; k < cols; ++k)
                Lamp(x + m * 0.6 + (w - 1.2 * m) * (k + 0.5) / cols, below + rowH * 2 + h * 0.1, detail ? 1.6 : 0.6,
                     C("step.lit"), k == 2);
        }
    }
    // In and out jacks at the foot, where the keys leave room.
    if (detail && look_.steps == 0) {
        for (const double jx : {x + w * 0.25, x + w * 0.75}) {
            Set(cr_, C("groove"));
            cairo_arc(cr_, jx, y + h * 0.92, 2.6, 0, 2 * kPi);
            cairo_fill(cr_);
            cairo_set_line_width(cr_, 1);
            Set(cr_, Shade(C("metal"), 0.1));
            // The circle is laid again because cairo_fill has used up the path.
            cairo_arc(cr_, jx, y + h * 0.92, 2.6, 0, 2 * kPi);
            cairo_stroke(cr_);
        }
    }
}

void UnitShapes::Tape(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
    const double deckY = y + h * (detail ? 0.17 : 0.05), deck = h * 0.52;
    if (detail) Caption(look_.caption, x + w * 0.06, y + h * 0.09, w * 0.86, h * 0.12, false);
    Panel(x + w * 0.04, deckY, w * 0.92, deck, panel_, detail);
    // Bounded by width and deck height, so the reels neither meet nor leave the deck: at most 0.4
    // of it round a centre at 0.46, which ends above the head at 0.9.
    const double r = std::min(w * 0.2, deck * 0.4);
    const double ry = deckY + deck * 0.46;
    for (const double rx : {x + w * 0.28, x + w * 0.72})
        Reel(rx, ry, r, detail);
    // The tape from the reels past the head.
    cairo_set_line_width(cr_, detail ? 1.2 : 0.7);
    Set(cr_, C("amp.ink"));
    const double headY = deckY + deck * 0.9;
    // The tape leaves each reel on its outer lower side and dips to the head in the middle. It is
    // drawn over the reels, and the head then covers its lowest point.
    cairo_move_to(cr_, x + w * 0.28 - r * 0.55, ry + r * 0.55);
    cairo_line_to(cr_, x + w * 0.5, headY);
    cairo_line_to(cr_, x + w * 0.72 + r * 0.55, ry + r * 0.55);
    cairo_stroke(cr_);
    Set(cr_, Shade(C("metal"), 0.2));
    cairo_rectangle(cr_, x + w * 0.5 - w * 0.05, headY - 1, w * 0.1, detail ? 4 : 1.5);
    cairo_fill(cr_);
    KnobRows(x + w * 0.1, y + h * (detail ? 0.84 : 0.8), w * 0.8, h * 0.08, look_.knobs, body_);
}

void UnitShapes::Looper(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, w * 0.08, body_, detail);
    const double cx = x + w / 2, cy = y + h * 0.33, r = std::min(w, h) * 0.25;
    // The ring of lamps that runs round with the loop.
    const int lamps = 12;
    for (int k = 0; k < lamps; ++k) {
        // Starts at the top and goes clockwise in steps of 30 degrees. Taking 0.08 off both ends
        // of each arc leaves the gaps between lamps, and the first eight of twelve are lit.
        const double a = -kPi / 2 + k * 2 * kPi / lamps;
        const bool lit = k < 8;
        cairo_set_line_width(cr_, std::max(1.0, r * 0.22));
        Set(cr_, lit ? C("lamp.green") : Shade(C("lamp.green"), -0.75));
        cairo_arc(cr_, cx, cy, r, a + 0.08, a + 2 * kPi / lamps - 0.08);
        cairo_stroke(cr_);
    }
    if (detail) {
        // A round arrow inside the ring.
        cairo_set_line_width(cr_, 1.6);
        Set(cr_, ink_);
        // Leaves 0.3 pi open at the top; the arrow's head is set at the upper right end, where the
        // arc starts.
        cairo_arc(cr_, cx, cy, r * 0.5, -kPi * 0.3, kPi * 1.4);
        cairo_stroke(cr_);
        const double ax = cx + std::cos(-kPi * 0.3) * r * 0.5, ay = cy + std::sin(-kPi * 0.3) * r * 0.5;
        cairo_move_to(cr_, ax + 3, ay - 2);
        cairo_line_to(cr_, ax, ay + 2.5);
        cairo_line_to(cr_, ax - 3.5, ay - 1.5);
        cairo_stroke(cr_);
        Caption(look_.caption, cx, y + h * 0.65, w * 0.84, h * 0.1, true);
    }
    // The first switch is the big one in the middle, which is there even at a count of zero; the
    // others are small and alternate left and right. Three switches give one on each side.
    const int small = std::max(0, look_.switches - 1);
    Footswitch(cx, y + h * 0.83, std::min(w * 0.16, h * 0.1));
    for (int k = 0; k < small; ++k) {
        const double sx = k % 2 == 0 ? x + w * 0.17 : x + w * 0.83;
        Footswitch(sx, y + h * 0.85, std::min(w * 0.07, h * 0.055));
    }
}

void UnitShapes::Rotary(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, w * 0.05, body_, detail);
    // The horn's louvres at the top.
    const double lx = x + w * 0.1, ly = y + h * 0.06, lw = w * 0.8, lh = h * 0.3;
    Set(cr_, Shade(body_, -0.6));
    RoundedRect(cr_, lx, ly, lw, lh, 1.5);
    cairo_fill(cr_);
    const int slats = detail ? 7 : 3;
    for (int k = 0; k < slats; ++k) {
        // A slat fills 0.45 of its slot, and the dark ground shows between them. The gradient is
        // in picture coordinates, so it is set anew for each slat.
        const double sy = ly + lh * (k + 0.3) / slats;
        cairo_rectangle(cr_, lx + 1, sy, lw - 2, lh / slats * 0.45);
        VerticalGradient(cr_, sy, sy + lh / slats * 0.45, Shade(body_, 0.25), Shade(body_, -0.1));
        cairo_fill(cr_);
    }
    if (detail) Badge(x + w / 2, y + h * 0.45, w * 0.8, h * 0.07);
    // The drum's round port at the bottom.
    const double cx = x + w / 2, cy = y + h * 0.7, r = w * 0.32;
    Set(cr_, Shade(body_, -0.65));
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr_);
    // The clip ends the straight lines at the round rim. It has to be gone before the foot is
    // painted, which lies outside the circle and would not show.
    cairo_save(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
    cairo_clip(cr_);
    cairo_set_line_width(cr_, detail ? 2.2 : 1);
    Set(cr_, Shade(body_, 0.05));
    for (double sy = cy - r; sy < cy + r; sy += detail ? 5 : 3) {
        cairo_move_to(cr_, cx - r, sy);
        cairo_line_to(cr_, cx + r, sy);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
    Set(cr_, Shade(body_, -0.7));
    cairo_rectangle(cr_, x + w * 0.08, y + h - h * 0.04, w * 0.84, h * 0.04);
    cairo_fill(cr_);
}

// A spring reverb: its springs seen through a window, the controls below.
void UnitShapes::Spring(double x, double y, double w, double h, bool detail) {
    Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
    const double wx = x + w * 0.06, wy = y + h * (detail ? 0.2 : 0.1), ww = w * 0.88, wh = h * 0.36;
    Panel(wx, wy, ww, wh, Shade(C("groove"), 0.05), detail);
    const int springs = detail ? 3 : 2;
    cairo_set_line_width(cr_, detail ? 0.9 : 0.6);
    for (int k = 0; k < springs; ++k) {
        // Each spring swings 0.28 of its slot either way, so neighbours do not touch.
        const double sy = wy + wh * (k + 0.5) / springs, amp = wh / springs * 0.28;
        Set(cr_, Shade(C("metal"), 0.2));
        const double step = detail ? 2.2 : 2.0;
        cairo_move_to(cr_, wx + 3, sy);
        // Whole steps from the window's edge alternate between up and down. Large, the first point
        // is at 3 / 2.2 = 1.36, not below 1, so it goes down; the next, 2.36, leaves 0.36 and goes
        // up.
        for (double sx = wx + 3; sx < wx + ww - 3; sx += step)
            cairo_line_to(cr_, sx, sy + (std::fmod((sx - wx) / step, 2.0) < 1 ? -amp : amp));
        cairo_stroke(cr_);
    }
    if (detail) Caption(look_.caption, x + w * 0.07, y + h * 0.1, w * 0.86, h * 0.12, false);
    KnobRows(x + w * 0.08, y + h * (detail ? 0.76 : 0.72), w * 0.84, h * 0.1, look_.knobs, body_);
}

} // namespace MV::TOOLS
