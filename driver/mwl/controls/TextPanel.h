#pragma once
// A widget class W with a caption: the text, an optional width that follows it, and the panel drawer the class
// paints its panel and caption with. Buttons, labels, menu entries and switchers are TextPanels.

#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/Widget.h"

#include "uia/fonts/Font.h"

#include <string>
#include <string_view>

namespace MV::MWL {

template <class W>
class TextPanel : public WidgetTemplate<W> {
public:
    // Replaces the caption (a repaint when it changed); with auto-width the width follows it in any case.
    void SetText(std::u16string_view text) {
        if (text != caption_) {
            caption_ = text;
            this->MarkDirty();
        }
        FitWidthToCaption();
    }
    [[nodiscard]] const std::u16string& GetText() const { return caption_; }

    void SetAutoWidth(bool on) {
        autoWidth_ = on;
        FitWidthToCaption();
    }
    [[nodiscard]] bool HasAutoWidth() const { return autoWidth_; }

    void ApplyStyle() override {
        Widget::ApplyStyle();
        FitWidthToCaption();
    }

    PanelDrawer drawer;

protected:
    // The caption's first line in the widget's font, with the left and right margins; the limits still apply.
    void FitWidthToCaption() {
        if (!autoWidth_) return;
        UIA::Font* font = this->GetFont();
        const std::int32_t text = font != nullptr ? font->MeasureText(caption_) : 0;
        const GP::Rect& m = this->GetMargins();
        this->SetSize(m.left + text + m.right, this->GetHeight());
    }

private:
    std::u16string caption_;
    bool autoWidth_ = false;
};

} // namespace MV::MWL
