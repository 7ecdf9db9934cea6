#pragma once
// The static text unit of labels, switches, list cells and menu entries: a font, a horizontal and a vertical
// alignment and a text of one or more lines (separated by line feeds), drawn into a rectangle line below line. Lines
// that do not fit can be shortened with a marker text: cut at the end, at the start, or, for paths, by dropping
// middle folders (optionally after naming well-known user folders by their last name in brackets).
//
// Record: u32 version (0 or 1), font reference, u32 horizontal and u32 vertical alignment, the text as a string
// whose two characters backslash and n stand for a line break. Stored texts are English keys, translated through
// the "resources" table when read.

#include "mgl/src/Detail/Record.h"
#include "mgl/src/Fonts/FontManager.h"

#include "uia/picture/Picture.h"

#include "gp/geometry/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace MV::MGL::DETAIL {

enum class HorizontalAlign : std::int32_t { Left = 0, Centre = 1, Right = 2 };
enum class VerticalAlign : std::int32_t { Top = 0, Centre = 1, Bottom = 2 };

enum class ElisionMode : std::int32_t {
    CutEnd = 0,
    CutStart = 1,
    Path = 2,
    PathWithFolderNames = 3,
    PathWithoutTrailingSeparator = 4,
    PathWithFolderNamesWithoutTrailingSeparator = 5,
};

class TextItem {
public:
    static constexpr std::uint32_t kRecordVersion = 1;

    TextItem() = default;
    // Copies every field but the resolved font, which the copy resolves itself.
    TextItem(const TextItem& other);
    TextItem& operator=(const TextItem& other);
    virtual ~TextItem() = default;

    [[nodiscard]] bool ReadFromStream(GP::Stream& stream);
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) const;
    // The font that gives the line height and the width for alignment, and the one that draws and elides.
    [[nodiscard]] virtual const FontRef& GetLayoutFontRef() const { return font_; }
    [[nodiscard]] virtual const FontRef& GetDrawFontRef() const { return font_; }

    // True when the text changed.
    bool SetText(std::u16string_view text);
    [[nodiscard]] const std::u16string& GetText() const { return text_; }
    [[nodiscard]] std::int32_t GetLineCount() const { return lineCount_; }
    // Stores the marker and turns eliding on.
    void SetElisionMarker(std::u16string_view marker);
    void SetElide(bool on) { elide_ = on; }
    [[nodiscard]] bool IsEliding() const { return elide_; }
    void SetElisionMode(ElisionMode mode) { mode_ = mode; }
    bool SetFontId(std::int32_t id);
    [[nodiscard]] std::int32_t GetFontId() const { return font_.id; }
    bool SetAlignment(HorizontalAlign h, VerticalAlign v);
    [[nodiscard]] HorizontalAlign GetHorizontalAlign() const { return horizontal_; }
    [[nodiscard]] VerticalAlign GetVerticalAlign() const { return vertical_; }

    // Resolution through the font cache; Acquire keeps the cache for the release.
    bool AcquireFont(FontManager* fonts);
    void ReleaseFont();
    [[nodiscard]] Font* GetFont() const { return GetLayoutFontRef().resource; }

    // The given text (one line), or the item's own text when null, into the rectangle.
    void Draw(UIA::Picture& picture, const GP::Rect& rect, const std::u16string* text, bool highlighted) const;
    // The line shortened to the width by the item's mode and marker.
    [[nodiscard]] std::u16string Elide(std::u16string_view text, std::int32_t width) const;

protected:
    FontRef font_;
    FontManager* fontsFrom_ = nullptr;

private:
    void DrawLine(UIA::Picture& picture, const GP::Rect& rect, std::u16string_view line, std::int32_t v,
                  bool highlighted) const;
    [[nodiscard]] std::int32_t Width(std::u16string_view text) const;
    [[nodiscard]] std::u16string CutEnd(std::u16string_view text, std::int32_t width) const;
    [[nodiscard]] std::u16string CutStart(std::u16string_view text, std::int32_t width) const;
    [[nodiscard]] std::u16string ElidePath(std::u16string_view text, std::int32_t width) const;
    void CountLines();

    HorizontalAlign horizontal_ = HorizontalAlign::Left;
    VerticalAlign vertical_ = VerticalAlign::Top;
    std::u16string text_;
    std::int32_t lineCount_ = 0;
    std::u16string marker_;
    bool elide_ = false;
    ElisionMode mode_ = ElisionMode::CutEnd;
};

// Stored narrow text: UTF-8 when the bytes are valid UTF-8, else Windows-1252 (as older resources hold it).
[[nodiscard]] std::u16string DecodeStoredText(std::string_view bytes);

// The display name of a well-known folder the path starts with ("[Documents]/song.vsd"), or the path itself.
[[nodiscard]] std::u16string ShortenKnownFolder(std::u16string_view path);

} // namespace MV::MGL::DETAIL
