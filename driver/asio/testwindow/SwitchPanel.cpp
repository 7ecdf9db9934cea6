#include "driver/asio/testwindow/SwitchPanel.h"

#include "driver/asio/testwindow/Palette.h"
#include "driver/mwl/paint/PaintContext.h"

#include "uia/picture/Painter.h"

namespace MV::ASIO {

namespace {

// The caption: from the left, centred vertically.
constexpr std::uint32_t kCaptionAlignment = UIA::Painter::kAlignLeft;
// The indicator square sits this far inside the panel's top, bottom and right edges; its fill 2 further in.
constexpr std::int32_t kIndicatorInset = 4;
constexpr std::int32_t kIndicatorFillInset = 2;

std::int32_t BackgroundColourIndex(const MWL::Widget& widget) {
    if (!widget.IsEnabled()) return Palette::Disabled;
    if (widget.IsSelected()) return Palette::Selected;
    if (widget.IsDown()) return Palette::Down;
    if (widget.IsOver()) return Palette::Over;
    return Palette::Normal;
}

} // namespace

void DrawWidgetBackground(const MWL::Widget& widget, MWL::PaintContext& context, BackgroundScheme scheme) {
    const std::int32_t offset = scheme == BackgroundScheme::Second ? Palette::kSecondScheme : 0;
    const std::uint32_t border = widget.IsFocused() ? Palette::GetColour(Palette::FocusBorder + offset) : 0;
    context.FillRect({0, 0, widget.GetWidth(), widget.GetHeight()},
                     Palette::GetColour(BackgroundColourIndex(widget) + offset), border);
}

MWL::Switcher& SetUpSwitchPanel(MWL::Switcher& switcher, std::u16string_view caption) {
    switcher.SetFlags(MWL::WidgetFlag::TakesButton1);
    switcher.SetShowsOver(true);
    switcher.SetFlags(MWL::WidgetFlag::TracksDownOutside);
    switcher.paintFunction = PaintSwitchPanel;
    switcher.MarkDirty();
    const std::int32_t margin = Palette::GetMargin();
    switcher.SetMargins(margin, margin, margin, margin);
    switcher.Invalidate();
    switcher.SetText(caption);
    switcher.SetMinimumSize(Palette::GetUnitHeight() * 4, Palette::GetUnitHeight());
    switcher.SetSize(Palette::GetUnitHeight() * 4, Palette::GetUnitHeight());
    return switcher;
}

void PaintSwitchPanel(const MWL::Switcher& switcher, MWL::PaintContext& context) {
    DrawWidgetBackground(switcher, context);
    const std::int32_t width = switcher.GetWidth();
    const std::int32_t height = switcher.GetHeight();
    const GP::Rect& margins = switcher.GetMargins();
    const std::uint32_t ink = Palette::GetColour(Palette::PanelText);
    context.DrawText(switcher.GetText(), {margins.left, margins.top, width - margins.right, height - margins.bottom},
                     switcher.GetFont(), switcher.IsSelected() ? Palette::GetColour(Palette::PanelTextSelected) : ink,
                     kCaptionAlignment);
    const GP::Rect indicator{width - height + kIndicatorInset, kIndicatorInset, width - kIndicatorInset,
                             height - kIndicatorInset};
    context.FillRect(indicator, 0, ink);
    if (switcher.GetValue() != 0) {
        context.FillRect({indicator.left + kIndicatorFillInset, indicator.top + kIndicatorFillInset,
                          indicator.right - kIndicatorFillInset, indicator.bottom - kIndicatorFillInset},
                         ink, 0);
    }
}

} // namespace MV::ASIO
