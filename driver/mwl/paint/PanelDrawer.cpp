/*
 * Paints a widget's panel and texts from the values its style cache resolves. Panels go through
 * DrawPanel, which puts the picture down first and the colours over it. Captions and texts narrow
 * down to DrawTextIn, which shortens the text to the rectangle and moves it by the style's
 * displacement. The cache pointer is the state these methods share.
 */
#include "driver/mwl/paint/PanelDrawer.h"

#include "driver/mwl/paint/PaintContext.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetStyleCache.h"
#include "driver/mwl/widgets/Widget.h"

#include "uia/fonts/Font.h"

namespace MV::MWL {

WidgetStyleCache& PanelDrawer::Cache(const Widget& widget) {
    // The first widget passed decides the cache for good, so a drawer must serve one widget only
    // and not outlive that cache.
    if (cache_ == nullptr) cache_ = &GetStyleSheetRegistry().GetStyleCache(widget);
    return *cache_;
}

void PanelDrawer::Draw(const Widget& widget, PaintContext& context) {
    DrawPanel(widget, {0, 0, widget.GetWidth(), widget.GetHeight()}, kBackground, context);
}

void PanelDrawer::DrawPanel(const Widget& widget, const GP::Rect& rect, std::int32_t set, PaintContext& context) {
    WidgetStyleCache& style = Cache(widget);
    if (set == 0) {
        if (UIA::Picture* picture = style.GetPicture()) {
            GP::Rect r = rect;
            // Margins of 4 at the sides and 2 above and below turn {0, 0, 100, 20} into {4, 2, 96,
            // 18} for the picture.
            if (!style.IncludesMargin()) {
                const GP::Rect& m = widget.GetMargins();
                r = {r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
            }
            std::int32_t frame = style.GetAnimationIndex();
            // Takes the frame by reference, so the handler can replace the style's choice.
            if (frameAdjuster) frameAdjuster(frame);
            const GP::Point shift = style.GetPictureDisplacement();
            r.Offset(shift.x, shift.y);
            context.DrawPicture(r, *picture, frame);
        }
    }
    // The colours cover the full rectangle, margins included, and an opaque fill hides the
    // picture.
    const std::uint32_t fill = GetColour(widget, set, 0);
    const std::uint32_t border = GetColour(widget, set, 1);
    if (fill != 0 || border != 0) context.FillRect(rect, fill, border);
}

std::uint32_t PanelDrawer::GetColour(const Widget& widget, std::int32_t set, std::int32_t part) {
    return Cache(widget).GetColour(set, part != 0);
}

UIA::Font* PanelDrawer::GetFont(const Widget& widget) {
    return Cache(widget).GetFont();
}

std::int32_t PanelDrawer::GetTextOffset(const Widget& widget, std::u16string_view text, std::int32_t width) {
    UIA::Font* font = GetFont(widget);
    if (font == nullptr) return 0;
    return font->GetAlignOffset(text, static_cast<std::uint32_t>(Cache(widget).GetAlignment()), width);
}

void PanelDrawer::DrawTextIn(const Widget& widget, std::u16string_view text, const GP::Rect& rect,
                             PaintContext& context, std::uint32_t alignment) {
    WidgetStyleCache& style = Cache(widget);
    const std::uint32_t colour = style.GetColour(2, false);
    // A zero colour means no text, so the shortening is skipped too.
    if (colour == 0) return;
    UIA::Font* font = style.GetFont();
    const std::u16string& fitted = shortener.Shorten(text, font, rect.Width());
    GP::Rect r = rect;
    const GP::Point shift = style.GetTextDisplacement();
    // Shifting after the shortening keeps the width the text was fitted to.
    r.Offset(shift.x, shift.y);
    context.DrawText(fitted, r, font, colour, alignment);
}

void PanelDrawer::DrawText(const Widget& widget, std::u16string_view text, const GP::Rect& rect,
                           PaintContext& context) {
    DrawTextIn(widget, text, rect, context, static_cast<std::uint32_t>(Cache(widget).GetAlignment()));
}

void PanelDrawer::DrawCaption(const Widget& widget, std::u16string_view text, PaintContext& context) {
    const GP::Rect& m = widget.GetMargins();
    DrawText(widget, text, {m.left, m.top, widget.GetWidth() - m.right, widget.GetHeight() - m.bottom}, context);
}

} // namespace MV::MWL
