/*
 * Starts, serves and shuts down the picture and font caches, and opens resource streams for them.
 * Init builds the pictures first because the font cache is made over them, and Release takes both
 * down in the opposite order. While loaded_ is set both caches exist; started_ only remembers that
 * Init has run once.
 */
#include "mgl/src/Framework/ResourceManager.h"

#include "mgl/src/Fonts/FontManager.h"
#include "mgl/src/Framework/PictureManager.h"

#include "uia/app/AppModule.h"

namespace MV::MGL {

ResourceManager::ResourceManager(const GP::ResourceTable* resources)
    : resources_(resources) {}

ResourceManager::~ResourceManager() {
    Release();
}

std::unique_ptr<GP::Stream> ResourceManager::OpenResource(std::int32_t id, std::string_view type) {
    if (resources_ == nullptr) {
        UIA::AppModule* module = UIA::AppModule::GetInstance();
        if (module == nullptr) return nullptr;
        return module->OpenResource(id, type);
    }
    auto stream = std::make_unique<GP::ResourceStream>();
    if (!stream->OpenById(*resources_, id, type)) return nullptr;
    return stream;
}

bool ResourceManager::Init(std::int32_t pictureMap, std::int32_t fontMap) {
    // Set even when Init fails, and Release leaves it alone, so the getters do not start the
    // caches again after a failure or a shutdown.
    started_ = true;
    if (loaded_) return true;
    pictures_ = CreatePictureManager();
    if (pictures_ && pictures_->Load(pictureMap)) {
        fonts_ = CreateFontManager(*pictures_);
        if (fonts_ && fonts_->Load(fontMap)) loaded_ = true;
    }
    if (!loaded_) {
        // Release does nothing unless loaded_ is set, so it is raised briefly to clear a
        // half-built pair; Release lowers it again and Init returns false.
        loaded_ = true;
        Release();
    }
    return loaded_;
}

bool ResourceManager::AddMaps(std::int32_t pictureMap, std::int32_t fontMap) {
    if (!loaded_ || (pictureMap == 0 && fontMap == 0)) return false;
    bool ok = true;
    if (pictureMap != 0) ok = pictures_->AddMap(pictureMap) && ok;
    // The call stands left of && so that a failed picture map does not keep the font map from
    // being read.
    if (fontMap != 0) ok = fonts_->AddMap(fontMap) && ok;
    return ok;
}

void ResourceManager::Release() {
    if (!loaded_) return;
    if (fonts_) fonts_->Unload();
    fonts_.reset();
    if (pictures_) pictures_->Unload();
    pictures_.reset();
    loaded_ = false;
}

std::unique_ptr<PictureManager> ResourceManager::CreatePictureManager() {
    return std::make_unique<PictureManager>(this);
}

std::unique_ptr<FontManager> ResourceManager::CreateFontManager(PictureManager& pictures) {
    return std::make_unique<FontManager>(this, &pictures);
}

void ResourceManager::StartOnFirstUse() {
    if (!started_) (void)Init(0, 0);
}

PictureManager* ResourceManager::GetPictureManager() {
    StartOnFirstUse();
    return pictures_.get();
}

FontManager* ResourceManager::GetFontManager() {
    StartOnFirstUse();
    return fonts_.get();
}

UIA::Picture* ResourceManager::AcquirePicture(std::uint32_t id) {
    PictureManager* pictures = GetPictureManager();
    if (pictures == nullptr || id == 0) return nullptr;
    return pictures->Acquire(static_cast<std::int32_t>(id), 0);
}

void ResourceManager::ReleasePicture(std::uint32_t id) {
    // Uses the member and not the getter, so that a late release does not start the caches.
    if (pictures_ && id != 0) (void)pictures_->Release(static_cast<std::int32_t>(id));
}

} // namespace MV::MGL
