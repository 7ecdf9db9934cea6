#include "gui/controls/faders/ResizableSelectorControl.h"

#include "uia/picture/Picture.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

namespace {

// One channel of four neighbours, mixed by the fractions fx and fy, truncated and limited to a byte.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, int shift, float fx, float fy) {
    const auto at = [shift](std::uint32_t p) { return static_cast<float>((p >> shift) & 0xFF); };
    const float top = at(a) + (at(b) - at(a)) * fx;
    const float bottom = at(c) + (at(d) - at(c)) * fx;
    const float v = top + (bottom - top) * fy;
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
}

} // namespace

void ResizableSelectorControl::SetDrawScale(float scale) {
    // A scale that is not a positive number would draw nothing sensible: it stands for the plain size.
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    if (scale == drawScale) return;
    drawScale = scale;
    Invalidate();
}

GP::Rect ResizableSelectorControl::ScaledRect(std::int32_t frameWidth, std::int32_t frameHeight) const {
    GP::Rect r = GetBounds();
    const std::int32_t growX = static_cast<std::int32_t>(drawScale * static_cast<float>(frameWidth)) - frameWidth;
    const std::int32_t growY = static_cast<std::int32_t>(drawScale * static_cast<float>(frameHeight)) - frameHeight;
    r.left -= growX / 2;
    r.right += growX - growX / 2;
    r.top -= growY / 2;
    r.bottom += growY - growY / 2;
    return r;
}

void ResizableSelectorControl::Paint(UIA::Picture& picture) {
    if (drawScale == 1.0f || GetPictureId() == 0) {
        TavSelectorControl::Paint(picture);
        return;
    }
    const auto id = static_cast<std::uint32_t>(GetPictureId());
    const UIA::Picture* strip = AcquirePicture(id);
    if (strip == nullptr) return;
    PaintScaled(picture, *strip);
    ReleasePicture(id);
}

void ResizableSelectorControl::PaintScaled(UIA::Picture& picture, const UIA::Picture& strip) {
    // The same frame as the unscaled knob shows: a strip that ends in a disabled look keeps that frame for a
    // disabled control, and the value runs over the frames before it.
    const std::int32_t frames = strip.GetEffectiveFrameCount();
    const bool disabled = !IsEnabled() && HasDisabledFrame();
    const std::int32_t usable = std::max(frames - 1 - (HasDisabledFrame() ? 1 : 0), 0);
    // The position is the value's place in the range, as the unscaled knob draws it.
    float fraction = GetPosition();
    if (!std::isfinite(fraction)) fraction = 0.0f;
    const std::int32_t frame =
        disabled ? frames - 1
                 : std::clamp(static_cast<std::int32_t>(
                                  std::rint(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(usable))),
                              0, frames - 1);
    const std::int32_t fw = strip.GetFrameWidth(), fh = strip.GetFrameHeight();
    if (fw <= 0 || fh <= 0) return;
    const bool sideBySide = strip.GetFrameLayout() == static_cast<std::int32_t>(UIA::FrameLayout::Horizontal);
    const std::int32_t frameLeft = sideBySide ? frame * fw : 0;
    const std::int32_t frameTop = sideBySide ? 0 : frame * fh;
    const GP::Rect to = ScaledRect(fw, fh);
    const std::int32_t W = to.Width(), H = to.Height();
    if (W <= 0 || H <= 0) return;
    const auto source = [&](std::int32_t x, std::int32_t y) {
        x = std::clamp(x, frameLeft, frameLeft + fw - 1);
        y = std::clamp(y, frameTop, frameTop + fh - 1);
        return strip.GetPixel(x, y);
    };
    for (std::int32_t j = 0; j < H; ++j) {
        const float sy = static_cast<float>(frameTop) +
                         (H > 1 ? static_cast<float>(j) / static_cast<float>(H - 1) : 0.0f) * static_cast<float>(fh);
        const auto y0 = static_cast<std::int32_t>(std::floor(sy));
        const float fy = sy - static_cast<float>(y0);
        for (std::int32_t i = 0; i < W; ++i) {
            const float sx =
                static_cast<float>(frameLeft) +
                (W > 1 ? static_cast<float>(i) / static_cast<float>(W - 1) : 0.0f) * static_cast<float>(fw);
            const auto x0 = static_cast<std::int32_t>(std::floor(sx));
            const float fx = sx - static_cast<float>(x0);
            const std::uint32_t a = source(x0, y0), b = source(x0 + 1, y0);
            const std::uint32_t c = source(x0, y0 + 1), d = source(x0 + 1, y0 + 1);
            const std::uint32_t mixed = Mix(a, b, c, d, 24, fx, fy) | Mix(a, b, c, d, 16, fx, fy) |
                                        Mix(a, b, c, d, 8, fx, fy) | Mix(a, b, c, d, 0, fx, fy);
            picture.BlendPixel(to.left + i, to.top + j, mixed);
        }
    }
}

} // namespace MV::TAV::GUI
