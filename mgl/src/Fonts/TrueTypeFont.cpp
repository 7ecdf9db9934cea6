/*
 * Renders TrueType glyphs with FreeType and blends them into pictures. A sized face is opened over
 * file bytes held by FontDataManager and keeps that file acquired for as long as it lives.
 * TrueTypeFont asks the face for glyph records, which are rendered once and then reused for both
 * widths and drawing. Faces have to be closed before their file bytes are freed and before the
 * last manager shuts the library down.
 */
#include "mgl/src/Fonts/TrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace MV::MGL::DETAIL {

namespace {

// The library is shared by every FontDataManager of the process and ends with the last.
FT_Library gLibrary = nullptr;
// Counts the managers that found or started the library; the one that brings it to 0 closes it.
std::int32_t gLibraryUsers = 0;

// Font files larger than this are refused before anything is allocated.
constexpr std::int64_t kMaxFontFileBytes = std::int64_t{64} << 20;

FT_Face AsFace(void* face) {
    return static_cast<FT_Face>(face);
}

} // namespace

// Takes ownership of the face, which the destructor closes.
SizedFontData::SizedFontData(void* face, std::int32_t pixelSize)
    : face_(face)
    , pixelSize_(pixelSize) {}

SizedFontData::~SizedFontData() {
    if (face_ != nullptr) FT_Done_Face(AsFace(face_));
}

std::int32_t SizedFontData::GetMetricsHeight() const {
    // FreeType gives the height in 1/64 pixel: 1178 / 64 is 18.4 and becomes 18.
    return static_cast<std::int32_t>(std::lround(static_cast<double>(AsFace(face_)->size->metrics.height) / 64.0));
}

// Returned pointers stay valid for the life of this object, because records are held by pointer
// and are not removed from the map.
const GlyphRecord* SizedFontData::GetGlyph(char32_t code) {
    if (auto found = glyphs_.find(code); found != glyphs_.end()) return found->second.get();
    FT_Face face = AsFace(face_);
    // FreeType renders the face's "missing" box for a character it does not map; that is a failure here too, so
    // that such characters show as '?'.
    const bool mapped = FT_Get_Char_Index(face, code) != 0;
    if (mapped && FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        // The slot belongs to the face and is overwritten by the next load, so everything needed
        // is copied into the record.
        const FT_Bitmap& bitmap = slot->bitmap;
        auto glyph = std::make_unique<GlyphRecord>();
        glyph->advance = static_cast<std::int32_t>(slot->advance.x);
        glyph->top = slot->bitmap_top;
        glyph->left = slot->bitmap_left;
        glyph->width = static_cast<std::int32_t>(bitmap.width);
        glyph->rows = static_cast<std::int32_t>(bitmap.rows);
        glyph->pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        const std::size_t bytes = std::size_t(glyph->rows) * std::size_t(glyph->pitch);
        // A blank glyph such as a space has no bitmap. Its record keeps the advance with empty
        // coverage, so it takes up width but draws nothing.
        if (bytes != 0 && bitmap.buffer != nullptr) {
            glyph->coverage.resize(bytes);
            for (std::int32_t row = 0; row < glyph->rows; ++row) {
                // A negative pitch means the bottom row comes first in memory. With 3 rows and a
                // pitch of -8, the top row is read from offset 16; the copy is stored top row
                // first either way.
                const std::uint8_t* source = bitmap.pitch < 0
                                                 ? bitmap.buffer + std::ptrdiff_t(glyph->rows - 1 - row) * glyph->pitch
                                                 : bitmap.buffer + std::ptrdiff_t(row) * glyph->pitch;
                std::copy_n(source, glyph->pitch, glyph->coverage.data() + std::size_t(row) * glyph->pitch);
            }
        }
        return glyphs_.emplace(code, std::move(glyph)).first->second.get();
    }
    // The substitute is stored under '?' only, not under the missing code. When '?' itself fails,
    // the null stored below ends the recursion and is found directly next time.
    if (code != U'?') return GetGlyph(U'?');
    return glyphs_.emplace(code, nullptr).first->second.get();
}

FontDataManager::FontDataManager(ResourceOpener* opener)
    : ResourceManagerBase(opener) {
    if (gLibrary != nullptr || FT_Init_FreeType(&gLibrary) == 0) ++gLibraryUsers;
}

FontDataManager::~FontDataManager() {
    Unload();
    if (gLibraryUsers > 0 && --gLibraryUsers == 0) {
        FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
    }
}

void* FontDataManager::GetLibrary() {
    return gLibrary;
}

std::unique_ptr<FontData> FontDataManager::CreateResource(Entry& entry, std::int32_t id, std::int32_t param) {
    (void)entry;
    (void)param;
    auto data = std::make_unique<FontData>();
    std::unique_ptr<GP::Stream> stream = Open(id, "TTFd");
    // A missing resource gives an empty object rather than null; SizedFontDataManager then refuses
    // to make a face from its empty bytes.
    if (!stream) return data;
    GP::IStorage* storage = stream->GetStorage();
    // The size is found by seeking to the end, then the position is set back for the read. Without
    // a storage it is -1 and is refused below.
    const std::int64_t size = storage != nullptr ? storage->Seek(0, GP::SeekOrigin::End) : -1;
    if (storage != nullptr) storage->Seek(0, GP::SeekOrigin::Begin);
    if (size <= 0 || size > kMaxFontFileBytes) return nullptr;
    data->bytes.resize(static_cast<std::size_t>(size));
    // A short read discards the data, so a truncated file is not passed on to FreeType.
    if (stream->Read(data->bytes.data(), data->bytes.size()) != data->bytes.size()) return nullptr;
    return data;
}

std::unique_ptr<SizedFontData> SizedFontDataManager::CreateResource(Entry& entry, std::int32_t key,
                                                                    std::int32_t param) {
    (void)entry;
    const std::int32_t dataId = DataIdOf(key);
    const std::int32_t pixelSize = PixelSizeOf(key);
    // Stays acquired when a face is returned, because FT_New_Memory_Face uses the bytes in place
    // without copying them. OnResourceDeleted makes the matching release.
    FontData* data = files_.Acquire(dataId, param);
    FT_Library library = static_cast<FT_Library>(FontDataManager::GetLibrary());
    FT_Face face = nullptr;
    // The checks run in order and stop at the first failure; the last two need the face that the
    // third line opens.
    if (data != nullptr && library != nullptr && pixelSize > 0 && !data->bytes.empty() &&
        FT_New_Memory_Face(library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0, &face) == 0 &&
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize), 0) == 0)
        return std::make_unique<SizedFontData>(face, pixelSize);
    // Reached with an open face when the file has no Unicode character map or refuses the size.
    if (face != nullptr) FT_Done_Face(face);
    (void)files_.Release(dataId);
    return nullptr;
}

void SizedFontDataManager::OnResourceDeleted(std::int32_t key, Entry& entry) {
    // Closes the face while its file bytes are still held; releasing the file first could free
    // memory the face reads.
    entry.DropResource();
    (void)files_.Release(DataIdOf(key));
}

bool TrueTypeFont::Init(SizedFontData* face, std::int32_t pixelSize) {
    if (pixelSize <= 0 || face == nullptr) return false;
    face_ = face;
    pixelSize_ = pixelSize;
    // Makes the base class ask for each character's width. fixedWidth_ stays 0 in this class, so a
    // character without any glyph takes no room.
    monospaced_ = false;
    lineHeight_ = face->GetMetricsHeight();
    return true;
}

std::int32_t TrueTypeFont::GetCharWidth(char16_t c) {
    const GlyphRecord* glyph = face_ != nullptr ? face_->GetGlyph(c) : nullptr;
    if (glyph == nullptr) return fixedWidth_;
    // Mode 0 leans down, mode 2 up. An advance of 531 (about 8.3) gives 8, 8 and 9 for modes 0, 1
    // and 2; 557 (about 8.7) gives 8, 9 and 9.
    const double x = glyph->advance / 64.0;
    // Rounding to nearest with halves to even, after the mode's shift.
    switch (rounding_) {
    case 0:
        return static_cast<std::int32_t>(std::nearbyint(x - 0.5));
    case 1:
        return static_cast<std::int32_t>(std::nearbyint(x));
    case 2:
        return static_cast<std::int32_t>(std::nearbyint(x + 0.5));
    default:
        return fixedWidth_;
    }
}

void TrueTypeFont::DrawChar(char16_t c, UIA::Picture& picture, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    // Carriage return and tab are skipped only here; GetCharWidth still counts their width.
    if (c == u'\r' || c == u'\t' || face_ == nullptr || !picture.HasPixels()) return;
    const GlyphRecord* glyph = face_->GetGlyph(c);
    if (glyph == nullptr || glyph->coverage.empty()) return;
    const GP::Point origin = picture.GetOrigin();
    // The picture's bounds in the caller's coordinates, which are relative to the origin. With
    // origin x 10 and a width of 100, valid x runs from -10 to 89.
    GP::Rect area{-origin.x, -origin.y, picture.GetWidth() - origin.x, picture.GetHeight() - origin.y};
    if (picture.IsClipping()) area = area.Intersection(picture.GetClipRect());
    if (area.IsEmpty()) return;
    // The glyph's top is measured upwards from the baseline. With y = 20, size 16 and top 12, the
    // first row lands at 24.
    const std::int32_t top = y + pixelSize_ - glyph->top;
    const std::int32_t left = x + glyph->left;
    for (std::int32_t row = 0; row < glyph->rows; ++row) {
        const std::int32_t ty = top + row;
        if (ty < area.top || ty >= area.bottom) continue;
        // Rows are addressed from the picture's real top, so the origin is added back; shifting
        // the pointer by origin.x lets tx index it directly.
        std::uint32_t* line = picture.GetRow(ty + origin.y) + origin.x;
        const std::uint8_t* coverage = glyph->coverage.data() + std::size_t(row) * std::size_t(glyph->pitch);
        for (std::int32_t col = 0; col < glyph->width; ++col) {
            const std::uint32_t g = coverage[col];
            const std::int32_t tx = left + col;
            // Zero coverage is skipped so that the background keeps its colour and alpha. The area
            // test keeps glyphs that overhang the edge from writing outside the row.
            if (g == 0 || tx < area.left || tx >= area.right) continue;
            // For example, coverage 128 of a channel value 255 over 0 gives 32640 / 256 = 127, and
            // the pixel's alpha becomes 128.
            line[tx] = BlendCoverage(line[tx], colour, g);
        }
    }
}

} // namespace MV::MGL::DETAIL
