#pragma once
// Where forms and controls find their resources: form streams by number and type, the id a stored control takes on
// this system, and pictures by number, loaded once and shared while anyone holds them.

#include "uia/picture/Picture.h"

#include "gp/storage/ResourceStorage.h"
#include "gp/storage/Stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace MV::MGL {

class ResourceManager {
public:
    // Over a module's resource table; null means the running module's (AppModule).
    explicit ResourceManager(const GP::ResourceTable* resources = nullptr)
        : resources_(resources) {}
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    virtual ~ResourceManager() = default;

    // A reader over the resource, or null when it does not exist.
    [[nodiscard]] virtual std::unique_ptr<GP::Stream> OpenResource(std::int32_t id, std::string_view type);
    // The id a control stored with `id` in form `frmId` takes; 0 leaves the control out of the form.
    [[nodiscard]] virtual std::int32_t MapControlId(std::int32_t frmId, std::int32_t id) {
        (void)frmId;
        return id;
    }

    // The PICTURE resource, loaded on the first acquire; null for id 0 or when it cannot be read. Each successful
    // acquire is matched by one release; the picture goes with the last.
    [[nodiscard]] UIA::Picture* AcquirePicture(std::uint32_t id);
    void ReleasePicture(std::uint32_t id);
    [[nodiscard]] std::size_t GetCachedPictureCount() const { return pictures_.size(); }

private:
    struct CachedPicture {
        std::unique_ptr<UIA::Picture> picture;
        std::int32_t holders = 0;
    };
    const GP::ResourceTable* resources_;
    std::map<std::uint32_t, CachedPicture> pictures_;
};

} // namespace MV::MGL
