#pragma once
// The scroll bar: a Bar of a decrement Button "dec", a Slider "value" that holds the scroll model and the thumb,
// and an increment Button "inc". The buttons step by one while held (with the Button's repeat timing), the wheel
// steps by one a notch, and with auto-hide the bar takes part in layout only while there is something to scroll.

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/controls/Slider.h"
#include "driver/mwl/widgets/Bar.h"

#include <functional>

namespace MV::MWL {

class Scrollbar : public Bar {
public:
    Scrollbar();
    ~Scrollbar() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"Scrollbar"; }
    Scrollbar& Init(bool horizontal, std::int32_t range, std::int32_t page, const char* styleClass);

    [[nodiscard]] std::int32_t GetRange() const { return slider_->GetRange(); }
    [[nodiscard]] std::int32_t GetPage() const { return slider_->GetPage(); }
    [[nodiscard]] std::int32_t GetValue() const { return slider_->GetValue(); }
    [[nodiscard]] std::int32_t GetMaxValue() const { return slider_->GetMaxValue(); }
    void SetRange(std::int32_t range, std::int32_t page);
    void SetValue(std::int32_t value, bool notify) { slider_->SetValue(value, notify); }
    void ScrollBy(std::int32_t delta);
    // The least scrolling that brings the position into the page; nothing for a negative index.
    void ScrollIntoView(std::int32_t index);
    // Switching it on applies it at once; switching it off leaves the bar as it is.
    void SetAutoHide(bool on);
    [[nodiscard]] bool HasAutoHide() const { return autoHide_; }
    void UpdateAutoHide();

    [[nodiscard]] Button* GetDecButton() const { return dec_; }
    [[nodiscard]] Button* GetIncButton() const { return inc_; }
    [[nodiscard]] Slider* GetSlider() const { return slider_; }

    void OnWheel(const WheelData& data) override;

    std::function<void(const UIA::MouseEventData*)> onThumbPressed;
    std::function<void(std::int32_t value)> onValueChanged;
    std::function<void(const UIA::MouseEventData*)> onReleased;

private:
    Button* MakeStepButton(std::u16string_view name, std::int32_t step);

    Button* dec_ = nullptr;
    Button* inc_ = nullptr;
    Slider* slider_ = nullptr;
    bool autoHide_ = false;
};

} // namespace MV::MWL
