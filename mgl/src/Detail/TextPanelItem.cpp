/*
 * Joins a panel picture and a text item into one record and one drawing step, with insets keeping
 * the text off the panel's edges. Reading and writing follow the same order: version, panel, text,
 * insets. Resources have to be acquired before text can appear.
 */
#include "mgl/src/Detail/TextPanelItem.h"

#include "mgl/src/Framework/ResourceManager.h"

#include "gp/system/FatalError.h"

namespace MV::MGL::DETAIL {

namespace {
constexpr std::int32_t kHeightWithoutFont = 8;
}

bool TextPanelItem::ReadFromStream(GP::Stream& stream) {
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kRecordVersion) GP_FATAL_ERROR("Invalid TextPanel Item resource version!");
    if (version >= 1) {
        if (!PanelItem::ReadFromStream(stream)) return false;
        if (!TextItem::ReadFromStream(stream)) return false;
    }
    // A version 1 record leaves the insets at their present values, so reading into a used item
    // keeps its old ones.
    if (version >= 2) {
        insetLeft_ = stream.ReadInt32();
        insetRight_ = stream.ReadInt32();
        insetTop_ = stream.ReadInt32();
        insetBottom_ = stream.ReadInt32();
    }
    return stream.IsGood();
}

bool TextPanelItem::WriteToStream(GP::Stream& stream) {
    stream.WriteInt32(kRecordVersion);
    if (!PanelItem::WriteToStream(stream) || !TextItem::WriteToStream(stream)) return false;
    stream.WriteInt32(insetLeft_);
    stream.WriteInt32(insetRight_);
    stream.WriteInt32(insetTop_);
    stream.WriteInt32(insetBottom_);
    return stream.IsGood();
}

bool TextPanelItem::AcquireResources(ResourceManager& resources) {
    AcquirePicture(resources);
    const bool font = AcquireFont(resources.GetFontManager());
    // Both resources are tried even if one fails. A picture id of 0 means none is wanted; any
    // other id must have produced a picture.
    return font && (GetPictureId() == 0 || GetPicture() != nullptr);
}

void TextPanelItem::ReleaseResources() {
    ReleasePicture();
    ReleaseFont();
}

GP::Rect TextPanelItem::GetTextRect(const GP::Rect& rect) const {
    return {rect.left + insetLeft_, rect.top + insetTop_, rect.right - insetRight_, rect.bottom - insetBottom_};
}

void TextPanelItem::DrawText(UIA::Picture& picture, const GP::Rect& rect, const std::u16string* text, bool highlighted,
                             std::int32_t xOffset) const {
    GP::Rect inner = GetTextRect(rect);
    inner.left += xOffset;
    // Only a negative size stops here; a width or height of exactly 0 is passed on.
    if (inner.Width() < 0 || inner.Height() < 0) return;
    TextItem::Draw(picture, inner, text, highlighted);
}

std::int32_t TextPanelItem::GetMinimumHeight() const {
    const Font* font = GetFont();
    return (font != nullptr ? font->GetHeight() : kHeightWithoutFont) + insetTop_ + insetBottom_;
}

} // namespace MV::MGL::DETAIL
