#pragma once
// The font cache of a resource manager: fonts built from their "FNT" records when first asked for and shared
// while held, with the caches of TrueType files and sized faces behind them.

#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Fonts/TrueTypeFont.h"
#include "mgl/src/Framework/ResourceCache.h"

namespace MV::MGL {

class FontManager : public DETAIL::ResourceManagerBase<DETAIL::ResourceEntry<Font>> {
public:
    FontManager(DETAIL::ResourceOpener* opener, PictureManager* pictures);
    ~FontManager() override;

    bool Load(std::int32_t mapId) override;
    void Unload() override;
    std::unique_ptr<Font> CreateResource(Entry& entry, std::int32_t id, std::int32_t param) override;
    const char* GetResourceType() const override { return "FM"; }

    DETAIL::SizedFontData* AcquireSizedFontData(std::int32_t dataId, std::int32_t pixelSize);
    void ReleaseSizedFontData(std::int32_t dataId, std::int32_t pixelSize);

    [[nodiscard]] PictureManager* GetPictureManager() const { return pictures_; }
    [[nodiscard]] DETAIL::FontDataManager& GetFontDataManager() { return *files_; }
    [[nodiscard]] DETAIL::SizedFontDataManager& GetSizedFontDataManager() { return *faces_; }

private:
    PictureManager* pictures_;
    std::unique_ptr<DETAIL::FontDataManager> files_;
    std::unique_ptr<DETAIL::SizedFontDataManager> faces_;
};

using FontRef = DETAIL::ResourceRef<FontManager>;

} // namespace MV::MGL
