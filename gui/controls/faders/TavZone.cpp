#include "gui/controls/faders/TavZone.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

void TavZone::SetBounds(const GP::Rect& rect) {
    Control::SetBounds(rect);
    Invalidate();
}

void TavZone::SetRange(float start, float end) {
    // A fraction that is not a number marks nothing rather than a band of any width.
    start = std::isfinite(start) ? start : 0.0f;
    end = std::isfinite(end) ? end : 0.0f;
    // The views set the range on every tick: only a change is painted again.
    if (start == rangeStart && end == rangeEnd) return;
    rangeStart = start;
    rangeEnd = end;
    Invalidate();
}

void TavZone::SetRangeShown(bool shown) {
    if (shown == rangeShown) return;
    rangeShown = shown;
    Invalidate();
}

void TavZone::Paint(UIA::Picture& picture) {
    const GP::Rect& b = GetBounds();
    picture.FillRectangle(b, kBackgroundColour);
    if (!rangeShown) return;
    const float w = static_cast<float>(b.Width());
    const std::int32_t from = b.left + static_cast<std::int32_t>(std::clamp(rangeStart, 0.0f, 1.0f) * w);
    const std::int32_t to = b.left + static_cast<std::int32_t>(std::clamp(rangeEnd, 0.0f, 1.0f) * w);
    if (to > from) picture.FillRect(from, b.top, to - from, b.Height(), kRangeColour);
}

} // namespace MV::TAV::GUI
