#pragma once
// What a widget's paint function draws through: the painter with its origin at the widget's top-left corner, the
// region being repainted and the widget's visible rectangle. Every operation draws only the pieces of the region
// that overlap its target, so a small repaint of a large tree costs little.

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/geometry/Region.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace MV::UIA {
class Font;
class Painter;
class Picture;
} // namespace MV::UIA

namespace MV::MWL {

class PaintContext {
public:
    static constexpr std::uint32_t kBeforeChildren = 1;
    static constexpr std::uint32_t kAfterChildren = 2;

    PaintContext(UIA::Painter& painter, const GP::Region& region, const GP::Rect& visibleRect);

    // The pieces of the update region inside a rectangle (widget coordinates), cut to it and to the visible
    // rectangle, in widget coordinates.
    [[nodiscard]] std::vector<GP::Rect> ClipRect(const GP::Rect& rect) const;
    [[nodiscard]] std::vector<GP::Rect> GetClipRegion() const;

    // Colours with a zero alpha byte draw nothing; the border is the rectangle's one-pixel outline.
    void FillRect(const GP::Rect& rect, std::uint32_t fill, std::uint32_t border);
    void DrawText(std::u16string_view text, const GP::Rect& rect, UIA::Font* font, std::uint32_t colour,
                  std::uint32_t alignment);
    void DrawLine(GP::Point from, GP::Point to, std::uint32_t colour, std::uint8_t flag = 0);
    void DrawVerticalLine(GP::Point point, std::int32_t length, std::uint32_t colour);
    void DrawHorizontalLine(GP::Point point, std::int32_t length, std::uint32_t colour);
    // Stretched with its fixed borders kept when the picture keeps any, else one frame as it is.
    void DrawPicture(const GP::Rect& rect, const UIA::Picture& picture, std::int32_t frame);
    // False when the point is clipped away.
    bool DrawPixel(GP::Point point, std::uint32_t colour);

    [[nodiscard]] UIA::Painter& GetPainter() const { return painter_; }
    [[nodiscard]] const GP::Rect& GetVisibleRect() const { return visibleRect_; }

    std::uint32_t passBits = kBeforeChildren;

private:
    UIA::Painter& painter_;
    const GP::Region& region_;
    GP::Rect visibleRect_;
};

} // namespace MV::MWL
