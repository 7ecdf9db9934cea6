/*
 * Keeps the settings for drawing a picture and moves them to and from a binary record. Setters
 * take their input without range checks. Read must take the fields in the order Write puts them;
 * the setters and Read end in OnChanged, the hook a derived class overrides to react.
 */
#include "uia/picture/PictureProperties.h"

namespace MV::UIA {

void PictureProperties::SetAlpha(std::int32_t value) {
    alpha_ = value;
    OnChanged();
}
void PictureProperties::SetHorizontalFrames(bool horizontal) {
    frameLayout_ = static_cast<std::int32_t>(horizontal ? FrameLayout::Horizontal : FrameLayout::Vertical);
    OnChanged();
}
// HasHorizontalFrames counts everything but 1 as horizontal, so a layout of 0 does too.
void PictureProperties::SetFrameLayout(std::int32_t layout) {
    frameLayout_ = layout;
    OnChanged();
}
void PictureProperties::SetFrameCount(std::int32_t count) {
    frameCount_ = count;
    OnChanged();
}
void PictureProperties::SetFixedVertical(bool fixed) {
    // Changes one bit only: with flags 3, false gives 3 & ~1 = 2, and the left and right borders
    // stay fixed.
    fixedFlags_ = fixed ? (fixedFlags_ | FixedBorder::TopBottom) : (fixedFlags_ & ~FixedBorder::TopBottom);
    OnChanged();
}
void PictureProperties::SetFixedHorizontal(bool fixed) {
    fixedFlags_ = fixed ? (fixedFlags_ | FixedBorder::LeftRight) : (fixedFlags_ & ~FixedBorder::LeftRight);
    OnChanged();
}
void PictureProperties::SetFixedTop(std::int32_t pixels) {
    fixedTop_ = pixels;
    OnChanged();
}
void PictureProperties::SetFixedBottom(std::int32_t pixels) {
    fixedBottom_ = pixels;
    OnChanged();
}
void PictureProperties::SetFixedLeft(std::int32_t pixels) {
    fixedLeft_ = pixels;
    OnChanged();
}
void PictureProperties::SetFixedRight(std::int32_t pixels) {
    fixedRight_ = pixels;
    OnChanged();
}

bool PictureProperties::Read(GP::Stream& stream) {
    (void)stream.ReadInt32();
    alpha_ = stream.ReadUInt8();
    frameLayout_ = stream.ReadInt32();
    frameCount_ = stream.ReadInt32();
    fixedFlags_ = stream.ReadInt32();
    fixedTop_ = stream.ReadInt32();
    fixedBottom_ = stream.ReadInt32();
    fixedLeft_ = stream.ReadInt32();
    fixedRight_ = stream.ReadInt32();
    OnChanged();
    return true;
}

bool PictureProperties::Write(GP::Stream& stream) {
    stream.WriteInt32(kRecordVersion);
    // Only zero or nonzero is kept: after an alpha of 128, HasAlpha survives a round trip but the
    // 128 does not.
    stream.WriteBool(alpha_ != 0);
    for (std::int32_t v : {frameLayout_, frameCount_, fixedFlags_, fixedTop_, fixedBottom_, fixedLeft_, fixedRight_})
        stream.WriteInt32(v);
    return true;
}

} // namespace MV::UIA
