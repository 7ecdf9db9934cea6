/*
 * Copies picture pixels into a borrowed target between Attach and Detach, and keeps the text mode
 * for that time. With no target attached, both drawing calls do nothing. The origin shifts
 * DrawPictureFrame only; DrawPaintRegion uses the same coordinates in picture and target.
 */
#include "uia/windows/DeviceContext.h"

#include "uia/picture/Picture.h"

#include <algorithm>

namespace MV::UIA {

void DeviceContext::Attach(Picture* target, const GP::Rect& paintRect) {
    target_ = target;
    paintRect_ = paintRect;
    originX_ = originY_ = 0;
    textMode_ = TextMode::Default;
}

void DeviceContext::Detach() {
    target_ = nullptr;
    paintRect_ = {};
    textMode_ = TextMode::Default;
}

bool DeviceContext::DrawPictureFrame(std::int32_t x, std::int32_t y, const Picture& picture, std::int32_t frame,
                                     const GP::Rect* sourceRect) {
    if (target_ == nullptr || !picture.HasPixels()) return false;
    GP::Rect r = sourceRect ? *sourceRect : GP::Rect{0, 0, picture.GetWidth(), picture.GetHeight()};
    const std::int32_t count = picture.GetFrameCount();
    if (count > 1) {
        // An out-of-range frame becomes the nearest one: with 4 vertical frames 20 high, frame 7
        // turns into 3 and the source moves down 60. A given sourceRect is therefore relative to
        // its frame.
        frame = std::clamp(frame, 0, count - 1);
        if (picture.HasHorizontalFrames())
            r.Offset(frame * picture.GetFrameWidth(), 0);
        else
            r.Offset(0, frame * picture.GetFrameHeight());
        if (sourceRect == nullptr) {
            r.right = r.left + picture.GetFrameWidth();
            r.bottom = r.top + picture.GetFrameHeight();
        }
    }
    // A straight copy: the device ignores alpha.
    target_->CopyRectOpaque(x + originX_, y + originY_, r.Width(), r.Height(), picture, r.left, r.top);
    return true;
}

void DeviceContext::DrawPaintRegion(const Picture& picture) {
    if (target_ == nullptr || !picture.HasPixels()) return;
    GP::Rect r = paintRect_;
    if (r.right == 0 || r.bottom == 0) r = GP::Rect{0, 0, picture.GetWidth(), picture.GetHeight()};
    target_->CopyRectOpaque(r.left, r.top, r.Width(), r.Height(), picture, r.left, r.top);
}

bool DeviceContext::SetTextMode(std::uint32_t mode) {
    if (mode == textMode_) return false;
    // Changed alignment bits must name both a horizontal and a vertical alignment: from the
    // default 21, mode 32 is refused, while 37 leaves Left and Top as they were and is accepted.
    if ((mode & 0xF) != (textMode_ & 0xF) && ((mode & 3) == 0 || (mode & 0xC) == 0)) return false;
    textMode_ = mode;
    return true;
}

} // namespace MV::UIA
