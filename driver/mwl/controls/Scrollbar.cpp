#include "driver/mwl/controls/Scrollbar.h"

namespace MV::MWL {

Button* Scrollbar::MakeStepButton(std::u16string_view name, std::int32_t step) {
    auto* button = new Button();
    AddChild(button, name);
    button->onPressed = [this, step](const ButtonEvent&, const UIA::MouseButtonEventData&) { ScrollBy(step); };
    button->onHoldRepeat = [this, step] { ScrollBy(step); };
    button->SetFlags(WidgetFlag::TakesButton1, WidgetFlag::FocusScope);
    return button;
}

Scrollbar::Scrollbar() {
    dec_ = MakeStepButton(u"dec", -1);
    slider_ = new Slider();
    AddChild(slider_, u"value");
    slider_->GetThumb()->onPressed = [this](const UIA::MouseEventData* e) {
        if (onThumbPressed) onThumbPressed(e);
    };
    slider_->onValueChanged = [this](std::int32_t value, float) {
        if (onValueChanged) onValueChanged(value);
    };
    slider_->onReleased = [this](const UIA::MouseEventData* e) {
        if (onReleased) onReleased(e);
    };
    slider_->SetFlags(WidgetFlag::TakesButton1, WidgetFlag::FocusScope);
    inc_ = MakeStepButton(u"inc", +1);
    SetStretchChild(1);
    SetFlags(0, WidgetFlag::FocusScope);
    layoutHook = [](Bar& bar) { bar.AdoptChildLimits(); };
    Invalidate();
}

Scrollbar::~Scrollbar() {
    onReleased = nullptr;
    onValueChanged = nullptr;
    onThumbPressed = nullptr;
}

Scrollbar& Scrollbar::Init(bool horizontal, std::int32_t range, std::int32_t page, const char* styleClass) {
    Bar::Init(horizontal ? BarDirection::LeftToRight : BarDirection::TopToBottom, styleClass);
    slider_->Init(horizontal, range, page, styleClass);
    dec_->Init(u"", styleClass);
    inc_->Init(u"", styleClass);
    const WidgetSize thumb = slider_->GetThumb()->GetMinimumSize();
    const WidgetSize own = GetMinimumSize();
    const std::int32_t spacing = 2 * GetSpacing();
    if (horizontal)
        SetMinimumSize(thumb.width + spacing + inc_->GetWidth() + dec_->GetWidth(), own.height);
    else
        SetMinimumSize(own.width, thumb.height + spacing + inc_->GetHeight() + dec_->GetHeight());
    const WidgetSize min = GetMinimumSize();
    SetSize(min.width, min.height);
    UpdateAutoHide();
    return *this;
}

void Scrollbar::SetRange(std::int32_t range, std::int32_t page) {
    slider_->SetRange(range, page);
    UpdateAutoHide();
}

void Scrollbar::ScrollBy(std::int32_t delta) {
    slider_->ScrollBy(delta);
    UpdateAutoHide();
}

void Scrollbar::ScrollIntoView(std::int32_t index) {
    if (index < 0) return;
    const std::int32_t value = GetValue();
    if (index < value)
        SetValue(index, true);
    else if (index >= value + GetPage())
        SetValue(index - GetPage() + 1, true);
}

void Scrollbar::SetAutoHide(bool on) {
    autoHide_ = on;
    if (on) UpdateAutoHide();
}

void Scrollbar::UpdateAutoHide() {
    if (autoHide_) SetShown(GetRange() > GetPage());
}

void Scrollbar::OnWheel(const WheelData& data) {
    const bool horizontal = GetDirection() == BarDirection::LeftToRight || GetDirection() == BarDirection::RightToLeft;
    ScrollBy(data.notches * (horizontal ? -1 : 1));
}

} // namespace MV::MWL
