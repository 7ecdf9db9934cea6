#pragma once
// A unit's caption, lettered in its row's typeface: fitted to the room it has, on two lines where one would be too
// small, or on a badge of its own over grille cloth.

#include "tools/skin/UnitScreen.h"

#include <string>

namespace MV::TOOLS {

class UnitLettering : public UnitScreen {
protected:
    // Opens the caption's typeface from fontFolder; a caption without one is a TableError on the row's line.
    UnitLettering(cairo_t* cr, const Theme& theme, const PictureRow& row, const std::string& fontFolder);
    ~UnitLettering();
    UnitLettering(const UnitLettering&) = delete;
    UnitLettering& operator=(const UnitLettering&) = delete;

    struct Letters {
        std::string shown;
        cairo_text_extents_t extents{};
    };

    void Caption(const std::string& text, double x, double cy, double maxW, double size, bool centred);
    void Caption(const std::string& text, double x, double cy, double maxW, double size, bool centred, KIT::Rgba ink);
    void TwoLineCaption(double cx, double cy, double maxW, double size);
    Letters Fit(const std::string& text, double size, double maxW);
    void Badge(double cx, double cy, double maxW, double size);

    KIT::Rgba ink_;
    cairo_font_face_t* face_ = nullptr;
};

} // namespace MV::TOOLS
