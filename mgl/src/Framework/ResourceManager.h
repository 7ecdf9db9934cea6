#pragma once
// Where forms and controls find their resources: form streams by number and type, the id a stored control takes on
// this system, and the picture and font caches ("PM" and "FM" maps) that share pictures and fonts while anyone
// holds them. A manager that was never started starts itself without maps on first use.

#include "mgl/src/Framework/ResourceCache.h"

#include "uia/picture/Picture.h"

#include "gp/storage/ResourceStorage.h"
#include "gp/storage/Stream.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace MV::MGL {

class PictureManager;
class FontManager;
class Font;

class ResourceManager : public DETAIL::ResourceOpener {
public:
    // Over a module's resource table; null means the running module's (AppModule).
    explicit ResourceManager(const GP::ResourceTable* resources = nullptr);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    ~ResourceManager() override;

    // A reader over the resource, or null when it does not exist.
    [[nodiscard]] std::unique_ptr<GP::Stream> OpenResource(std::int32_t id, std::string_view type) override;
    [[nodiscard]] std::unique_ptr<GP::Stream> OpenStream(std::int32_t id, std::string_view type) {
        return OpenResource(id, type);
    }
    // Makes both caches and reads their maps (0: none). A missing map fails and leaves no caches. A second call
    // while started does nothing and succeeds.
    virtual bool Init(std::int32_t pictureMap, std::int32_t fontMap);
    // Merges one more picture and font map (0 skips one); true when every map asked for was read whole.
    virtual bool AddMaps(std::int32_t pictureMap, std::int32_t fontMap);
    // Fonts go first: they give their pictures back.
    virtual void Release();
    [[nodiscard]] virtual std::unique_ptr<PictureManager> CreatePictureManager();
    [[nodiscard]] virtual std::unique_ptr<FontManager> CreateFontManager(PictureManager& pictures);
    // The id a control stored with `id` in form `frmId` takes; 0 leaves the control out of the form.
    [[nodiscard]] virtual std::int32_t MapControlId(std::int32_t frmId, std::int32_t id) {
        (void)frmId;
        return id;
    }

    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    // The caches; null after a failed Init.
    [[nodiscard]] PictureManager* GetPictureManager();
    [[nodiscard]] FontManager* GetFontManager();

    // Through the picture cache: each acquire (also one that gives null) is matched by one release.
    [[nodiscard]] UIA::Picture* AcquirePicture(std::uint32_t id);
    void ReleasePicture(std::uint32_t id);

private:
    void StartOnFirstUse();

    const GP::ResourceTable* resources_;
    bool loaded_ = false;
    bool started_ = false;
    std::unique_ptr<PictureManager> pictures_;
    std::unique_ptr<FontManager> fonts_;
};

} // namespace MV::MGL
