#include "mgl/src/Framework/ResourceManager.h"

#include "uia/app/AppModule.h"

namespace MV::MGL {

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

UIA::Picture* ResourceManager::AcquirePicture(std::uint32_t id) {
    if (id == 0) return nullptr;
    auto found = pictures_.find(id);
    if (found != pictures_.end()) {
        ++found->second.holders;
        return found->second.picture.get();
    }
    std::unique_ptr<GP::Stream> stream = OpenResource(static_cast<std::int32_t>(id), "PICTURE");
    if (!stream) return nullptr;
    auto picture = std::make_unique<UIA::Picture>();
    if (!picture->Load(*stream, 0, true)) return nullptr;
    UIA::Picture* result = picture.get();
    pictures_.emplace(id, CachedPicture{std::move(picture), 1});
    return result;
}

void ResourceManager::ReleasePicture(std::uint32_t id) {
    auto found = pictures_.find(id);
    if (found == pictures_.end()) return;
    if (--found->second.holders <= 0) pictures_.erase(found);
}

} // namespace MV::MGL
