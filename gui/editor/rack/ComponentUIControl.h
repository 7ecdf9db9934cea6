#pragma once
// The control that shows a component's view inside a rack frame: a sub-form control hosting the view form of the
// component's current view mode. The component owns its views; the control only hosts one and lets go of it
// (reset, without a host) when it is destroyed or shows another form. A component without a view form of its own
// shows a plain face plate with its name, which selects the component on a click (Ctrl adds it to the selection)
// and drags it in the rack, as a view does.

#include "components/framework/ui/NestedViews.h"
#include "mgl/src/Detail/TextItem.h"

#include "uia/dragdrop/DragDrop.h"

namespace MV::TAV::COMP {
class Component;
}

namespace MV::TAV::GUI {

class ComponentUIControl : public COMP::HostedViewControl {
public:
    static constexpr const char* kClassName = "ComponentUIControl";
    // The face plate of a component without a view form.
    static constexpr std::uint32_t kFacePlateFormId = 9074;
    static constexpr std::int32_t kNameFont = 3;
    static constexpr std::int32_t kNameLeft = 14;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    bool HandleEvent(std::uint32_t code, void* data) override;

    // The component's view form, or null when it has none.
    [[nodiscard]] static MGL::Form* GetViewForm(COMP::Component* component);

private:
    class PlateDrag final : public UIA::DropSource {
    public:
        bool CanStartDrag(const UIA::MouseEventData& /*record*/) override { return true; }
    };
    [[nodiscard]] bool ShowsFacePlate() const { return GetHostedView() == nullptr && GetFormId() == kFacePlateFormId; }

    PlateDrag plateDrag;
    MGL::DETAIL::TextItem nameText;
    bool nameFont = false;
};

} // namespace MV::TAV::GUI
