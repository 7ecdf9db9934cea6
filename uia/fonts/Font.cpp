/*
 * Opens TrueType and OpenType files through FreeType and uses them to measure, fit, align and draw
 * text as antialiased pixels. A Font takes one counted face from a FontCache, which keeps each
 * file's bytes under a string key and opens one face per pixel height on demand. Text calls go
 * through that face's glyph store, which renders a character on first use and keeps its coverage
 * bitmap. Faces belong to the cache, so a Font must release its face before the cache is shut
 * down. Without a face, measuring and drawing return 0.
 */
#include "uia/fonts/Font.h"

#include "uia/app/AppModule.h"
#include "uia/fonts/ResourceMap.h"
#include "uia/picture/Picture.h"

#include "gp/text/Case.h"
#include "gp/text/Convert.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace MV::UIA {

namespace {

constexpr std::int32_t kDefaultGuiHeight = 13;
// Inclusive limit of 64 * 1048576 = 67108864 bytes; a larger font is refused.
constexpr std::int64_t kMaxFontFileBytes = 64 << 20;
const char* const kFontFolders[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

FT_Face AsFace(void* f) {
    return static_cast<FT_Face>(f);
}

// Rounds to nearest with halves away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. The divisor
// must not be 0.
std::int32_t RoundDiv(std::int64_t num, std::int64_t den) {
    return static_cast<std::int32_t>(std::llround(static_cast<double>(num) / static_cast<double>(den)));
}

// "DejaVu Sans" with Bold gives the stem "dejavusans-bold".
std::string StemFor(std::u16string_view family, std::int32_t style) {
    std::string stem;
    // Spaces and non-ASCII characters are dropped, so the stem can only match file names spelled
    // in plain ASCII.
    for (char16_t c : family)
        if (c != u' ' && c < 0x80) stem.push_back(static_cast<char>(std::tolower(static_cast<int>(c))));
    const bool bold = (style & FontStyle::Bold) != 0, italic = (style & FontStyle::Italic) != 0;
    if (bold && italic)
        stem += "-boldoblique";
    else if (bold)
        stem += "-bold";
    else if (italic)
        stem += "-oblique";
    return stem;
}

} // namespace

// ---- FontFace

const Glyph& FontFace::GetGlyph(char32_t c) {
    // Failed lookups are stored too, so a character the font lacks costs only one FreeType lookup.
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = AsFace(face_);
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 means the font has no such character. The glyph then stays without the present mark
    // and takes no width, instead of showing the font's missing-glyph box.
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.present = true;
        g.advance = static_cast<std::int32_t>(face->glyph->advance.x);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.width = static_cast<std::int32_t>(bm.width);
        g.height = static_cast<std::int32_t>(bm.rows);
        // The pixels are copied out because FreeType reuses the face's glyph slot for the next
        // character loaded.
        g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
        // Rows are copied one at a time since FreeType's pitch, the byte distance between rows,
        // can differ from the width; the stored copy is packed.
        for (std::int32_t y = 0; y < g.height; ++y)
            std::copy_n(bm.buffer + std::ptrdiff_t(y) * bm.pitch, g.width,
                        g.coverage.data() + std::size_t(y) * g.width);
    }
    return glyphs_.emplace(c, std::move(g)).first->second;
}

// ---- FontCache

FontCache::FontCache() = default;

FontCache::~FontCache() {
    ShutDown();
}

FontCache& FontCache::GetDefault() {
    static FontCache cache;
    return cache;
}

// Can be called repeatedly, and again after ShutDown, when it sets up a new library.
bool FontCache::Start() {
    if (library_ != nullptr) return true;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    library_ = lib;
    return true;
}

// The order matters: faces are closed while the file bytes they read from still exist, and the
// library goes last. Every FontFace pointer handed out earlier is invalid afterwards, whatever its
// reference count.
void FontCache::ShutDown() {
    for (auto& [key, file] : files_)
        for (auto& [height, face] : file->faces_)
            if (face && face->face_) FT_Done_Face(AsFace(face->face_));
    files_.clear();
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
    library_ = nullptr;
}

// Returns a face with one reference added for the caller, to be given back through Release. A
// height that is not positive yields null.
FontFace* FontCache::OpenFace(FontFile& file, std::int32_t pixelHeight) {
    if (pixelHeight <= 0) return nullptr;
    // The slot can exist but be empty, because Release resets the face and leaves its map entry
    // behind.
    if (auto it = file.faces_.find(pixelHeight); it != file.faces_.end() && it->second) {
        ++it->second->references_;
        return it->second.get();
    }
    FT_Face face = nullptr;
    // FreeType does not copy this memory, so data_ must stay unchanged in place for as long as a
    // face of the file is open.
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), file.data_.data(),
                           static_cast<FT_Long>(file.data_.size()), 0, &face) != 0)
        return nullptr;
    // GetGlyph looks characters up by Unicode value, hence the charmap. A font with 0 units per em
    // is rejected because the metrics below divide by that number.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0 || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto f = std::make_unique<FontFace>();
    f->face_ = face;
    f->file_ = &file;
    f->pixelHeight_ = pixelHeight;
    // Font units are scaled to pixels: with yMax 1901, yMin -483, 2048 units per em and height 13,
    // the line height is 2384 * 13 / 2048 = 15.1, so 15, and the ascent 12.
    f->lineHeight_ = RoundDiv(std::int64_t(face->bbox.yMax - face->bbox.yMin) * pixelHeight, face->units_per_EM);
    f->ascent_ = RoundDiv(std::int64_t(face->bbox.yMax) * pixelHeight, face->units_per_EM);
    f->references_ = 1;
    FontFace* result = f.get();
    file.faces_[pixelHeight] = std::move(f);
    return result;
}

// The bytes count only the first time a key is seen. For a known key they are ignored, which lets
// callers pass an empty vector; an unknown key with no bytes fails.
FontFace* FontCache::GetFaceFromBytes(const std::string& key, std::vector<std::uint8_t> bytes,
                                      std::int32_t pixelHeight) {
    if (!Start()) return nullptr;
    auto it = files_.find(key);
    if (it == files_.end()) {
        if (bytes.empty()) return nullptr;
        auto file = std::make_unique<FontFile>();
        file->data_ = std::move(bytes);
        it = files_.emplace(key, std::move(file)).first;
    }
    return OpenFace(*it->second, pixelHeight);
}

FontFace* FontCache::GetFace(std::int32_t resourceId, std::int32_t pixelHeight) {
    // The prefixes "resource:", "file:" and "stream:" keep the three kinds of source from
    // colliding in the one map.
    const std::string key = "resource:" + std::to_string(resourceId);
    if (files_.count(key) == 0) {
        AppModule* module = AppModule::GetInstance();
        if (module == nullptr) return nullptr;
        auto stream = module->OpenResource(resourceId, "TTFd");
        if (!stream) return nullptr;
        GP::IStorage* s = stream->GetStorage();
        // The size is taken by seeking to the end, so the position must return to the start before
        // the read.
        const std::int64_t size = s->Seek(0, GP::SeekOrigin::End);
        s->Seek(0, GP::SeekOrigin::Begin);
        if (size <= 0 || size > kMaxFontFileBytes) return nullptr;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        if (stream->Read(bytes.data(), bytes.size()) != bytes.size()) return nullptr;
        return GetFaceFromBytes(key, std::move(bytes), pixelHeight);
    }
    return GetFaceFromBytes(key, {}, pixelHeight);
}

FontFace* FontCache::GetFaceFromFile(const std::string& path, std::int32_t pixelHeight) {
    const std::string key = "file:" + path;
    if (files_.count(key) != 0) return GetFaceFromBytes(key, {}, pixelHeight);
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::int64_t size = in.tellg();
    in.seekg(0);
    if (size <= 0 || size > kMaxFontFileBytes) return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    return GetFaceFromBytes(key, std::move(bytes), pixelHeight);
}

// Dropping the last reference closes and destroys the face, so the pointer is dead after that. The
// file's bytes stay in files_, and a later request for the same key reopens a face without reading
// the source again.
void FontCache::Release(FontFace* face) {
    if (face == nullptr) return;
    if (face->references_ > 0) --face->references_;
    if (face->references_ > 0) return;
    FontFile* file = face->file_;
    FT_Done_Face(AsFace(face->face_));
    face->face_ = nullptr;
    auto it = file->faces_.find(face->pixelHeight_);
    if (it != file->faces_.end()) it->second.reset();
}

// ---- Font

bool Font::Create(const FontDescription& d) {
    // A font that already holds a face must be released first; replacing it here would lose a
    // counted reference.
    if (face_ != nullptr) return false;
    cache_ = d.cache ? d.cache : &FontCache::GetDefault();
    if (d.resourceId != 0) {
        face_ = cache_->GetFace(d.resourceId, d.pixelHeight);
    } else {
        std::u16string family = d.faceName;
        std::int32_t height = d.pixelHeight;
        if ((d.style & FontStyle::ByFaceName) == 0) {
            // Only the default GUI face is known without a family search.
            if (family != u"ANSI Var") return false;
            family = u"DejaVu Sans";
            if (height <= 0) height = kDefaultGuiHeight;
        }
        // A negative height counts by its magnitude, so -16 asks for 16 pixels. A height of 0
        // stays 0 and is refused by OpenFace.
        if (height < 0) height = -height;
        const std::string path = FindSystemFontFile(family, d.style);
        if (!path.empty()) face_ = cache_->GetFaceFromFile(path, height);
    }
    return face_ != nullptr;
}

bool Font::LoadFromStream(GP::Stream& stream, const FontSpec& spec) {
    if (face_ != nullptr) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) {
        if (bytes.size() + n > std::size_t(kMaxFontFileBytes)) return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (bytes.empty()) return false;
    cache_ = spec.cache ? spec.cache : &FontCache::GetDefault();
    static int counter = 0;
    // The counter gives each load a key of its own, so two loads of the same data never share a
    // file entry.
    face_ = cache_->GetFaceFromBytes("stream:" + std::to_string(++counter), std::move(bytes), spec.pixelHeight);
    return face_ != nullptr;
}

void Font::Release() {
    if (face_ && cache_) cache_->Release(face_);
    face_ = nullptr;
}

// FreeType advances are in 1/64 pixel. An advance of 400 (6.25 pixels) gives 6 rounded down, 7
// rounded up and 6 by default, which is to nearest.
std::int32_t Font::Advance(const Glyph& g) const {
    if (!g.present) return 0;
    switch (rounding_) {
    case Rounding::Down:
        return g.advance >> 6;
    case Rounding::Up:
        return (g.advance + 63) >> 6;
    default:
        return (g.advance + 32) >> 6;
    }
}

std::int32_t Font::MeasureText(std::u16string_view text, std::int32_t count) {
    if (!face_) return 0;
    std::int32_t width = 0;
    // A negative count means the whole text, and a count beyond the end is cut to the text's
    // length.
    const std::size_t n = count < 0 ? text.size() : std::min<std::size_t>(text.size(), std::size_t(count));
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == 0 || c == u'\n') break;
        width += Advance(face_->GetGlyph(c));
    }
    return width;
}

// Returns how many characters fit in the width. Without stopBefore, the character that crosses the
// edge is counted too when more than half of it fits: with advances of 6 and a width of 10, the
// second has 4 pixels left, 8 > 6, so the result is 2; with stopBefore it is 1.
std::int32_t Font::FitText(std::u16string_view text, std::int32_t width, bool stopBefore) {
    if (!face_ || width <= 0) return 0;
    std::int32_t used = 0, count = 0;
    for (char16_t c : text) {
        if (c == 0 || c == u'\n') break;
        const std::int32_t a = Advance(face_->GetGlyph(c));
        if (used + a > width) {
            if (stopBefore) return count;
            return (width - used) * 2 > a ? count + 1 : count;
        }
        used += a;
        ++count;
    }
    return count;
}

// Left wins over right, and neither bit means centred. Text as wide as the space or wider starts
// at 0, so its beginning stays visible. Centring puts an odd pixel on the left: width 100 and text
// 31 give 35.
std::int32_t Font::GetAlignOffset(std::u16string_view text, std::uint32_t alignment, std::int32_t width) {
    if (alignment & kAlignLeft) return 0;
    const std::int32_t tw = MeasureText(text);
    if (tw >= width) return 0;
    if (alignment & kAlignRight) return width - tw;
    return (width - tw + 1) / 2;
}

std::int32_t Font::DrawText(Picture& picture, std::int32_t x, std::int32_t y, std::u16string_view text,
                            std::uint32_t colour) {
    if (!face_) return 0;
    // The top byte of the colour is its opacity, so a colour given without it draws nothing,
    // though the pen still advances.
    const std::uint32_t alpha = colour >> 24;
    const std::uint32_t rgb = colour & 0x00FFFFFFu;
    const std::int32_t baseline = y + face_->GetAscent();
    std::int32_t pen = x;
    for (char16_t c : text) {
        if (c == 0 || c == u'\n') break;
        const Glyph& g = face_->GetGlyph(c);
        for (std::int32_t row = 0; row < g.height; ++row) {
            const std::uint8_t* cov = g.coverage.data() + std::size_t(row) * std::size_t(g.width);
            for (std::int32_t col = 0; col < g.width; ++col) {
                // Scales opacity by glyph coverage with rounding: 128 and 128 give (16384 + 127) /
                // 255 = 64.
                const std::uint32_t a = (alpha * cov[col] + 127) / 255;
                if (a != 0) picture.BlendPixel(pen + g.left + col, baseline - g.top + row, (a << 24) | rgb);
            }
        }
        pen += Advance(g);
    }
    // The distance the pen moved, which equals MeasureText for the same text.
    return pen - x;
}

// ---- defaults

namespace {
Font& DefaultFontObject() {
    // The cache is made first so that it is destroyed after the font that refers to it.
    (void)FontCache::GetDefault();
    static Font font;
    return font;
}
} // namespace

bool CreateDefaultGuiFont() {
    Font& f = DefaultFontObject();
    if (f.IsValid()) return true;
    FontDescription d;
    d.faceName = u"ANSI Var";
    // A system without fonts still starts: text is then measured as empty and not drawn.
    (void)f.Create(d);
    return true;
}

void ReleaseDefaultGuiFont() {
    DefaultFontObject().Release();
}

Font& GetDefaultGuiFont() {
    Font& f = DefaultFontObject();
    // Creation is tried again on each call while no face is held, so the font returned may still
    // be without one.
    if (!f.IsValid()) (void)CreateDefaultGuiFont();
    return f;
}

void ShutDownDefaultFontCache() {
    // The default font must let go first, since shutting the cache down destroys the face it
    // points to.
    ReleaseDefaultGuiFont();
    FontCache::GetDefault().ShutDown();
}

std::string FindSystemFontFile(std::u16string_view family, std::int32_t style) {
    // The whole stem must match, ignoring case, so a missing bold file does not fall back to the
    // regular one. Bold "DejaVu Sans" finds DejaVuSans-Bold.ttf.
    const std::string stem = StemFor(family, style);
    namespace fs = std::filesystem;
    for (const char* folder : kFontFolders) {
        std::error_code ec;
        // The error code overloads keep a missing or unreadable folder from throwing; its search
        // just ends and the next folder is tried.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const fs::path& p = it->path();
            std::string ext = p.extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (ext != ".ttf" && ext != ".otf") continue;
            std::string s = p.stem().string();
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (s == stem) return p.string();
        }
    }
    return {};
}

} // namespace MV::UIA

namespace MV::UIA {

// One map for the whole process, built on the first call.
ResourceMap& ResourceMap::Get() {
    static ResourceMap map;
    return map;
}

} // namespace MV::UIA
