#pragma once
// One glyph set of a font: measures, hit-tests and draws one line of UTF-16 text. A line ends at a NUL or a line
// feed. Picture fonts cut their glyphs out of a picture; TrueType fonts render them (TrueTypeFont.h).

#include "uia/picture/Picture.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace MV::MGL::DETAIL {

class BasicFont {
public:
    virtual ~BasicFont() = default;

    [[nodiscard]] virtual std::int32_t GetCharWidth(char16_t c) {
        (void)c;
        return fixedWidth_;
    }
    virtual void DrawChar(char16_t c, UIA::Picture& picture, std::int32_t x, std::int32_t y, std::uint32_t colour) = 0;

    // Width of at most count characters (-1: the whole line).
    [[nodiscard]] std::int32_t MeasureText(std::u16string_view text, std::int32_t count = -1);
    // The character index at x: with wholeOnly the number of characters that fit completely, else the nearer
    // character edge (a tie goes left).
    [[nodiscard]] std::int32_t HitTest(std::u16string_view text, std::int32_t x, bool wholeOnly);
    // One line into (x, y, w, h), clipped to it; stops once the drawn width reaches w.
    void DrawText(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  std::uint32_t colour, std::u16string_view text);

    [[nodiscard]] std::int32_t GetLineHeight() const { return lineHeight_; }
    [[nodiscard]] std::int32_t GetFixedWidth() const { return fixedWidth_; }
    [[nodiscard]] bool IsMonospaced() const { return monospaced_; }
    [[nodiscard]] std::int32_t GetRounding() const { return rounding_; }
    void SetRounding(std::int32_t rounding) { rounding_ = rounding; }

protected:
    [[nodiscard]] static std::size_t LineLength(std::u16string_view text);

    std::int32_t lineHeight_ = 0;
    std::int32_t fixedWidth_ = 0;
    bool monospaced_ = true;
    std::int32_t rounding_ = 1;
};

// 256 glyphs side by side in one picture. A first row with exactly 256 nonzero marker pixels makes a proportional
// font (each marker starts a glyph, the marker row is not drawn); otherwise the picture is cut into 256 equal cells.
class PictureFont final : public BasicFont {
public:
    static constexpr std::int32_t kGlyphCount = 256;

    // The picture stays owned by the cache; a monospaced set switches it to 256 side-by-side frames.
    explicit PictureFont(UIA::Picture& glyphs);
    std::int32_t GetCharWidth(char16_t c) override;
    void DrawChar(char16_t c, UIA::Picture& picture, std::int32_t x, std::int32_t y, std::uint32_t colour) override;

private:
    [[nodiscard]] static std::size_t GlyphOf(char16_t c) { return c > 255 ? std::size_t('?') : std::size_t(c); }

    std::array<std::int32_t, kGlyphCount> offsets_{};
    std::array<std::int32_t, kGlyphCount> widths_{};
    UIA::Picture& glyphs_;
    std::int32_t sourceRow_ = 0;
};

} // namespace MV::MGL::DETAIL
