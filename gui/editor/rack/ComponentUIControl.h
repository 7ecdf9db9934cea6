#pragma once
// The control that shows a component's view inside a rack frame: a sub-form control hosting the view form of the
// component's current view mode. The component owns its views; the control only hosts one and lets go of it
// (reset, without a host) when it is destroyed or shows another form. A component without a view form of its own
// shows a plain face plate with its name, which selects the component on a click (Ctrl adds it to the selection)
// and drags it in the rack, as a view does.

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Detail/TextItem.h"

#include "uia/dragdrop/DragDrop.h"

namespace MV::TAV::COMP {
class Component;
}

namespace MV::TAV::GUI {

class ComponentUIControl : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "ComponentUIControl";
    // The face plate of a component without a view form.
    static constexpr std::uint32_t kFacePlateFormId = 9074;
    static constexpr std::int32_t kNameFont = 3;
    static constexpr std::int32_t kNameLeft = 14;

    ComponentUIControl() = default;
    ~ComponentUIControl() override;

    std::unique_ptr<MGL::Form> CreateForm() override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    void ForgetForm(MGL::Form* form) override;
    bool HandleEvent(std::uint32_t code, void* data) override;

    void SetComponent(COMP::Component* c) { component = c; }
    [[nodiscard]] COMP::Component* GetComponent() const { return component; }
    // The component's view form, or null when it has none.
    [[nodiscard]] static MGL::Form* GetViewForm(COMP::Component* component);

protected:
    [[nodiscard]] bool OwnsEmbeddedForm(const MGL::Form& form) const override;

private:
    COMP::Component* component = nullptr;
    // The component's view while the control hosts it; never deleted here.
    MGL::Form* hostedView = nullptr;
    class PlateDrag final : public UIA::DropSource {
    public:
        bool CanStartDrag(const UIA::MouseEventData& /*record*/) override { return true; }
    };
    [[nodiscard]] bool ShowsFacePlate() const { return hostedView == nullptr && GetFormId() == kFacePlateFormId; }

    PlateDrag plateDrag;
    MGL::DETAIL::TextItem nameText;
    bool nameFont = false;
};

} // namespace MV::TAV::GUI
