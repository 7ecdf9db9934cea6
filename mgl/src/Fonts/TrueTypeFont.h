#pragma once
// TrueType glyph sets. Font files ("TTFd" resources) are kept in memory once by the FontDataManager, faces at one
// pixel size once per (file, size) by the SizedFontDataManager, each with the glyphs it has rendered. The
// FreeType library lives from the first FontDataManager to the last. GUI thread only.

#include "mgl/src/Fonts/BasicFont.h"
#include "mgl/src/Framework/ResourceCache.h"

#include <map>
#include <memory>
#include <vector>

namespace MV::MGL::DETAIL {

// A TrueType file in memory; empty when the resource is missing.
struct FontData {
    std::vector<std::uint8_t> bytes;
};

// One rendered glyph: advance in 1/64 pixel, the bitmap's placement from the pen and the baseline, and its 8-bit
// coverage (rows x pitch bytes).
struct GlyphRecord {
    std::int32_t advance = 0;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int32_t pitch = 0;
    std::vector<std::uint8_t> coverage;
};

// A face at one pixel size and the glyphs it has rendered.
class SizedFontData {
public:
    SizedFontData(void* face, std::int32_t pixelSize);
    SizedFontData(const SizedFontData&) = delete;
    SizedFontData& operator=(const SizedFontData&) = delete;
    virtual ~SizedFontData();

    // The glyph of a character, rendered on first use. A character the face does not have is drawn as '?'; null
    // when '?' is missing too.
    const GlyphRecord* GetGlyph(char32_t code);
    // The face's line height in pixels (its size metrics), rounded.
    [[nodiscard]] std::int32_t GetMetricsHeight() const;
    [[nodiscard]] std::int32_t GetPixelSize() const { return pixelSize_; }
    [[nodiscard]] std::size_t GetCachedGlyphCount() const { return glyphs_.size(); }

private:
    void* face_; // FT_Face
    std::int32_t pixelSize_;
    std::map<char32_t, std::unique_ptr<GlyphRecord>> glyphs_;
};

class FontDataManager final : public ResourceManagerBase<ResourceEntry<FontData>> {
public:
    explicit FontDataManager(ResourceOpener* opener);
    ~FontDataManager() override;
    std::unique_ptr<FontData> CreateResource(Entry& entry, std::int32_t id, std::int32_t param) override;
    const char* GetResourceType() const override { return "TTFd"; }
    // The process-wide FreeType library (FT_Library), null when it could not be started.
    [[nodiscard]] static void* GetLibrary();
};

// Faces by the key font data id | (pixel size << 24): data ids stay below 2^24, pixel sizes below 256.
class SizedFontDataManager final : public ResourceManagerBase<ResourceEntry<SizedFontData>> {
public:
    SizedFontDataManager(ResourceOpener* opener, FontDataManager& files)
        : ResourceManagerBase(opener)
        , files_(files) {}
    std::unique_ptr<SizedFontData> CreateResource(Entry& entry, std::int32_t key, std::int32_t param) override;
    const char* GetResourceType() const override { return "TTFs"; }

    [[nodiscard]] static std::int32_t MakeKey(std::int32_t dataId, std::int32_t pixelSize) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(dataId) & 0xFFFFFFu) |
                                         (static_cast<std::uint32_t>(pixelSize) << 24));
    }
    [[nodiscard]] static std::int32_t DataIdOf(std::int32_t key) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) & 0xFFFFFFu);
    }
    [[nodiscard]] static std::int32_t PixelSizeOf(std::int32_t key) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) >> 24);
    }

protected:
    // A face that goes gives its font file back.
    void OnResourceDeleted(std::int32_t key, Entry& entry) override;

private:
    FontDataManager& files_;
};

// One glyph pixel of coverage g (1..255) in the colour over the destination: each channel becomes
// (dst * (256 - g) + g * colour) / 256 and the alpha byte g. The colour's own alpha is not used.
[[nodiscard]] constexpr std::uint32_t BlendCoverage(std::uint32_t destination, std::uint32_t colour, std::uint32_t g) {
    auto channel = [&](int shift) {
        return ((((destination >> shift) & 0xFFu) * (256 - g) + g * ((colour >> shift) & 0xFFu)) / 256) << shift;
    };
    return (g << 24) | channel(16) | channel(8) | channel(0);
}

// A glyph set over a face; the face is acquired and released by the font that owns the set. The baseline lies
// pixel size below the top of a line.
class TrueTypeFont final : public BasicFont {
public:
    bool Init(SizedFontData* face, std::int32_t pixelSize);
    std::int32_t GetCharWidth(char16_t c) override;
    // Blends the glyph's coverage into the picture (BlendCoverage). Carriage return and tab draw nothing.
    void DrawChar(char16_t c, UIA::Picture& picture, std::int32_t x, std::int32_t y, std::uint32_t colour) override;

private:
    SizedFontData* face_ = nullptr;
    std::int32_t pixelSize_ = 0;
};

} // namespace MV::MGL::DETAIL
