/*
 * Turns a level and a hold value into frame numbers of one picture strip and paints the chosen
 * frames over each other. SetValues and SetPicture only store their input; UpdateFrames does the
 * mapping, and Paint uses its last result. SetForm and ReadFromStream therefore both run
 * UpdateFrames once the picture or the record values are in place.
 */
#include "mgl/src/Controls/LevelMonitorControl.h"

#include "gp/system/FatalError.h"

namespace MV::MGL {

namespace {

// value / maximum of the group's frames, never past its last frame; 0 for an empty group. A maximum of 0 (a
// damaged record) counts as 1.
std::uint32_t FrameFor(std::uint32_t value, std::uint32_t frames, std::uint32_t maximum) {
    if (frames == 0) return 0;
    // The product is formed in 64 bits so that large values cannot overflow. With 10 frames and a
    // maximum of 255, value 128 gives 1280 / 255 = 5, and value 255 gives 10, which the next line
    // lowers to 9.
    const std::uint64_t frame = static_cast<std::uint64_t>(value) * frames / (maximum == 0 ? 1u : maximum);
    return frame >= frames ? frames - 1 : static_cast<std::uint32_t>(frame);
}

} // namespace

LevelMonitorControl::LevelMonitorControl() {
    strip_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::PictureFrame));
}

LevelMonitorControl::~LevelMonitorControl() {
    strip_.ReleasePicture();
}

void LevelMonitorControl::SetForm(Form* form) {
    Control::SetForm(form);
    if (strip_.GetPictureId() != 0 && strip_.GetPicture() == nullptr) (void)AcquireItemPicture(strip_);
    (void)UpdateFrames();
    FitBounds();
}

void LevelMonitorControl::DetachFromForm() {
    ReleaseItemPicture(strip_);
    Control::DetachFromForm();
}

bool LevelMonitorControl::UpdateFrames() {
    const std::int32_t count = strip_.GetPictureFrameCount();
    const auto n = static_cast<std::uint32_t>(count > 0 ? count : 0);
    if (strip_.GetPicture() == nullptr) {
        levelFrames_ = 0;
        holdFrames_ = 0;
    } else {
        // The hold group is served first and the level gets the rest: 30 frames with 10 requested
        // split into 20 and 10, while a strip of 8 gives 0 level and 8 hold frames. The test also
        // keeps the unsigned subtraction from wrapping.
        levelFrames_ = requestedHoldFrames_ < n ? n - requestedHoldFrames_ : 0;
        holdFrames_ = n < requestedHoldFrames_ ? n : requestedHoldFrames_;
    }
    const std::uint32_t level = FrameFor(level_, levelFrames_, maximum_);
    const std::uint32_t hold = FrameFor(hold_, holdFrames_, maximum_);
    const bool changed = level != levelFrame_ || hold != holdFrame_;
    levelFrame_ = level;
    holdFrame_ = hold;
    return changed;
}

void LevelMonitorControl::FitBounds() {
    GP::Rect fitted = GetBounds();
    strip_.FitToPicture(fitted);
    if (fitted != GetBounds()) SetBounds(fitted);
}

void LevelMonitorControl::Paint(UIA::Picture& picture) {
    // Frame counts can outlive the picture after DetachFromForm, so the picture itself is tested.
    if (strip_.GetPicture() == nullptr) return;
    const GP::Rect bounds = GetBounds();
    if (levelFrames_ != 0) strip_.Draw(picture, bounds, static_cast<std::int32_t>(levelFrame_), bounds);
    // The hold group starts right after the level group, hence the offset.
    if (holdFrames_ != 0) strip_.Draw(picture, bounds, static_cast<std::int32_t>(levelFrames_ + holdFrame_), bounds);
}

void LevelMonitorControl::SetPicture(std::uint32_t id) {
    if (!strip_.SetPictureId(id)) return;
    if (GetForm() != nullptr && strip_.GetPicture() == nullptr) (void)AcquireItemPicture(strip_);
    Invalidate();
}

bool LevelMonitorControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid LevelMonitor control resource version!");
    std::uint32_t picture = 0, hold = 0, maximum = 0;
    if (version == 2) {
        (void)stream.ReadInt32();
        picture = stream.ReadUInt32();
        for (int i = 0; i < 3; ++i)
            (void)stream.ReadInt32();
        hold = stream.ReadUInt32();
        maximum = stream.ReadUInt32();
        (void)stream.ReadInt32();
    } else if (version == 3) {
        (void)stream.ReadInt32();
        picture = stream.ReadUInt32();
        maximum = stream.ReadUInt32();
        // Version 3 stores the maximum before the hold frames, the reverse of version 2.
        hold = stream.ReadUInt32();
    } else {
        return false;
    }
    if (!stream.IsGood()) return false;
    SetPicture(picture);
    requestedHoldFrames_ = hold;
    maximum_ = maximum;
    (void)UpdateFrames();
    return true;
}

bool LevelMonitorControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    stream.WriteInt32(kNewestVersion);
    // Fills the reference field that ReadFromStream reads and discards ahead of the id.
    stream.WriteInt32(1);
    stream.WriteUInt32(strip_.GetPictureId());
    stream.WriteUInt32(maximum_);
    stream.WriteUInt32(requestedHoldFrames_);
    return stream.IsGood();
}

} // namespace MV::MGL
