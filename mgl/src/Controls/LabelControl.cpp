/*
 * Keeps one text panel item in step with the control around it and leaves loading, saving and
 * drawing to that item. SetForm acquires the item's resources; DetachFromForm and the destructor
 * give them back. A setter returns early when the value is already held, otherwise it refits the
 * bounds and invalidates, though a new picture frame needs no refit.
 */
#include "mgl/src/Controls/LabelControl.h"

#include "mgl/src/Forms/Form.h"

#include "gp/system/FatalError.h"

namespace MV::MGL {

LabelControl::LabelControl() {
    SetLayer(0);
    item_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::Colour));
    item_.SetColour(kDefaultColour);
}

LabelControl::~LabelControl() {
    item_.ReleaseResources();
}

void LabelControl::SetForm(Form* form) {
    Control::SetForm(form);
    (void)AcquireTextPanelItem(item_);
    Refit();
}

void LabelControl::DetachFromForm() {
    ReleaseTextPanelItem(item_);
    Control::DetachFromForm();
}

void LabelControl::Refit() {
    // FitToPicture may alter the rectangle it is given, so it works on a copy that then goes back
    // through SetBounds.
    GP::Rect fitted = GetBounds();
    item_.FitToPicture(fitted);
    SetBounds(fitted);
}

void LabelControl::Paint(UIA::Picture& picture) {
    const GP::Rect bounds = GetBounds();
    // Naming PanelItem picks the base class Draw, so the text is left to the next call and lands
    // on top.
    item_.PanelItem::Draw(picture, bounds, static_cast<std::int32_t>(pictureFrame_), bounds);
    item_.DrawText(picture, bounds, nullptr, highlighted_);
}

bool LabelControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::uint32_t version = stream.ReadUInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid Label control resource version!");
    if (!item_.ReadFromStream(stream)) return false;
    // A version 1 record has no frame, so a control that is read again falls back to frame 0
    // instead of keeping its former one.
    pictureFrame_ = version >= 2 ? stream.ReadUInt32() : 0;
    return stream.IsGood();
}

bool LabelControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    // The target library decides the version, and with it whether the frame is written below.
    const std::uint32_t version = GetRecordVersions(GetTargetLibraryVersion()).label;
    stream.WriteUInt32(version);
    if (!item_.WriteToStream(stream)) return false;
    if (version >= 2) stream.WriteUInt32(pictureFrame_);
    return stream.IsGood();
}

void LabelControl::SetText(std::u16string_view text) {
    if (!item_.SetText(text)) return;
    Refit();
    Invalidate();
}

void LabelControl::SetFont(std::int32_t fontId) {
    if (fontId == item_.GetFontId()) return;
    (void)SetItemFont(item_, fontId);
    Refit();
    Invalidate();
}

void LabelControl::SetBackgroundPicture(std::uint32_t pictureId) {
    if (!item_.SetPictureId(pictureId)) return;
    (void)AcquireItemPicture(item_);
    Refit();
    Invalidate();
}

void LabelControl::SetBackgroundColour(std::uint32_t argb) {
    if (!item_.SetColour(argb)) return;
    Refit();
    Invalidate();
}

void LabelControl::SetPanelType(std::uint32_t kind) {
    if (!item_.SetKind(kind)) return;
    Refit();
    Invalidate();
}

void LabelControl::SetPictureFrame(std::uint32_t frame) {
    if (frame == pictureFrame_) return;
    pictureFrame_ = frame;
    Invalidate();
}

} // namespace MV::MGL
