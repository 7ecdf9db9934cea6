#include "tools/skin/UnitPainter.h"

#include "tools/skin/PaintKit.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {
namespace {

using namespace KIT;

// The strip: the miniature stands in a square at the left, the name plate takes the rest.
constexpr double kMiniatureWidth = 34;
constexpr double kPlateLeft = 37;
// The large picture keeps this margin round the unit, for its shadow.
constexpr double kLargeMargin = 4;
// Lettering is never set smaller than this, in pixels.
constexpr double kSmallestLetter = 8;

// FreeType for the process. Cairo may keep a face in its caches until the process ends, so the library stays.
FT_Library FreeType() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

void ReleaseFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

// A Cairo face over a typeface file, released with its last reference; null when the file cannot be read.
cairo_font_face_t* OpenFace(const std::string& path) {
    static const cairo_user_data_key_t kFaceKey{};
    FT_Face face = nullptr;
    if (FreeType() == nullptr || FT_New_Face(FreeType(), path.c_str(), 0, &face) != 0) return nullptr;
    cairo_font_face_t* made = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_set_user_data(made, &kFaceKey, face, ReleaseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(made);
        FT_Done_Face(face);
        return nullptr;
    }
    return made;
}

double Luma(Rgba c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

class Unit {
public:
    Unit(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder)
        : cr_(cr)
        , theme_(theme)
        , row_(row)
        , look_(row.unit)
        , body_(C(row.colour.c_str()))
        , panel_(look_.panel.empty() ? Shade(body_, -0.45) : C(look_.panel.c_str())) {
        const FontRow* letter = look_.lettering.empty() ? nullptr : theme.FindFont(look_.lettering);
        ink_ = letter != nullptr ? FromArgb(letter->colour) : Luma(body_) > 0.55 ? Rgba{0.1, 0.1, 0.11, 1} : C("text");
        const FaceRow* face = letter != nullptr ? letter->face : nullptr;
        for (const FaceRow& f : theme.Faces())
            if (face == nullptr && f.name == "sans.bold") face = &f;
        if (!look_.caption.empty()) {
            if (face == nullptr || fontFolder.empty()) throw TableError(row.line, "a caption needs a typeface");
            face_ = OpenFace(fontFolder + "/" + face->file);
            if (face_ == nullptr) throw TableError(row.line, "cannot read " + fontFolder + "/" + face->file);
        }
    }
    ~Unit() {
        if (face_ != nullptr) cairo_font_face_destroy(face_);
    }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    void Paint() {
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        if (look_.large)
            Large();
        else
            Strip();
    }

private:
    Rgba C(const char* name) const { return FromArgb(theme_.Colour(name)); }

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

    Rgba LampColour() const {
        const std::string& s = row_.style;
        if (s == "head" || s == "combo" || s == "cabinet") return C("lamp.amber");
        if (s == "module") return C("step.lit");
        if (s == "rack" || s == "console" || s == "tape" || s == "spring") return C("lamp.green");
        return C("lamp.red");
    }

    // An enclosure: a rounded box in a colour, lit from above, with a dark edge and, large, a light bevel.
    void Box(double x, double y, double w, double h, double r, Rgba c, bool detail) {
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
            RoundedRect(cr_, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1));
            Set(cr_, {1, 1, 1, 0.13});
            cairo_stroke(cr_);
        }
    }

    // A flat inset panel.
    void Panel(double x, double y, double w, double h, Rgba c, bool detail) {
        RoundedRect(cr_, x, y, w, h, detail ? 2 : 1);
        VerticalGradient(cr_, y, y + h, Shade(c, 0.12), Shade(c, -0.12));
        cairo_fill_preserve(cr_);
        cairo_set_line_width(cr_, detail ? 1 : 0.6);
        Set(cr_, Shade(c, -0.55));
        cairo_stroke(cr_);
    }

    // A knob seen from above; below a radius of 3 only its cap and pointer.
    void Knob(double cx, double cy, double r, Rgba behind) {
        const Rgba cap = Luma(behind) < 0.16 ? Shade(C("metal"), -0.05) : C("knob");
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
        Set(cr_, Luma(cap) > 0.4 ? Rgba{0.08, 0.08, 0.09, 1} : C("pointer"));
        cairo_move_to(cr_, cx + std::cos(angle) * r * 0.2, cy + std::sin(angle) * r * 0.2);
        cairo_line_to(cr_, cx + std::cos(angle) * r * 0.85, cy + std::sin(angle) * r * 0.85);
        cairo_stroke(cr_);
    }

    // n knobs in one or two rows across (x, w) about the centre line cy.
    void KnobRows(double x, double cy, double w, double maxR, int n, Rgba behind, double rowGap = 0, int maxRows = 2,
                  int twoRowsFrom = 6) {
        if (n <= 0) return;
        const int rows = n >= twoRowsFrom && maxRows > 1 ? 2 : 1, perRow = (n + rows - 1) / rows;
        const double r = std::min(maxR, w / (perRow * 2.6));
        const double gap = rowGap > 0 ? rowGap : r * 2.7;
        for (int k = 0; k < n; ++k) {
            const int row = k / perRow, col = k % perRow;
            const int inRow = row == rows - 1 ? n - perRow * (rows - 1) : perRow;
            const double yy = cy + (rows == 1 ? 0 : (row - 0.5) * gap);
            Knob(x + w * (col + 0.5) / inRow, yy, r, behind);
        }
    }

    void Lamp(double cx, double cy, double r, Rgba c, bool lit) {
        if (lit) {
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
    void Footswitch(double cx, double cy, double r) {
        CircleShadow(cr_, cx, cy, r, r * 0.4, 0.5);
        GradientDisc(cr_, cx, cy, r, Shade(C("metal"), 0.45), Shade(C("metal"), -0.45));
        Set(cr_, Shade(C("metal"), -0.1));
        cairo_arc(cr_, cx, cy, r * 0.62, 0, 2 * kPi);
        cairo_fill(cr_);
        cairo_set_line_width(cr_, std::max(0.5, r * 0.12));
        Set(cr_, Shade(C("metal"), 0.5));
        cairo_arc(cr_, cx, cy, r * 0.62, kPi, 1.5 * kPi);
        cairo_stroke(cr_);
    }

    // Grille cloth: its colour with a fine weave when large.
    void Cloth(double x, double y, double w, double h, Rgba c, bool detail) {
        cairo_save(cr_);
        RoundedRect(cr_, x, y, w, h, detail ? 2 : 1);
        cairo_clip_preserve(cr_);
        VerticalGradient(cr_, y, y + h, Shade(c, 0.1), Shade(c, -0.2));
        cairo_fill(cr_);
        if (detail) {
            cairo_set_line_width(cr_, 0.6);
            Set(cr_, Alpha(Shade(c, 0.3), 0.35));
            for (double d = -h; d < w; d += 2.5) {
                cairo_move_to(cr_, x + d, y + h);
                cairo_line_to(cr_, x + d + h, y);
            }
            cairo_stroke(cr_);
        }
        cairo_restore(cr_);
        RoundedRect(cr_, x, y, w, h, detail ? 2 : 1);
        cairo_set_line_width(cr_, 0.8);
        Set(cr_, {0, 0, 0, 0.55});
        cairo_stroke(cr_);
    }

    // A speaker behind the cloth: its cone shows as a darker disc with a rim and a dust cap.
    void Speaker(double cx, double cy, double r, Rgba cloth, bool detail) {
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
    void Speakers(double x, double y, double w, double h, int n, Rgba cloth, bool detail) {
        if (n <= 0) return;
        const int cols = n == 4 ? 2 : n, rows = n == 4 ? 2 : 1;
        const double r = std::min(w / cols, h / rows) * 0.42;
        for (int k = 0; k < n; ++k)
            Speaker(x + w * (k % cols + 0.5) / cols, y + h * (k / cols + 0.5) / rows, r, cloth, detail);
    }

    // The caption in the unit's lettering, at most maxW wide and size pixels high, starting at x or centred on it.
    void Caption(const std::string& text, double x, double cy, double maxW, double size, bool centred) {
        Caption(text, x, cy, maxW, size, centred, ink_);
    }
    void Caption(const std::string& text, double x, double cy, double maxW, double size, bool centred, Rgba ink) {
        if (text.empty() || face_ == nullptr) return;
        cairo_save(cr_);
        const Letters l = Fit(text, size, maxW);
        // Centred on the lettering's own ink, so that scripts and capitals sit alike.
        const double left = centred ? x - l.extents.width / 2 - l.extents.x_bearing : x - l.extents.x_bearing;
        const double base = cy - l.extents.height / 2 - l.extents.y_bearing;
        Set(cr_, {0, 0, 0, Luma(ink) > 0.5 ? 0.45 : 0.0});
        cairo_move_to(cr_, std::round(left), std::round(base) + 1);
        cairo_show_text(cr_, l.shown.c_str());
        Set(cr_, ink);
        cairo_move_to(cr_, std::round(left), std::round(base));
        cairo_show_text(cr_, l.shown.c_str());
        cairo_restore(cr_);
    }

    // A caption that does not fit on one line at most of its size goes on two, parted at the space nearest its
    // middle, both lines at one size.
    void TwoLineCaption(double cx, double cy, double maxW, double size) {
        const std::string& text = look_.caption;
        if (text.empty() || face_ == nullptr) return;
        cairo_save(cr_);
        (void)Fit(text, size, maxW);
        cairo_set_font_size(cr_, size * 0.8);
        cairo_text_extents_t whole;
        cairo_text_extents(cr_, text.c_str(), &whole);
        cairo_restore(cr_);
        std::size_t cut = std::string::npos;
        for (std::size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
            if (cut == std::string::npos ||
                std::abs(double(i) - text.size() / 2.0) < std::abs(double(cut) - text.size() / 2.0))
                cut = i;
        if (whole.x_advance <= maxW || cut == std::string::npos) {
            Caption(text, cx, cy, maxW, size, true);
            return;
        }
        const double lineSize = size * 0.85;
        Caption(text.substr(0, cut), cx, cy - lineSize * 0.62, maxW, lineSize, true);
        Caption(text.substr(cut + 1), cx, cy + lineSize * 0.62, maxW, lineSize, true);
    }

    struct Letters {
        std::string shown;
        cairo_text_extents_t extents{};
    };

    // Sets the lettering's face on cr_ at the largest size up to `size` at which the text is at most maxW wide. Still
    // too long at the smallest size, the text is cut at a character and ends in a full stop.
    Letters Fit(const std::string& text, double size, double maxW) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr_, options);
        cairo_font_options_destroy(options);
        cairo_set_font_face(cr_, face_);
        Letters l{text};
        double px = size;
        for (;;) {
            cairo_set_font_size(cr_, px);
            cairo_text_extents(cr_, text.c_str(), &l.extents);
            if (l.extents.x_advance <= maxW || px <= kSmallestLetter) break;
            px = std::max(kSmallestLetter, px * maxW / l.extents.x_advance - 0.25);
        }
        bool cut = false;
        while (l.extents.x_advance > maxW && l.shown.size() > 1) {
            // The last character: its continuation bytes, then its first byte.
            while ((static_cast<unsigned char>(l.shown.back()) & 0xC0) == 0x80 && l.shown.size() > 1)
                l.shown.pop_back();
            l.shown.pop_back();
            while (!l.shown.empty() && l.shown.back() == ' ')
                l.shown.pop_back();
            cut = true;
            cairo_text_extents(cr_, (l.shown + ".").c_str(), &l.extents);
        }
        if (cut) l.shown += ".";
        return l;
    }

    // A badge in the enclosure's colour carrying the caption, for lettering that sits on cloth: as wide as its
    // lettering needs, at most maxW.
    void Badge(double cx, double cy, double maxW, double size) {
        if (look_.caption.empty() || face_ == nullptr) return;
        cairo_save(cr_);
        const double needed = Fit(look_.caption, size, maxW - 10).extents.x_advance;
        cairo_restore(cr_);
        const double bw = std::round(std::min(maxW, needed + 10)), bh = std::round(size + 5);
        Box(std::round(cx - bw / 2), std::round(cy - bh / 2), bw, bh, 2.5, body_, false);
        Caption(look_.caption, cx, cy, bw - 6, size, true);
    }

    void Pedal(double x, double y, double w, double h, bool detail) {
        if (detail) {
            // The jacks on either side.
            Set(cr_, Shade(C("metal"), -0.3));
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
        const double below = knobY + h * (twoRows ? 0.2 : 0.12);
        if (!look_.screen.empty() && detail) {
            Screen(x + w * 0.18, below, w * 0.64, h * 0.16);
        } else if (detail && !twoRows) {
            Lamp(x + w / 2, below + h * 0.04, std::max(1.6, w * 0.035), C("lamp.red"), true);
        }
        if (detail) TwoLineCaption(x + w / 2, y + h * 0.6, w * 0.9, h * 0.1);
        const int m = std::max(1, look_.switches);
        const double r = std::min(w / (m * 3.2), h * 0.085);
        for (int k = 0; k < m; ++k)
            Footswitch(x + w * (k + 0.5) / m, y + h * 0.83, r);
    }

    // A rocker pedal from above: its housing round a treadle with a rubber tread, the caption on a plate in it.
    void Treadle(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, w * 0.14, panel_, detail);
        const double tx = x + w * 0.1, ty = y + h * 0.05, tw = w * 0.8, th = h * 0.86;
        Box(tx, ty, tw, th, w * 0.1, body_, detail);
        const double rx = tx + tw * 0.12, ry = ty + th * 0.08, rw = tw * 0.76, rh = th * 0.8;
        RoundedRect(cr_, rx, ry, rw, rh, detail ? 3 : 1);
        Set(cr_, C("tread"));
        cairo_fill(cr_);
        cairo_set_line_width(cr_, detail ? 1 : 0.6);
        Set(cr_, {1, 1, 1, 0.12});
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
            cairo_save(cr_);
            cairo_translate(cr_, cx, ry + rh / 2);
            cairo_rotate(cr_, -kPi / 2);
            Caption(look_.caption, 0, 0, rh - 12, 11, true, Shade(body_, 0.55));
            cairo_restore(cr_);
        }
        if (look_.knobs > 0 && detail) Knob(x + w * 0.5, y + h - 3, 3.5, panel_);
    }

    // Lettering on the covering and a leather handle on top; the control panel below the grille.
    void Handle(double x, double y, double w, double h) {
        RoundedRect(cr_, x + w * 0.34, y, w * 0.32, h, h / 2);
        VerticalGradient(cr_, y, y + h, Shade(C("amp.rear"), 0.25), C("amp.rear"));
        cairo_fill(cr_);
    }

    void Corners(double x, double y, double w, double h, double s) {
        Set(cr_, Shade(C("metal"), -0.25));
        for (const double cx : {x, x + w - s})
            for (const double cy : {y, y + h - s}) {
                RoundedRect(cr_, cx, cy, s, s, s * 0.35);
                cairo_fill(cr_);
            }
    }

    // Large, the head stands on a cabinet of its own covering, as a player sees it on stage.
    void Stack(double x, double y, double w, double h) {
        const double headH = std::round(w / 2.1);
        const double cabY = y + headH + 2, cabH = y + h - cabY;
        Box(x + 1, cabY, w - 2, cabH, 4, body_, true);
        Corners(x + 1, cabY, w - 2, cabH, 6);
        const Rgba cloth = C("cab.cloth");
        const double m = w * 0.06;
        Cloth(x + 1 + m, cabY + m * 0.8, w - 2 - 2 * m, cabH - 1.6 * m, cloth, true);
        Speakers(x + 1 + m, cabY + m * 0.8, w - 2 - 2 * m, cabH - 1.6 * m, 2, cloth, true);
        HeadAlone(x, y, w, headH, true);
    }

    // Large, a head stands on its cabinet; in a strip it is the head alone.
    void Head(double x, double y, double w, double h, bool detail) {
        if (detail)
            Stack(x, y, w, h);
        else
            HeadAlone(x, y, w, h, false);
    }

    // An amplifier's covered box with, large, its handle on top and its metal corners; gives the box's top.
    double Covering(double x, double y, double w, double h, double handle, bool detail) {
        double top = y;
        if (detail) {
            Handle(x, y, w, h * handle);
            top = y + h * (handle - 0.01);
        }
        Box(x, top, w, y + h - top, detail ? 4 : 1.5, body_, detail);
        if (detail) Corners(x, top, w, y + h - top, 6);
        return top;
    }

    void HeadAlone(double x, double y, double w, double h, bool detail) {
        const double top = Covering(x, y, w, h, 0.08, detail), bh = y + h - top;
        const Rgba cloth = C("cab.cloth");
        Cloth(x + w * 0.05, top + bh * 0.1, w * 0.9, bh * 0.4, cloth, detail);
        if (detail) Badge(x + w * 0.5, top + bh * 0.3, w * 0.8, bh * 0.2);
        const double py = top + bh * 0.58, ph = bh * 0.3;
        Panel(x + w * 0.05, py, w * 0.9, ph, panel_, detail);
        KnobRows(x + w * 0.08, py + ph / 2, w * 0.72, ph * 0.3, look_.knobs, panel_, 0, 1);
        Lamp(x + w * 0.88, py + ph / 2, detail ? 3 : 1.2, LampColour(), true);
    }

    void Combo(double x, double y, double w, double h, bool detail) {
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

    void Cabinet(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
        if (detail) Corners(x, y, w, h, 6);
        const Rgba cloth = C("cab.cloth");
        const double m = w * 0.06, cx = x + m, cy = y + m, cw = w - 2 * m, ch = h - 2 * m;
        Cloth(cx, cy, cw, ch, cloth, detail);
        Speakers(cx + cw * 0.03, cy + ch * 0.03, cw * 0.94, ch * 0.94, std::max(1, look_.speakers), cloth, detail);
        if (detail) Badge(cx + cw * 0.5, cy + ch - 8, cw * 0.8, 10);
        if (look_.screen == "mic") Microphone(x + w * 0.72, y + h * 0.62, h * (detail ? 0.42 : 0.5), detail);
    }

    // A dynamic microphone on a short stand, aimed at the speaker behind it.
    void Microphone(double cx, double cy, double len, bool detail) {
        cairo_save(cr_);
        cairo_translate(cr_, cx, cy);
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

    void Console(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
        const double bridgeH = h * 0.22;
        Panel(x + w * 0.04, y + h * 0.05, w * 0.92, bridgeH, panel_, detail);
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

    // A fader in its slot, its cap at pos (0 bottom, 1 top).
    void Slider(double cx, double y0, double y1, double pos, double capW, bool detail) {
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr_, detail ? 2 : 1);
        Set(cr_, C("groove"));
        cairo_move_to(cr_, cx, y0);
        cairo_line_to(cr_, cx, y1);
        cairo_stroke(cr_);
        const double capH = std::max(1.5, (y1 - y0) * 0.14), cy = y1 - (y1 - y0) * pos;
        RoundedRect(cr_, cx - capW / 2, cy - capH / 2, capW, capH, 1);
        VerticalGradient(cr_, cy - capH / 2, cy + capH / 2, Shade(C("metal"), 0.5), Shade(C("metal"), -0.3));
        cairo_fill(cr_);
    }

    // The rails of a rack behind a rack unit, so that the large picture reads as rack gear.
    void Rails() {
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

    void Rack(double x, double y, double w, double h, bool detail) {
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
        const double fx = x + ear + w * 0.02, fw = w - 2 * ear - w * 0.04;
        double at = fx;
        if (detail && !look_.caption.empty()) {
            Caption(look_.caption, fx + 1, y + h * 0.22, fw - 10, h * 0.2, false);
        }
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
            const double sw = fw * (look_.knobs > 0 ? 0.38 : 0.9);
            Screen(at, midY - ch / 2, sw, ch);
            at += sw + fw * 0.05;
        }
        // Beside a display or sliders the knobs may take two rows; alone they stand in one.
        const bool beside = look_.sliders > 0 || !look_.screen.empty();
        if (look_.knobs > 0)
            KnobRows(at, midY, fx + fw - at - (detail ? 8 : 2), ch * (beside ? 0.42 : 0.34), look_.knobs, body_,
                     ch * 0.55, beside ? 2 : 1);
        Lamp(fx + fw - (detail ? 3 : 1), y + h * (detail ? 0.22 : 0.3), detail ? 2.2 : 0.9, LampColour(), true);
    }

    void Module(double x, double y, double w, double h, bool detail) {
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
        const double sy = y + h * (detail ? 0.18 : 0.1), sh = h * (look_.steps > 0 || look_.knobs > 8 ? 0.3 : 0.36);
        if (!look_.screen.empty()) Screen(x + m, sy, w - 2 * m, sh);
        double below = look_.screen.empty() ? y + h * 0.3 : sy + sh + h * 0.05;
        if (look_.steps > 0) {
            StepKeys(x + m, below, w - 2 * m, h * 0.22, look_.steps, detail);
            below += h * 0.25;
        }
        if (look_.knobs > 0) {
            const int rows = look_.knobs > 5 ? 2 : 1;
            const double rowH = h * (rows == 2 ? 0.15 : 0.16);
            KnobRows(x + m * 0.6, below + rowH * rows / 2 + h * 0.02, w - 1.2 * m, rowH * 0.42, look_.knobs, body_,
                     rowH);
            // A sequencer of knobs marks its playing step with a lamp under each column.
            if (look_.knobs > 8 && look_.screen.empty()) {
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
                cairo_arc(cr_, jx, y + h * 0.92, 2.6, 0, 2 * kPi);
                cairo_stroke(cr_);
            }
        }
    }

    // A sequencer's step keys in two rows, every fourth lit.
    void StepKeys(double x, double y, double w, double h, int n, bool detail) {
        const int perRow = (n + 1) / 2;
        const double kw = w / perRow, kh = h / 2;
        for (int k = 0; k < n; ++k) {
            const double kx = x + kw * (k % perRow), ky = y + kh * (k / perRow);
            const bool lit = k % 4 == 0 || k == 6 || k == 11;
            RoundedRect(cr_, kx + kw * 0.12, ky + kh * 0.12, kw * 0.76, kh * 0.76, detail ? 1.2 : 0.5);
            Set(cr_, lit ? C("step.lit") : Shade(C("module.edge"), -0.2));
            cairo_fill(cr_);
        }
    }

    void Tape(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
        const double deckY = y + h * (detail ? 0.17 : 0.05), deck = h * 0.52;
        if (detail) Caption(look_.caption, x + w * 0.06, y + h * 0.09, w * 0.86, h * 0.12, false);
        Panel(x + w * 0.04, deckY, w * 0.92, deck, panel_, detail);
        const double r = std::min(w * 0.2, deck * 0.4);
        const double ry = deckY + deck * 0.46;
        for (const double rx : {x + w * 0.28, x + w * 0.72})
            Reel(rx, ry, r, detail);
        // The tape from the reels past the head.
        cairo_set_line_width(cr_, detail ? 1.2 : 0.7);
        Set(cr_, C("amp.ink"));
        const double headY = deckY + deck * 0.9;
        cairo_move_to(cr_, x + w * 0.28 - r * 0.55, ry + r * 0.55);
        cairo_line_to(cr_, x + w * 0.5, headY);
        cairo_line_to(cr_, x + w * 0.72 + r * 0.55, ry + r * 0.55);
        cairo_stroke(cr_);
        Set(cr_, Shade(C("metal"), 0.2));
        cairo_rectangle(cr_, x + w * 0.5 - w * 0.05, headY - 1, w * 0.1, detail ? 4 : 1.5);
        cairo_fill(cr_);
        KnobRows(x + w * 0.1, y + h * (detail ? 0.84 : 0.8), w * 0.8, h * 0.08, look_.knobs, body_);
    }

    void Reel(double cx, double cy, double r, bool detail) {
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
        for (int k = 0; k < 3; ++k) {
            const double a = k * 2 * kPi / 3 - kPi / 2;
            cairo_arc(cr_, cx + std::cos(a) * r * 0.17, cy + std::sin(a) * r * 0.17, r * 0.07, 0, 2 * kPi);
            cairo_fill(cr_);
        }
    }

    void Looper(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, w * 0.08, body_, detail);
        const double cx = x + w / 2, cy = y + h * 0.33, r = std::min(w, h) * 0.25;
        // The ring of lamps that runs round with the loop.
        const int lamps = 12;
        for (int k = 0; k < lamps; ++k) {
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
            cairo_arc(cr_, cx, cy, r * 0.5, -kPi * 0.3, kPi * 1.4);
            cairo_stroke(cr_);
            const double ax = cx + std::cos(-kPi * 0.3) * r * 0.5, ay = cy + std::sin(-kPi * 0.3) * r * 0.5;
            cairo_move_to(cr_, ax + 3, ay - 2);
            cairo_line_to(cr_, ax, ay + 2.5);
            cairo_line_to(cr_, ax - 3.5, ay - 1.5);
            cairo_stroke(cr_);
            Caption(look_.caption, cx, y + h * 0.65, w * 0.84, h * 0.1, true);
        }
        const int small = std::max(0, look_.switches - 1);
        Footswitch(cx, y + h * 0.83, std::min(w * 0.16, h * 0.1));
        for (int k = 0; k < small; ++k) {
            const double sx = k % 2 == 0 ? x + w * 0.17 : x + w * 0.83;
            Footswitch(sx, y + h * 0.85, std::min(w * 0.07, h * 0.055));
        }
    }

    void Rotary(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, w * 0.05, body_, detail);
        // The horn's louvres at the top.
        const double lx = x + w * 0.1, ly = y + h * 0.06, lw = w * 0.8, lh = h * 0.3;
        Set(cr_, Shade(body_, -0.6));
        RoundedRect(cr_, lx, ly, lw, lh, 1.5);
        cairo_fill(cr_);
        const int slats = detail ? 7 : 3;
        for (int k = 0; k < slats; ++k) {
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
    void Spring(double x, double y, double w, double h, bool detail) {
        Box(x, y, w, h, detail ? 4 : 1.5, body_, detail);
        const double wx = x + w * 0.06, wy = y + h * (detail ? 0.2 : 0.1), ww = w * 0.88, wh = h * 0.36;
        Panel(wx, wy, ww, wh, Shade(C("groove"), 0.05), detail);
        const int springs = detail ? 3 : 2;
        cairo_set_line_width(cr_, detail ? 0.9 : 0.6);
        for (int k = 0; k < springs; ++k) {
            const double sy = wy + wh * (k + 0.5) / springs, amp = wh / springs * 0.28;
            Set(cr_, Shade(C("metal"), 0.2));
            const double step = detail ? 2.2 : 2.0;
            cairo_move_to(cr_, wx + 3, sy);
            for (double sx = wx + 3; sx < wx + ww - 3; sx += step)
                cairo_line_to(cr_, sx, sy + (std::fmod((sx - wx) / step, 2.0) < 1 ? -amp : amp));
            cairo_stroke(cr_);
        }
        if (detail) Caption(look_.caption, x + w * 0.07, y + h * 0.1, w * 0.86, h * 0.12, false);
        KnobRows(x + w * 0.08, y + h * (detail ? 0.76 : 0.72), w * 0.84, h * 0.1, look_.knobs, body_);
    }

    // A dark display with what the unit shows on it, in a lit colour.
    void Screen(double x, double y, double w, double h) {
        const std::string& what = look_.screen;
        if (what == "mic") return;
        const bool needle = what == "needle";
        Panel(x, y, w, h, needle ? C("cream") : Shade(C("module.edge"), -0.45), h > 10);
        const Rgba lit = needle ? C("amp.ink") : what == "level" ? C("meter.low") : C("step.lit");
        cairo_save(cr_);
        const double m = std::max(1.0, h * 0.12);
        const double ix = x + m, iy = y + m, iw = w - 2 * m, ih = h - 2 * m;
        cairo_rectangle(cr_, x + 0.5, y + 0.5, w - 1, h - 1);
        cairo_clip(cr_);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr_, std::max(0.7, h * 0.06));
        Set(cr_, lit);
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
            curve([](double t) { return 0.45 + 0.38 * std::exp(-std::pow((t - 0.55) * 6, 2)) - 0.2 * (t < 0.2); });
        } else if (what == "echo") {
            for (int i = 0; i < 6; ++i) {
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

    cairo_t* cr_;
    const Theme& theme_;
    const PictureRow& row_;
    const UnitLook& look_;
    const Rgba body_;
    const Rgba panel_;
    Rgba ink_;
    cairo_font_face_t* face_ = nullptr;
};

} // namespace

void PaintUnit(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder) {
    Unit(cr, theme, row, fontFolder).Paint();
}

} // namespace MV::TOOLS
