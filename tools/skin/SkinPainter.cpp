#include "tools/skin/SkinPainter.h"

#include "tools/skin/PaintKit.h"
#include "tools/skin/UnitPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace MV::TOOLS {
namespace {

using namespace KIT;

// A knob turns through 270 degrees, from seven o'clock to five o'clock.
constexpr double kKnobStart = 0.75 * kPi;
constexpr double kKnobSweep = 1.5 * kPi;
// How much of a disabled control's look shows over the plate behind it.
constexpr double kDisabledFade = 0.45;
// How far a rocker pedal's treadle tilts either side of level, in radians.
constexpr double kRockerTilt = 0.17;

// A frame state of switches and buttons.
struct SwitchState {
    bool on = false;
    bool pressed = false;
    bool hover = false;
    bool disabled = false;
};

SwitchState StateOfFrame(int frame) {
    SwitchState s;
    s.on = frame % 2 == 1 && frame < 6;
    s.pressed = frame == 2 || frame == 3;
    s.hover = frame == 4 || frame == 5;
    s.disabled = frame == 6;
    return s;
}

class Painter {
public:
    Painter(const Theme& theme, const PictureRow& row, const std::string& fontFolder)
        : theme_(theme)
        , row_(row)
        , fontFolder_(fontFolder) {}

    cairo_surface_t* Paint() {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, row_.width, row_.height * row_.frames);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        try {
            for (int frame = 0; frame < row_.frames; ++frame) {
                cairo_save(cr);
                cairo_rectangle(cr, 0, row_.height * frame, row_.width, row_.height);
                cairo_clip(cr);
                cairo_translate(cr, 0, row_.height * frame);
                PaintFrame(cr, frame);
                cairo_restore(cr);
            }
        } catch (...) {
            // A row that cannot be painted (a missing typeface) is refused; nothing of it is kept.
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            throw;
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        return surface;
    }

private:
    Rgba C(const char* name) const { return FromArgb(theme_.Colour(name)); }
    Rgba RowColour(const char* fallback) const {
        return FromArgb(theme_.Colour(row_.colour.empty() ? std::string(fallback) : row_.colour));
    }

    void PaintFrame(cairo_t* cr, int frame) {
        const double w = row_.width, h = row_.height;
        switch (row_.kind) {
        case PictureKind::Knob:
            if (frame >= Theme::kKnobPositions)
                DisabledKnob(cr, w);
            else
                Knob(cr, w, static_cast<double>(frame) / (Theme::kKnobPositions - 1));
            break;
        case PictureKind::Switch:
            Toggle(cr, w, h, StateOfFrame(frame));
            break;
        case PictureKind::Button:
            Button(cr, w, h, StateOfFrame(frame));
            break;
        case PictureKind::Lamp:
            Lamp(cr, w, frame == 1);
            break;
        case PictureKind::Fader:
            if (row_.style.empty())
                FaderHandle(cr, w, h, frame == 1);
            else
                RangeHandle(cr, w, h, row_.style == "max", frame == 1);
            break;
        case PictureKind::Track:
            Slot(cr, w, h);
            break;
        case PictureKind::Meter:
            Meter(cr, w, h, frame == 1);
            break;
        case PictureKind::Segment:
            Segment(cr, w, h);
            break;
        case PictureKind::ScrollThumb:
            Thumb(cr, w, h, frame == 1);
            break;
        case PictureKind::ScrollTrack:
            Slot(cr, w, h);
            break;
        case PictureKind::Plate:
            Plate(cr, w, h);
            break;
        case PictureKind::Icon:
            Icon(cr, w, frame == 1);
            break;
        case PictureKind::Expander:
            Expander(cr, w, frame);
            break;
        case PictureKind::Rocker:
            if (frame >= Theme::kRockerPositions) {
                cairo_push_group(cr);
                Rocker(cr, w, h, 0.5);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, kDisabledFade);
            } else {
                Rocker(cr, w, h, static_cast<double>(frame) / (Theme::kRockerPositions - 1));
            }
            break;
        case PictureKind::Tab:
            Tab(cr, w, h, StateOfFrame(frame));
            break;
        case PictureKind::Category:
            CategoryPlate(cr, w, h);
            break;
        case PictureKind::Cell:
            Cell(cr, w, h, frame);
            break;
        case PictureKind::Unit:
            PaintUnit(cr, theme_, row_, fontFolder_);
            break;
        }
    }

    // Out of use: the knob faded into the plate, its value arc dark and its pointer a dim mark at the top, so that
    // it reads as off whatever value it holds.
    void DisabledKnob(cairo_t* cr, double size) {
        cairo_push_group(cr);
        Knob(cr, size, 0.5, true);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, kDisabledFade);
    }

    void Knob(cairo_t* cr, double size, double position, bool disabled = false) {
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

    // A bat toggle on a round nut: up is on.
    void Toggle(cairo_t* cr, double w, double h, SwitchState s) {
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

    // A foot switch seen from above: a chrome cap in its hexagon nut, sunk a little while pressed, with an accent
    // ring while the pointer is over it. Its on state is shown by the lamp beside it, as on a pedal board.
    void FootSwitch(cairo_t* cr, double w, double h, SwitchState s) {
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

    // A rounded push button: raised when out, sunk when pressed, an accent light along its top edge when on.
    void Button(cairo_t* cr, double w, double h, SwitchState s) {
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
            TransportSymbol(cr, w, h, s);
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
    void Lamp(cairo_t* cr, double size, bool on) {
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

    // A fader cap, lit from above, with a groove across its middle and an accent line in it. A cap taller than wide
    // belongs to a horizontal fader and has its line upright.
    void FaderHandle(cairo_t* cr, double w, double h, bool disabled) {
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
    void RangeHandle(cairo_t* cr, double w, double h, bool maximum, bool disabled) {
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
    void Slot(cairo_t* cr, double w, double h) {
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
    void Meter(cairo_t* cr, double w, double h, bool lit) {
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
    void Segment(cairo_t* cr, double w, double h) {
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
        cairo_pattern_t* p =
            upright ? cairo_pattern_create_linear(0, 0, 0, lh) : cairo_pattern_create_linear(0, 0, lw, 0);
        Stop(p, 0, Shade(colour, -0.2));
        Stop(p, 0.5, Shade(colour, 0.25));
        Stop(p, 1, Shade(colour, -0.2));
        cairo_set_source(cr, p);
        cairo_rectangle(cr, 0, 0, lw, lh);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }

    void Thumb(cairo_t* cr, double w, double h, bool hover) {
        const double r = std::min(w, h) / 2 - 1;
        RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
        Set(cr, hover ? C("scroll.hover") : C("scroll"));
        cairo_fill(cr);
    }

    // A face plate: a rounded panel over a soft shadow, lit from above. The middle is one flat colour, since a
    // plate is stretched with its borders kept: light and shade live only in the border pixels.
    void Plate(cairo_t* cr, double w, double h) {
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

    // A rocker pedal seen from the side, heel on the left: the housing in the row's colour rises to the pivot, and
    // the treadle with its rubber tread tilts about it, heel down at 0 and toe down at 1.
    void Rocker(cairo_t* cr, double w, double h, double position) {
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

    // A tree row's expander: a small solid triangle pointing right (closed) or down (open); a leaf's frame is empty.
    void Expander(cairo_t* cr, double size, int frame) {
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
    void TransportSymbol(cairo_t* cr, double w, double h, SwitchState s) {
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
        const Rgba colour = lit      ? RowColour("accent")
                            : tinted ? Shade(RowColour("accent"), -0.3)
                                     : Shade(C("text"), -0.15);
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

    void Icon(cairo_t* cr, double size, bool lit) {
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
    void TapeReel(cairo_t* cr, double s) {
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
    void Screw(cairo_t* cr, double s) {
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

    // A category's emblem in line art, centred on (cx, cy) inside a square of side s.
    void Emblem(cairo_t* cr, double cx, double cy, double s, Rgba colour) {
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

    // A tab of the component box: rounded at the top, open at the bottom where it meets the box below. The lit tab
    // is a shade lighter, with the accent along its foot and its emblem in the category's colour.
    void Tab(cairo_t* cr, double w, double h, SwitchState st) {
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
    void CategoryPlate(cairo_t* cr, double w, double h) {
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
    void Cell(cairo_t* cr, double w, double h, int frame) {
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

    const Theme& theme_;
    const PictureRow& row_;
    const std::string& fontFolder_;
};

} // namespace

cairo_surface_t* PaintPicture(const Theme& theme, const PictureRow& row, const std::string& fontFolder) {
    return Painter(theme, row, fontFolder).Paint();
}

} // namespace MV::TOOLS
