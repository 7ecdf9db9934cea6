/*
 * Creates fonts from their records and hands out sized faces to them through two further caches. A
 * font holds faces, and a face holds its font file, so teardown runs in that order: fonts, faces,
 * files.
 */
#include "mgl/src/Fonts/FontManager.h"

namespace MV::MGL {

FontManager::FontManager(DETAIL::ResourceOpener* opener, PictureManager* pictures)
    : ResourceManagerBase(opener)
    , pictures_(pictures)
    , files_(std::make_unique<DETAIL::FontDataManager>(opener))
    , faces_(std::make_unique<DETAIL::SizedFontDataManager>(opener, *files_)) {}

FontManager::~FontManager() {
    // Fonts give their faces back before the face and file caches go.
    Unload();
    // The face cache keeps a reference to the file cache and must go first.
    faces_.reset();
    files_.reset();
}

bool FontManager::Load(std::int32_t mapId) {
    const bool loaded = ResourceManagerBase::Load(mapId);
    (void)files_->Load(0);
    (void)faces_->Load(0);
    // Reports only the result of the font map; the results of the two inner caches are ignored.
    return loaded;
}

void FontManager::Unload() {
    // Fonts first, so that each gives its faces back to caches that still hold them.
    ResourceManagerBase::Unload();
    faces_->Unload();
    files_->Unload();
}

std::unique_ptr<Font> FontManager::CreateResource(Entry& entry, std::int32_t id, std::int32_t param) {
    (void)entry;
    (void)param;
    if (pictures_ == nullptr) return nullptr;
    std::unique_ptr<GP::Stream> stream = Open(id, "FNT");
    if (!stream) return nullptr;
    auto font = std::make_unique<Font>();
    if (!font->Read(*stream)) return nullptr;
    (void)font->Init(pictures_, this);
    return font;
}

DETAIL::SizedFontData* FontManager::AcquireSizedFontData(std::int32_t dataId, std::int32_t pixelSize) {
    // Id and size are packed into 24 and 8 bits. Unchecked, id 0x1000001 would be masked to 1 and
    // reach another font's face.
    if (dataId <= 0 || dataId > 0xFFFFFF || pixelSize <= 0 || pixelSize > 255) return nullptr;
    return faces_->Acquire(DETAIL::SizedFontDataManager::MakeKey(dataId, pixelSize), 0);
}

void FontManager::ReleaseSizedFontData(std::int32_t dataId, std::int32_t pixelSize) {
    if (dataId <= 0 || dataId > 0xFFFFFF || pixelSize <= 0 || pixelSize > 255) return;
    (void)faces_->Release(DETAIL::SizedFontDataManager::MakeKey(dataId, pixelSize));
}

} // namespace MV::MGL
