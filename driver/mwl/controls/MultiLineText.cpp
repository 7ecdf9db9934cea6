#include "driver/mwl/controls/MultiLineText.h"

#include "driver/mwl/paint/PaintContext.h"

#include "uia/fonts/Font.h"
#include "uia/picture/Painter.h"

#include <algorithm>

namespace MV::MWL {

namespace {

constexpr std::int32_t kForeground = 2;

std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find(u'\n');
        std::u16string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::u16string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

MultiLineText& MultiLineText::Init(std::u16string_view text, const char* styleClass) {
    paintFunction = [this](const MultiLineText& w, PaintContext& context) {
        drawer.Draw(w, context);
        PaintLines(context);
    };
    SetStyleName(styleClass);
    SetText(text);
    return *this;
}

void MultiLineText::SetText(std::u16string_view text) {
    if (text == text_) return;
    text_ = text;
    lines_ = SplitLines(text_);
    ClampFirstLine();
    MarkDirty();
}

void MultiLineText::ApplyStyle() {
    Widget::ApplyStyle();
    bool found = false;
    const std::int32_t stop = LookupStyleInt("tab-stop", kDefaultTabStop, found);
    tabStop_ = stop > 0 ? stop : kDefaultTabStop;
    ClampFirstLine();
}

std::int32_t MultiLineText::NextTabStop(std::int32_t x) const {
    return (x / tabStop_ + 1) * tabStop_;
}

std::int32_t MultiLineText::VisibleLines() const {
    UIA::Font* font = GetFont();
    const std::int32_t lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    if (lineHeight <= 0) return static_cast<std::int32_t>(lines_.size());
    return std::max(1, GetContentBox().Height() / lineHeight);
}

void MultiLineText::ClampFirstLine() {
    const std::int32_t last = std::max(0, static_cast<std::int32_t>(lines_.size()) - VisibleLines());
    firstLine_ = std::clamp(firstLine_, 0, last);
}

void MultiLineText::OnWheel(const WheelData& data) {
    const std::int32_t before = firstLine_;
    firstLine_ += data.notches; // toward the user shows later lines
    ClampFirstLine();
    if (firstLine_ != before) MarkDirty();
    if (firstLine_ == before) Widget::OnWheel(data);
}

void MultiLineText::PaintLines(PaintContext& context) {
    UIA::Font* font = drawer.GetFont(*this);
    const std::uint32_t colour = drawer.GetColour(*this, kForeground, 0);
    if (font == nullptr || colour == 0) return;
    const std::int32_t lineHeight = font->GetLineHeight();
    const GP::Rect box = GetContentBox();
    std::int32_t y = box.top;
    for (std::size_t i = static_cast<std::size_t>(firstLine_); i < lines_.size() && y < box.bottom; ++i) {
        std::u16string_view rest = lines_[i];
        std::int32_t x = box.left;
        for (;;) {
            const std::size_t tab = rest.find(u'\t');
            const std::u16string_view piece = rest.substr(0, tab);
            if (!piece.empty() && x < box.right)
                context.DrawText(piece, {x, y, box.right, y + lineHeight}, font, colour,
                                 UIA::Painter::kAlignLeft | UIA::Painter::kAlignTop);
            if (tab == std::u16string_view::npos) break;
            x = box.left + NextTabStop(x - box.left + font->MeasureText(piece));
            rest.remove_prefix(tab + 1);
        }
        y += lineHeight;
    }
}

} // namespace MV::MWL
