#pragma once
// A read-only text of several lines inside the content box: lines end at LF (a CR before it is dropped), a tab moves
// on to the next tab stop, so that labelled values line up in a column, and the wheel scrolls by lines when the
// text is taller than the box. Its panel and text come from the stylesheets; "tab-stop" (pixels, 100 by default)
// sets the stops.

#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/Widget.h"

#include <string>
#include <string_view>
#include <vector>

namespace MV::MWL {

class MultiLineText : public WidgetTemplate<MultiLineText> {
public:
    static constexpr std::int32_t kDefaultTabStop = 100;

    MultiLineText() = default;
    [[nodiscard]] std::u16string_view StyleName() const override { return u"MultiLineText"; }
    MultiLineText& Init(std::u16string_view text, const char* styleClass);

    // A repaint when the text changed; the scroll position is kept where the new text allows.
    void SetText(std::u16string_view text);
    [[nodiscard]] const std::u16string& GetText() const { return text_; }
    [[nodiscard]] const std::vector<std::u16string>& GetLines() const { return lines_; }
    [[nodiscard]] std::int32_t GetFirstLine() const { return firstLine_; }
    [[nodiscard]] std::int32_t GetTabStop() const { return tabStop_; }
    // The x at which the text after a tab starts, when the text before it ends at x: the next stop after x.
    [[nodiscard]] std::int32_t NextTabStop(std::int32_t x) const;

    void ApplyStyle() override;
    void OnWheel(const WheelData& data) override;

    PanelDrawer drawer;

private:
    void PaintLines(PaintContext& context);
    [[nodiscard]] std::int32_t VisibleLines() const;
    void ClampFirstLine();

    std::u16string text_;
    std::vector<std::u16string> lines_;
    std::int32_t firstLine_ = 0;
    std::int32_t tabStop_ = kDefaultTabStop;
};

} // namespace MV::MWL
