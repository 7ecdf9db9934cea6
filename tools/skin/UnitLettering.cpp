#include "tools/skin/UnitLettering.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

namespace MV::TOOLS {

using namespace KIT;

namespace {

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

} // namespace

UnitLettering::UnitLettering(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder)
    : UnitScreen(cr, theme, row) {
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

UnitLettering::~UnitLettering() {
    if (face_ != nullptr) cairo_font_face_destroy(face_);
}

// The caption in the unit's lettering, at most maxW wide and size pixels high, starting at x or centred on it.
void UnitLettering::Caption(const std::string& text, double x, double cy, double maxW, double size, bool centred) {
    Caption(text, x, cy, maxW, size, centred, ink_);
}

void UnitLettering::Caption(const std::string& text, double x, double cy, double maxW, double size, bool centred,
                            Rgba ink) {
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
void UnitLettering::TwoLineCaption(double cx, double cy, double maxW, double size) {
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

// Sets the lettering's face on cr_ at the largest size up to `size` at which the text is at most maxW wide. Still
// too long at the smallest size, the text is cut at a character and ends in a full stop.
UnitLettering::Letters UnitLettering::Fit(const std::string& text, double size, double maxW) {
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
void UnitLettering::Badge(double cx, double cy, double maxW, double size) {
    if (look_.caption.empty() || face_ == nullptr) return;
    cairo_save(cr_);
    const double needed = Fit(look_.caption, size, maxW - 10).extents.x_advance;
    cairo_restore(cr_);
    const double bw = std::round(std::min(maxW, needed + 10)), bh = std::round(size + 5);
    Box(std::round(cx - bw / 2), std::round(cy - bh / 2), bw, bh, 2.5, body_, false);
    Caption(look_.caption, cx, cy, bw - 6, size, true);
}

} // namespace MV::TOOLS
