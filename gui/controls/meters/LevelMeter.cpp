/*
 * Turns the levels its owner pushes into a row or column of picture segments. SetForm loads one
 * picture item per segment kind, SetLevel updates the shown level and the clip hold and
 * invalidates, and Paint later reads that state to pick a kind for each segment. Painting changes
 * none of it, so decay and hold advance only with SetLevel calls, and an owner that stops calling
 * leaves the bar where it stands.
 */
#include "gui/controls/meters/LevelMeter.h"

#include <algorithm>

namespace MV::TAV::GUI {

LevelMeter::~LevelMeter() {
    for (MGL::DETAIL::PanelItem& item : items)
        item.ReleasePicture();
}

void LevelMeter::SetForm(MGL::Form* form) {
    Control::SetForm(form);
    // The order must match the Segment enum, because the index picks the item. The virtual getters
    // reach the subclass here, which they would not from this class's constructor.
    const std::int32_t ids[kSegmentKinds] = {GetOffPicture(),    GetOnPicture(),      GetWarnOffPicture(),
                                             GetWarnOnPicture(), GetClipOffPicture(), GetClipOnPicture()};
    for (std::size_t i = 0; i < kSegmentKinds; ++i) {
        // A skipped kind gets no picture, and DrawSegment then draws nothing for it.
        if (ids[i] == kNoPicture) continue;
        items[i].SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::PictureFrame));
        (void)SetItemPicture(items[i], static_cast<std::uint32_t>(ids[i]));
    }
}

void LevelMeter::DetachFromForm() {
    for (MGL::DETAIL::PanelItem& item : items)
        ReleaseItemPicture(item);
    Control::DetachFromForm();
}

void LevelMeter::SetLevel(float x) {
    // NaN counts as silence too.
    if (!(x >= kSilence)) x = 0.0f;
    if (HasClipIndicator()) {
        const std::int32_t longest = std::max(GetClipHoldUpdates(), 0);
        // A clipping level reloads the count and any other update takes one off; the default decay
        // gives 1/30 * 2000, cut to 66 updates. x is tested before its cap at 1.
        const std::int32_t hold = std::clamp(x >= clipLevel ? longest : clipHold - 1, 0, longest);
        if (hold != clipHold) {
            // Only lit or dark shows, so a count going from 40 to 39 needs no redraw.
            if (hold == 0 || clipHold == 0) Invalidate();
            clipHold = hold;
        }
    }
    x = std::min(x, 1.0f);
    if (x == level) return;
    // From 0.5 with x = 0 and a decay of 0.1, the bar shows 0.4.
    level = std::max(x, level - GetDecay());
    Invalidate();
}

void LevelMeter::SetWarnLevel(float value) {
    warnLevel = value;
    Invalidate();
}

void LevelMeter::SetClipLevel(float value) {
    clipLevel = value;
    Invalidate();
}

void LevelMeter::DrawSegment(UIA::Picture& picture, Segment which, std::int32_t x, std::int32_t y) const {
    const MGL::DETAIL::PanelItem& item = items[which];
    const UIA::Picture* source = item.GetPicture();
    if (source == nullptr) return;
    const GP::Rect at{x, y, x + source->GetFrameWidth(), y + source->GetFrameHeight()};
    item.Draw(picture, at, 0, at);
}

void LevelMeter::Paint(UIA::Picture& picture) {
    const GP::Rect& r = GetBounds();
    if (IsVertical())
        PaintVertical(picture, r);
    else
        PaintHorizontal(picture, r);
}

void LevelMeter::PaintVertical(UIA::Picture& picture, const GP::Rect& r) const {
    const std::int32_t g = GetSegmentHeight();
    // A zero height would divide by zero below, and the loop would never advance.
    if (g <= 0) return;
    // Only whole segments count.
    const std::int32_t height = r.Height() - r.Height() % g;
    const std::int32_t warnY = r.bottom - static_cast<std::int32_t>(static_cast<float>(height) * warnLevel);
    const std::int32_t levelY = r.bottom - static_cast<std::int32_t>(static_cast<float>(height) * level);
    std::int32_t litTop = levelY, litBottom = r.bottom;
    if (bipolar) {
        const std::int32_t centre = (r.top + r.bottom) / 2;
        litTop = std::min(centre, levelY);
        litBottom = std::max(centre, levelY);
    }
    // Each segment is judged by its top edge. With r from 0 to 100, g = 2 and level 0.5, levelY is
    // 50, so tops 98 to 50 light 25 segments; a warn level of 0.72 puts tops 26 to 0 in the
    // warning zone.
    for (std::int32_t y0 = r.bottom; y0 - g >= r.top; y0 -= g) {
        const std::int32_t top = y0 - g;
        Segment which;
        if (top < warnY)
            which = top >= levelY ? kWarnOn : kWarnOff;
        else
            which = top >= litTop && top <= litBottom ? kOn : kOff;
        DrawSegment(picture, which, r.left, top);
    }
    if (HasClipIndicator()) {
        // Only the band at the top belongs to the indicator.
        const MGL::DETAIL::PanelItem& item = items[clipHold >= 1 ? kClipOn : kClipOff];
        if (const UIA::Picture* source = item.GetPicture()) {
            const GP::Rect at{r.left, r.top, r.left + source->GetFrameWidth(), r.top + source->GetFrameHeight()};
            item.Draw(picture, at, 0, at.Intersection({r.left, r.top, r.right, r.top + GetClipHeight()}));
        }
    }
}

void LevelMeter::PaintHorizontal(UIA::Picture& picture, const GP::Rect& r) const {
    const std::int32_t g = GetSegmentWidth();
    if (g <= 0) return;
    const std::int32_t width = r.Width() - r.Width() % g;
    const std::int32_t warnX = r.left + static_cast<std::int32_t>(static_cast<float>(width) * warnLevel);
    const std::int32_t levelX = r.left + static_cast<std::int32_t>(static_cast<float>(width) * level);
    const std::int32_t centre = (r.left + r.right) / 2;
    std::int32_t litLeft = r.left, litRight = levelX;
    if (bipolar) {
        litLeft = std::min(centre, levelX);
        litRight = std::max(centre, levelX);
    }
    const std::int32_t clip = HasClipIndicator() ? GetClipWidth() : 0;
    // Rounding can leave no segment edge in a bipolar lit range: from 0 to 20 with g = 8 and level
    // 0.6, levelX is 9 and the centre 10, but the edges are 8 and 16.
    bool anyLit = false;
    for (std::int32_t x0 = r.left; r.right - clip >= x0 + g; x0 += g) {
        const std::int32_t right = x0 + g;
        Segment which;
        if (right > warnX)
            which = right <= levelX ? kWarnOn : kWarnOff;
        else
            which = right >= litLeft && right <= litRight ? kOn : kOff;
        anyLit = anyLit || which == kOn || which == kWarnOn;
        DrawSegment(picture, which, x0, r.top);
    }
    // A bipolar bar always marks its centre.
    if (bipolar && !anyLit) DrawSegment(picture, kOn, centre - g / 2, r.top);
    if (HasClipIndicator()) DrawSegment(picture, clipHold >= 1 ? kClipOn : kClipOff, r.right - GetClipWidth(), r.top);
}

} // namespace MV::TAV::GUI
