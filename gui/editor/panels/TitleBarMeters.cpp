/*
 * Keeps a displayed level that rises at once and falls in limited steps, and paints the label's
 * picture over the background, clipped to that share of the width.
 */
#include "gui/editor/panels/TitleBarMeters.h"

#include "mgl/src/Detail/PictureClipGuard.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

void TitleBarLevelMeter2::SetLevel(float x) {
    if (!(x >= kSilence)) x = 0.0f; // NaN too
    x = std::min(x, 1.0f);
    if (x == level) return;
    // From 0.5, a call with 0.2 gives about 0.467, so the caller must keep calling until the meter
    // has come down.
    level = std::max(x, level - kFallPerUpdate);
    if (level < kSilence) level = 0.0f;
    Invalidate();
}

void TitleBarLevelMeter2::Paint(UIA::Picture& picture) {
    const GP::Rect bounds = GetBounds();
    if (background != nullptr) {
        MGL::PictureClipGuard guard(picture);
        guard.InitWithClip(bounds);
        background->Paint(picture);
    } else {
        picture.FillRectangle(bounds, kEmptyColour);
    }
    GP::Rect lit = bounds;
    lit.right = bounds.left + static_cast<std::int32_t>(std::lround(static_cast<float>(bounds.Width()) * level));
    if (lit.IsEmpty()) return;
    MGL::PictureClipGuard guard(picture);
    guard.InitWithClip(lit);
    MGL::LabelControl::Paint(picture);
}

void TitleBarLevelMeter2::DetachFromForm() {
    background = nullptr;
    MGL::LabelControl::DetachFromForm();
}

} // namespace MV::TAV::GUI
