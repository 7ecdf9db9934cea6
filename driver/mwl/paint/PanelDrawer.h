#pragma once
// The standard painter of a widget's panel and texts from its resolved style: the style's picture (set 0 only),
// then its fill and border colours over it, and texts in the foreground colour and the style's font. Bound into
// paint functions as a value; it fetches the widget's style cache on first use and keeps it.

#include "uia/picture/Painter.h"

#include "gp/geometry/Rect.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace MV::UIA {
class Font;
}

namespace MV::MWL {

class PaintContext;
class Widget;
class WidgetStyleCache;

class PanelDrawer {
public:
    // Fill and border colour sets: 0 background, 1 selection background, 2 foreground, 3 selection foreground.
    static constexpr std::int32_t kBackground = 0;

    // The panel over the widget's whole size in set 0.
    void Draw(const Widget& widget, PaintContext& context);
    void DrawPanel(const Widget& widget, const GP::Rect& rect, std::int32_t set, PaintContext& context);
    void DrawCaption(const Widget& widget, std::u16string_view text, PaintContext& context);
    void DrawText(const Widget& widget, std::u16string_view text, const GP::Rect& rect, PaintContext& context);
    void DrawTextIn(const Widget& widget, std::u16string_view text, const GP::Rect& rect, PaintContext& context,
                    std::uint32_t alignment);

    UIA::Font* GetFont(const Widget& widget);
    // part 0 the fill, 1 the border.
    std::uint32_t GetColour(const Widget& widget, std::int32_t set, std::int32_t part);
    std::int32_t GetTextOffset(const Widget& widget, std::u16string_view text, std::int32_t width);

    std::function<void(std::int32_t& frame)> frameAdjuster;
    UIA::TextShortener shortener;

private:
    WidgetStyleCache& Cache(const Widget& widget);
    WidgetStyleCache* cache_ = nullptr;
};

} // namespace MV::MWL
