#pragma once
// The picture cache of a resource manager: PICTURE resources (PNG) loaded on first use and shared while held, each
// with the drawing properties (alpha, frame layout and count, fixed borders) that its "PM" map entry gives it.

#include "mgl/src/Framework/ResourceCache.h"

#include "uia/picture/Picture.h"
#include "uia/picture/PictureProperties.h"

namespace MV::MGL {

namespace DETAIL {

// A cached picture with its map properties. Changing a property reaches the picture in use too.
class PictureEntry : public ResourceEntry<UIA::Picture>, public UIA::PictureProperties {
public:
    void SetResource(std::unique_ptr<UIA::Picture> picture) override;
    bool ReadProperties(GP::Stream& stream) override;
    bool WriteProperties(GP::Stream& stream) override;

    void SetAlpha(std::int32_t value) override;
    void SetFrameLayout(std::int32_t layout) override;
    void SetFrameCount(std::int32_t count) override;
    void SetFixedVertical(bool fixed) override;
    void SetFixedHorizontal(bool fixed) override;
    void SetFixedTop(std::int32_t pixels) override;
    void SetFixedBottom(std::int32_t pixels) override;
    void SetFixedLeft(std::int32_t pixels) override;
    void SetFixedRight(std::int32_t pixels) override;

    // True until a map described the entry: the picture's alpha flag then comes from its pixels.
    [[nodiscard]] bool ArePropertiesUnknown() const { return propertiesUnknown_; }
    void MarkPropertiesKnown() { propertiesUnknown_ = false; }

private:
    void ApplyTo(UIA::Picture& picture) const;
    bool propertiesUnknown_ = true;
};

} // namespace DETAIL

class PictureManager : public DETAIL::ResourceManagerBase<DETAIL::PictureEntry> {
public:
    explicit PictureManager(DETAIL::ResourceOpener* opener)
        : ResourceManagerBase(opener) {}
    std::unique_ptr<UIA::Picture> CreateResource(DETAIL::PictureEntry& entry, std::int32_t id,
                                                 std::int32_t param) override;
    const char* GetResourceType() const override { return "PM"; }
};

using PictureRef = DETAIL::ResourceRef<PictureManager>;

} // namespace MV::MGL
