#pragma once
// Fonts and the glyph cache that both widget libraries measure and draw text with. A font is a FreeType face at one
// pixel height, loaded from a "TTFd" module resource, from a stream, or found by family name among the system's
// font files; faces of the same source and height are shared by reference count. Each face caches the rendered
// coverage of the glyphs it has drawn. UI thread only.

#include "gp/storage/Stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MV::UIA {

class Picture;
class FontCache;
class FontFile;

namespace FontStyle {
constexpr std::int32_t Bold = 1;
constexpr std::int32_t Italic = 2;
constexpr std::int32_t Underline = 4;
constexpr std::int32_t ByFaceName = 8; // find the face by its family name among the system's fonts
} // namespace FontStyle

struct FontDescription {
    std::u16string faceName;
    std::int32_t resourceId = 0; // a "TTFd" resource of the module; 0 for a system font
    std::int32_t pixelHeight = 0;
    std::int32_t style = 0;
    FontCache* cache = nullptr; // null: the process's default cache
};
using FontSpec = FontDescription;

// One rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
    bool present = false;     // false when the face has no glyph for the character
    std::int32_t advance = 0; // 1/64 pixel
    std::int32_t left = 0;    // from the pen to the first column
    std::int32_t top = 0;     // from the baseline up to the first row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> coverage;
};

class FontFace {
public:
    [[nodiscard]] std::int32_t GetPixelHeight() const { return pixelHeight_; }
    [[nodiscard]] std::int32_t GetLineHeight() const { return lineHeight_; }
    [[nodiscard]] std::int32_t GetAscent() const { return ascent_; }
    [[nodiscard]] std::int32_t GetReferenceCount() const { return references_; }
    // The glyph of a character, rendered on first use.
    const Glyph& GetGlyph(char32_t c);
    [[nodiscard]] std::size_t GetCachedGlyphCount() const { return glyphs_.size(); }

private:
    friend class FontCache;
    void* face_ = nullptr; // FT_Face
    FontFile* file_ = nullptr;
    std::int32_t pixelHeight_ = 0;
    std::int32_t lineHeight_ = 0;
    std::int32_t ascent_ = 0;
    std::int32_t references_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

// A font file held in memory with its faces by pixel height.
class FontFile {
public:
    [[nodiscard]] std::size_t GetSize() const { return data_.size(); }

private:
    friend class FontCache;
    std::vector<std::uint8_t> data_;
    std::map<std::int32_t, std::unique_ptr<FontFace>> faces_;
};

class FontCache {
public:
    FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    [[nodiscard]] static FontCache& GetDefault();

    // The face of a module resource at a height (one more reference), or null.
    FontFace* GetFace(std::int32_t resourceId, std::int32_t pixelHeight);
    // The face of a font file's bytes kept under a key (a path or a caller's name).
    FontFace* GetFaceFromBytes(const std::string& key, std::vector<std::uint8_t> bytes, std::int32_t pixelHeight);
    FontFace* GetFaceFromFile(const std::string& path, std::int32_t pixelHeight);
    // One reference less; the last frees the face and its glyphs.
    void Release(FontFace* face);
    // Frees every file and face and shuts FreeType down.
    void ShutDown();
    [[nodiscard]] std::size_t GetFileCount() const { return files_.size(); }

private:
    bool Start();
    FontFace* OpenFace(FontFile& file, std::int32_t pixelHeight);

    void* library_ = nullptr; // FT_Library
    std::map<std::string, std::unique_ptr<FontFile>> files_;
};

class Font {
public:
    enum class Rounding : std::int32_t { Down = 0, Nearest = 1, Up = 2 };
    static constexpr std::uint32_t kAlignRight = 0x1;
    static constexpr std::uint32_t kAlignLeft = 0x1000;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() { Release(); }

    // Once per font: false when it already holds a face or nothing could be made.
    bool Create(const FontDescription& description);
    bool CreateFromSpec(const FontSpec& spec) { return Create(spec); }
    // TrueType bytes read from the stream up to its end.
    bool LoadFromStream(GP::Stream& stream, const FontSpec& spec);
    void Release();
    [[nodiscard]] bool IsValid() const { return face_ != nullptr; }
    [[nodiscard]] FontFace* GetFace() const { return face_; }

    void SetRounding(Rounding r) { rounding_ = r; }
    [[nodiscard]] std::int32_t GetLineHeight() const { return face_ ? face_->GetLineHeight() : 0; }
    [[nodiscard]] std::int32_t GetAscent() const { return face_ ? face_->GetAscent() : 0; }

    // Width in pixels of the characters up to count (-1: all), the first NUL or the first line feed.
    std::int32_t MeasureText(std::u16string_view text, std::int32_t count = -1);
    // How many characters fit the width (see the widget library's text fitting).
    std::int32_t FitText(std::u16string_view text, std::int32_t width, bool stopBefore);
    std::int32_t GetAlignOffset(std::u16string_view text, std::uint32_t alignment, std::int32_t width);
    // Draws the text with its top-left at (x, y) (the baseline lies at y + ascent), blending the glyph coverage
    // with the colour's alpha. Returns the advance in pixels. Clipped like every picture operation.
    std::int32_t DrawText(Picture& picture, std::int32_t x, std::int32_t y, std::u16string_view text,
                          std::uint32_t colour);

private:
    [[nodiscard]] std::int32_t Advance(const Glyph& g) const;

    FontFace* face_ = nullptr;
    FontCache* cache_ = nullptr;
    Rounding rounding_ = Rounding::Nearest;
};

// The process-wide default GUI font ("ANSI Var": the system's sans-serif face at 13 pixels).
[[nodiscard]] bool CreateDefaultGuiFont();
void ReleaseDefaultGuiFont();
[[nodiscard]] Font& GetDefaultGuiFont();
void ShutDownDefaultFontCache();

// The file of a system font family ("DejaVu Sans"), or empty.
[[nodiscard]] std::string FindSystemFontFile(std::u16string_view family, std::int32_t style);

} // namespace MV::UIA
