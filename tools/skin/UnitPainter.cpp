#include "tools/skin/UnitPainter.h"

#include "tools/skin/UnitShapes.h"

#include <cmath>
#include <string>

namespace MV::TOOLS {
namespace {

using namespace KIT;

// The strip: the miniature stands in a square at the left, the name plate takes the rest.
constexpr double kMiniatureWidth = 34;
constexpr double kPlateLeft = 37;

// A unit's picture as a whole: its proportion, and where the unit and its name plate go in a strip or alone.
class Unit : public UnitShapes {
public:
    Unit(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder)
        : UnitShapes(cr, theme, row, fontFolder) {}

    void Paint() {
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        if (look_.large)
            Large();
        else
            Strip();
    }

private:
    // The unit's own width over its height, so that it is drawn in proportion at any size.
    double Aspect() const {
        const std::string& s = row_.style;
        if (s == "pedal") return look_.switches > 1 ? 0.8 : 0.64;
        if (s == "treadle") return 0.52;
        if (s == "head") return look_.large ? 1.0 : 2.1;
        if (s == "combo") return look_.speakers >= 4 ? 1.0 : look_.speakers == 2 ? 1.35 : 1.1;
        if (s == "cabinet") return look_.speakers == 2 ? 1.45 : look_.speakers == 1 ? 0.95 : 1.0;
        if (s == "console") return 1.45;
        if (s == "rack") return look_.large ? 2.2 : 2.7;
        if (s == "module") return 0.8;
        if (s == "tape") return 1.3;
        if (s == "looper") return 0.86;
        if (s == "rotary") return 0.62;
        return 1.6; // spring
    }

    // The cell's strip: the miniature, then a plate in the enclosure's colour with the caption and a pilot lamp.
    void Strip() {
        const double h = row_.height, w = row_.width;
        Fit(1, 1, kMiniatureWidth - 2, h - 2, false);
        const double px = kPlateLeft + 0.5, pw = w - kPlateLeft - 1, ph = h - 3;
        Set(cr_, {0, 0, 0, 0.45});
        RoundedRect(cr_, px, 2, pw, ph, 3);
        cairo_fill(cr_);
        RoundedRect(cr_, px, 1, pw, ph, 3);
        VerticalGradient(cr_, 1, 1 + ph, Shade(body_, 0.16), Shade(body_, -0.18));
        cairo_fill_preserve(cr_);
        cairo_set_line_width(cr_, 1);
        Set(cr_, Shade(body_, -0.6));
        cairo_stroke(cr_);
        Set(cr_, {1, 1, 1, 0.14});
        cairo_move_to(cr_, px + 3, 1.5);
        cairo_line_to(cr_, px + pw - 3, 1.5);
        cairo_stroke(cr_);
        Lamp(w - 8, 1 + ph / 2, 2.4, LampColour(), true);
        if (!look_.caption.empty()) {
            Caption(look_.caption, px + 6, 1 + ph / 2, pw - 20, 14, false);
        } else if (!look_.screen.empty() && look_.screen != "mic") {
            // A picture that several types share carries no name of one of them: what it does, drawn wide.
            Screen(px + 5, 4, pw - 20, ph - 5);
        } else {
            KnobRows(px + 4, 1 + ph / 2, pw - 18, ph * 0.3, look_.knobs, body_, 0, 1);
        }
    }

    // The unit alone, centred, with a soft floor shadow.
    void Large() {
        const double s = row_.width - 2 * kLargeMargin;
        if (row_.style == "rack") Rails();
        Fit(kLargeMargin, kLargeMargin, s, s, true);
    }

    // The biggest box of the unit's proportion in (x, y, w, h), centred, and the unit drawn into it.
    void Fit(double x, double y, double w, double h, bool detail) {
        const double a = Aspect();
        double uw = w, uh = w / a;
        if (uh > h) {
            uh = h;
            uw = h * a;
        }
        const double ux = std::round(x + (w - uw) / 2), uy = std::round(y + (h - uh) / 2);
        uw = std::round(uw);
        uh = std::round(uh);
        if (detail) {
            cairo_save(cr_);
            cairo_translate(cr_, ux + uw / 2, uy + uh);
            cairo_scale(cr_, uw * 0.55, 4);
            cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
            Stop(p, 0, {0, 0, 0, 0.45});
            Stop(p, 1, {0, 0, 0, 0});
            cairo_set_source(cr_, p);
            cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
            cairo_fill(cr_);
            cairo_pattern_destroy(p);
            cairo_restore(cr_);
        }
        using Draw = void (Unit::*)(double, double, double, double, bool);
        static constexpr struct {
            const char* shape;
            Draw draw;
        } kShapes[] = {{"pedal", &Unit::Pedal},   {"treadle", &Unit::Treadle}, {"head", &Unit::Head},
                       {"combo", &Unit::Combo},   {"cabinet", &Unit::Cabinet}, {"console", &Unit::Console},
                       {"rack", &Unit::Rack},     {"module", &Unit::Module},   {"tape", &Unit::Tape},
                       {"looper", &Unit::Looper}, {"rotary", &Unit::Rotary},   {"spring", &Unit::Spring}};
        cairo_save(cr_);
        for (const auto& k : kShapes)
            if (row_.style == k.shape) (this->*k.draw)(ux, uy, uw, uh, detail);
        cairo_restore(cr_);
    }
};

} // namespace

void PaintUnit(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder) {
    Unit(cr, theme, row, fontFolder).Paint();
}

} // namespace MV::TOOLS
