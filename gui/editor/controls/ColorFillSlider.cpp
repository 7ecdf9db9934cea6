#include "gui/editor/controls/ColorFillSlider.h"

#include <algorithm>

namespace MV::TAV::GUI {

void ColorFillSlider::Paint(UIA::Picture& picture) {
    const GP::Rect b = GetBounds();
    std::int32_t handleX = 0;
    std::int32_t handleY = 0;
    GetHandlePosition(handleX, handleY);
    std::int32_t centre = b.left + b.Width() / 2;
    // A handle on the centre or left of it fills towards the left of the centre pixel.
    if (handleX <= centre) --centre;
    const std::int32_t left = std::min(centre, handleX);
    const std::int32_t right = std::max(centre, handleX);
    if (right > left) picture.FillRect(left, b.top, right - left, b.Height(), fill);
    MGL::SelectorControl::Paint(picture);
}

} // namespace MV::TAV::GUI
