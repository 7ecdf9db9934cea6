#include "mgl/src/Framework/PictureManager.h"

namespace MV::MGL {

namespace DETAIL {

void PictureEntry::ApplyTo(UIA::Picture& picture) const {
    picture.SetAlpha(alpha_);
    picture.SetFrameLayout(frameLayout_);
    picture.SetFrameCount(frameCount_);
    picture.SetFixedVertical((fixedFlags_ & UIA::FixedBorder::TopBottom) != 0);
    picture.SetFixedHorizontal((fixedFlags_ & UIA::FixedBorder::LeftRight) != 0);
    picture.SetFixedTop(fixedTop_);
    picture.SetFixedBottom(fixedBottom_);
    picture.SetFixedLeft(fixedLeft_);
    picture.SetFixedRight(fixedRight_);
}

void PictureEntry::SetResource(std::unique_ptr<UIA::Picture> picture) {
    if (picture) ApplyTo(*picture);
    ResourceEntry::SetResource(std::move(picture));
}

bool PictureEntry::ReadProperties(GP::Stream& stream) {
    propertiesUnknown_ = false;
    (void)PictureProperties::Read(stream);
    if (UIA::Picture* picture = GetResource()) ApplyTo(*picture);
    return stream.IsGood();
}

bool PictureEntry::WriteProperties(GP::Stream& stream) {
    (void)PictureProperties::Write(stream);
    return stream.IsGood();
}

#define MGL_ENTRY_SETTER(Name, Type)                                                                                   \
    void PictureEntry::Name(Type value) {                                                                              \
        PictureProperties::Name(value);                                                                                \
        if (UIA::Picture* picture = GetResource()) picture->Name(value);                                               \
    }
MGL_ENTRY_SETTER(SetAlpha, std::int32_t)
MGL_ENTRY_SETTER(SetFrameLayout, std::int32_t)
MGL_ENTRY_SETTER(SetFrameCount, std::int32_t)
MGL_ENTRY_SETTER(SetFixedVertical, bool)
MGL_ENTRY_SETTER(SetFixedHorizontal, bool)
MGL_ENTRY_SETTER(SetFixedTop, std::int32_t)
MGL_ENTRY_SETTER(SetFixedBottom, std::int32_t)
MGL_ENTRY_SETTER(SetFixedLeft, std::int32_t)
MGL_ENTRY_SETTER(SetFixedRight, std::int32_t)
#undef MGL_ENTRY_SETTER

} // namespace DETAIL

std::unique_ptr<UIA::Picture> PictureManager::CreateResource(DETAIL::PictureEntry& entry, std::int32_t id,
                                                             std::int32_t param) {
    (void)param;
    std::unique_ptr<GP::Stream> stream = Open(id, "PICTURE");
    if (!stream) return nullptr;
    auto picture = std::make_unique<UIA::Picture>();
    const bool detectAlpha = entry.ArePropertiesUnknown();
    if (!picture->Load(*stream, 0, detectAlpha)) return nullptr;
    if (detectAlpha) {
        entry.SetAlpha(picture->GetAlpha());
        entry.MarkPropertiesKnown();
    }
    return picture;
}

} // namespace MV::MGL
