#pragma once
// The plain tooltip-carrying controls that forms place by class name, and the read-only text control in which the
// editor's form manager shows every tooltip. Their tips show on hover only.

#include "gui/controls/hints/HintBase.h"
#include "gui/controls/rack/SavePresetSwitch.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"

#include <string>

namespace MV::TAV::GUI {

// One hint text per control, set by code or taken from the control's stored hint when it is loaded.
template <class T>
class HintTextControl : public HintBase<T> {
public:
    [[nodiscard]] bool ShowsHintOnPress() const override { return false; }
    bool GetHintText(std::u16string& text) const override {
        text = hintText;
        return HasHint();
    }
    [[nodiscard]] bool HasHint() const override { return !hintText.empty(); }
    void SetHint(std::u16string text) { hintText = std::move(text); }
    [[nodiscard]] const std::u16string& GetHint() const { return hintText; }
    void SetForm(MGL::Form* form) override {
        HintBase<T>::SetForm(form);
        if (hintText.empty()) hintText = MGL::Control::GetHintText();
    }

private:
    std::u16string hintText;
};

class HintSelector : public HintTextControl<MGL::SelectorControl> {};
class HintSwitch : public HintTextControl<MGL::SwitchControl> {};
class HintLabel : public HintTextControl<MGL::LabelControl> {};
// The browser's save-preset button with its tooltip.
class TavSavePresetSwitch : public HintTextControl<PM::GUI::SavePresetSwitch> {};

// The tooltip itself: multi-line, read-only, on its own background, never scrolled.
class HintControl : public MGL::TextEditControl {
public:
    static constexpr std::int32_t kFontId = 14;
    static constexpr std::uint32_t kBackgroundPicture = 709;

    void SetForm(MGL::Form* form) override;
};

// "HintSelector", "HintSwitch", "HintLabel" and "TavSavePresetSwitch".
void RegisterHintControls();

} // namespace MV::TAV::GUI
