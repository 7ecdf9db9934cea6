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
    rangeStart = std::isfinite(start) ? start : 0.0f;
    rangeEnd = std::isfinite(end) ? end : 0.0f;
    Invalidate();
}

void TavZone::SetRangeShown(bool shown) {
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
