#pragma once
// The frame around one component in the rack view: a sub-form control of the rack form (RackFrameControl) hosting
// a RackFrame form, which shows the component's On/Off switch, its view-size buttons, its selection lamp and, in a
// ComponentUIControl, the component's own view. The frame is as tall as the view, so frames of different sizes
// stack. The frame only points at the component; the rack document owns it.

#include "gui/editor/rack/ComponentUIControl.h"

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Forms/Form.h"

namespace MV::MGL {
class SwitchControl;
}

namespace MV::TAV::COMP {
class Component;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::GUI {

class RackFrame final : public MGL::Form, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "RackFrame";
    // Controls of the frame's form.
    static constexpr std::int32_t kOnOffId = 1;
    static constexpr std::int32_t kViewId = 2;
    static constexpr std::int32_t kSizeButtonId = 3;
    static constexpr std::int32_t kBigButtonId = 4;
    static constexpr std::int32_t kSelectionId = 5;
    static constexpr std::int32_t kButtonGap = 1;
    static constexpr std::int32_t kTopWithoutSwitch = 2;
    static constexpr std::int32_t kGapBelowSwitch = 3;
    // The outline of a selected component's view: pixels wide, and the skin's accent.
    static constexpr std::int32_t kSelectionOutline = 2;
    static constexpr std::uint32_t kSelectionColour = 0xFFF0A23B;

    void OnLoaded() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void ArrangeControls();

    void SetComponent(COMP::Component* c) { component = c; }
    [[nodiscard]] COMP::Component* GetComponent() const { return component; }
    void SetOnOffParameter(COMP::ParameterBase* p) { onOffParameter = p; }
    [[nodiscard]] COMP::ParameterBase* GetOnOffParameter() const { return onOffParameter; }
    [[nodiscard]] ComponentUIControl* GetViewControl() const { return viewControl; }

private:
    [[nodiscard]] MGL::SwitchControl* Switch(std::int32_t id) const;
    void Hide(MGL::Control* control);
    void Show(MGL::Control* control, bool on);
    void WritePowerFromPlainSwitch();

    COMP::Component* component = nullptr;
    COMP::ParameterBase* onOffParameter = nullptr;
    ComponentUIControl* viewControl = nullptr;
    MGL::SwitchControl* selectionIndicator = nullptr;
    MGL::SwitchControl* onOffSwitch = nullptr;
    MGL::SwitchControl* sizeButton = nullptr;
    MGL::SwitchControl* bigButton = nullptr;
    bool bound = false;
    bool outlined = false;
};

class RackFrameControl final : public MGL::SubFormControl {
public:
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool ProcessEvent(std::uint32_t code, void* data) override { return HandleEvent(code, data); }
    std::unique_ptr<MGL::Form> CreateForm() override;
    void SetForm(MGL::Form* form) override;

    void SetComponent(COMP::Component* c) { component = c; }
    [[nodiscard]] COMP::Component* GetComponent() const { return component; }
    [[nodiscard]] RackFrame* GetFrame() const { return dynamic_cast<RackFrame*>(GetEmbeddedForm()); }

private:
    COMP::Component* component = nullptr;
};

} // namespace MV::TAV::GUI
