#pragma once
// A font of the library, described by an "FNT" record: a picture font (glyphs cut from a picture) or a TrueType
// font (glyphs rendered from a "TTFd" file at a pixel size), each with an optional second glyph set for
// highlighted text, a highlight background and a text cursor. Fonts are shared through the FontManager; text
// arguments are UTF-16 and a line ends at a NUL or a line feed.
//
// "FNT" record: u32 version (1 or 2), u32 kind, glyph, highlight glyph and cursor picture references, u32
// highlight background colour, u32 cursor colour; version 2 with kind 2 adds u32 font data id, u32 pixel size,
// u32 text colour and u32 highlight text colour.

#include "mgl/src/Fonts/BasicFont.h"
#include "mgl/src/Framework/PictureManager.h"

#include "gp/storage/Stream.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace MV::MGL {

class FontManager;

enum class FontKind : std::int32_t { Picture = 0, NoGlyphs = 1, TrueType = 2 };

class Font {
public:
    static constexpr std::uint32_t kNewestVersion = 2;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font();

    // Reads the record (resolving nothing); releases what the font held first.
    [[nodiscard]] bool Read(GP::Stream& stream);
    [[nodiscard]] bool Write(GP::Stream& stream);
    // Builds the glyph sets from the managers. False when a TrueType face or the cursor picture cannot be had.
    bool Init(PictureManager* pictures, FontManager* fonts);
    void ReleaseAll();

    // Each changes one setting and, when it changed, builds the glyph sets again.
    void SetKind(std::int32_t kind);
    void SetGlyphPictureId(std::int32_t id);
    void SetHighlightGlyphPictureId(std::int32_t id);
    void SetCursorPictureId(std::int32_t id);
    void SetFontDataIds(std::int32_t main, std::int32_t highlight);
    void SetPixelSize(std::int32_t size);

    [[nodiscard]] std::int32_t MeasureText(std::u16string_view text, std::int32_t count = -1) const;
    [[nodiscard]] std::int32_t HitTest(std::u16string_view text, std::int32_t x, bool wholeOnly) const;
    [[nodiscard]] std::int32_t GetHeight() const;
    void DrawText(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  std::u16string_view text) const;
    void DrawTextHighlighted(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                             std::u16string_view text) const;
    // The text cursor with its top at (x, y): the cursor picture, or a line as high as a line of text.
    void DrawCursor(UIA::Picture& picture, std::int32_t x, std::int32_t y) const;

    [[nodiscard]] std::int32_t GetKind() const { return kind_; }
    [[nodiscard]] std::int32_t GetPixelSize() const { return pixelSize_; }
    [[nodiscard]] std::int32_t GetFontDataId() const { return fontDataId_; }
    [[nodiscard]] bool HasMainFont() const { return main_ != nullptr; }
    [[nodiscard]] bool HasHighlightFont() const { return highlight_ != nullptr; }
    [[nodiscard]] DETAIL::BasicFont* GetMainFont() const { return main_.get(); }

    // Public settings: application text styles set them after SetKind.
    std::uint32_t textColour = 0xFF000000;
    std::uint32_t highlightTextColour = 0;
    std::uint32_t highlightBackground = 0xFFFFFFFF;
    std::uint32_t cursorColour = 0xFF000000;

private:
    [[nodiscard]] std::unique_ptr<DETAIL::BasicFont> MakeTrueType(std::int32_t dataId);
    void Rebuild();

    std::int32_t kind_ = 0;
    PictureManager* pictures_ = nullptr;
    FontManager* fonts_ = nullptr;
    PictureRef glyphs_;
    PictureRef highlightGlyphs_;
    std::int32_t fontDataId_ = 1;
    std::int32_t highlightFontDataId_ = 0;
    std::int32_t pixelSize_ = 10;
    PictureRef cursor_;
    std::unique_ptr<DETAIL::BasicFont> main_;
    std::unique_ptr<DETAIL::BasicFont> highlight_;
};

} // namespace MV::MGL
