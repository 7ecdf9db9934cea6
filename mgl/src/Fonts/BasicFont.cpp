/*
 * Walks one line of text character by character, adding up widths to measure, hit-test or draw it,
 * and cuts glyph pictures into 256 glyphs. The three text walks take their end from LineLength, so
 * they agree on where a line stops. They reach a glyph set through the virtual GetCharWidth and
 * DrawChar. For picture fonts, the constructor fills the offsets, widths and line height that
 * these two read later.
 */
#include "mgl/src/Fonts/BasicFont.h"

#include "mgl/src/Detail/PictureClipGuard.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

std::size_t BasicFont::LineLength(std::u16string_view text) {
    // The length 2 is passed explicitly because a view made from the bare literal would stop at
    // its leading NUL.
    const std::size_t end = text.find_first_of(std::u16string_view(u"\0\n", 2));
    return end == std::u16string_view::npos ? text.size() : end;
}

std::int32_t BasicFont::MeasureText(std::u16string_view text, std::int32_t count) {
    std::size_t n = LineLength(text);
    // A count of 0 measures nothing, a negative one keeps the whole line, and one beyond the line
    // is cut to its length.
    if (count >= 0) n = std::min(n, static_cast<std::size_t>(count));
    if (monospaced_) return static_cast<std::int32_t>(n) * fixedWidth_;
    std::int32_t width = 0;
    for (std::size_t i = 0; i < n; ++i)
        width += GetCharWidth(text[i]);
    return width;
}

std::int32_t BasicFont::HitTest(std::u16string_view text, std::int32_t x, bool wholeOnly) {
    if (x <= 0) return 0;
    const std::size_t n = LineLength(text);
    std::int32_t left = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t right = left + (monospaced_ ? fixedWidth_ : GetCharWidth(text[i]));
        // Here x falls inside character i. With widths of 8 and x = 13, i is 1: wholeOnly returns
        // 1, otherwise 16 - 13 < 13 - 8 picks the right edge, 2.
        if (right > x) {
            const auto index = static_cast<std::int32_t>(i);
            if (wholeOnly) return index;
            return right - x < x - left ? index + 1 : index;
        }
        left = right;
    }
    return static_cast<std::int32_t>(n);
}

void BasicFont::DrawText(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         std::uint32_t colour, std::u16string_view text) {
    if (text.empty() || w <= 0 || h <= 0) return;
    PictureClipGuard guard(picture);
    guard.InitWithClip({x, y, x + w, y + h});
    const std::size_t n = LineLength(text);
    std::int32_t drawn = 0;
    // With w = 20 and widths of 8, characters start at 0, 8 and 16; the clip cuts the third and a
    // fourth is not tried.
    for (std::size_t i = 0; i < n && drawn < w; ++i) {
        DrawChar(text[i], picture, x + drawn, y, colour);
        drawn += GetCharWidth(text[i]);
    }
}

PictureFont::PictureFont(UIA::Picture& glyphs)
    : glyphs_(glyphs) {
    const std::int32_t w = glyphs.GetWidth();
    const std::int32_t h = glyphs.GetHeight();
    std::int32_t markers = 0;
    if (h > 0)
        for (std::int32_t x = 0; x < w; ++x)
            if (glyphs.GetPixel(x, 0) != 0) ++markers;
    if (markers == kGlyphCount) {
        // Glyph 0 starts at 0; each further glyph at the next marker right of the previous start.
        std::int32_t x = 0;
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            ++x;
            while (x < w && glyphs.GetPixel(x, 0) == 0)
                ++x;
            offsets_[i] = std::min(x, w);
        }
        for (std::size_t i = 0; i < offsets_.size(); ++i) {
            // The last glyph runs to the right edge of the picture. Starts at 0, 6 and 10 give the
            // first two glyphs widths of 6 and 4.
            const std::int32_t next = i + 1 < offsets_.size() ? offsets_[i + 1] : w;
            widths_[i] = next - offsets_[i];
            fixedWidth_ = std::max(fixedWidth_, widths_[i]);
        }
        lineHeight_ = h - 1;
        monospaced_ = false;
        sourceRow_ = 1;
    } else {
        // Integer division: a width of 2050 gives cells of 8 and leaves the last 2 columns unused.
        const std::int32_t cell = w / kGlyphCount;
        for (std::size_t i = 0; i < offsets_.size(); ++i) {
            offsets_[i] = static_cast<std::int32_t>(i) * cell;
            widths_[i] = cell;
        }
        fixedWidth_ = cell;
        lineHeight_ = h;
        monospaced_ = true;
        glyphs.SetFrameLayout(static_cast<std::int32_t>(UIA::FrameLayout::Horizontal));
        glyphs.SetFrameCount(kGlyphCount);
    }
}

std::int32_t PictureFont::GetCharWidth(char16_t c) {
    return widths_[GlyphOf(c)];
}

void PictureFont::DrawChar(char16_t c, UIA::Picture& picture, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    (void)colour; // picture fonts carry their own colours
    const std::size_t g = GlyphOf(c);
    picture.CopyRect(x, y, widths_[g], lineHeight_, glyphs_, offsets_[g], sourceRow_);
}

} // namespace MV::MGL::DETAIL
