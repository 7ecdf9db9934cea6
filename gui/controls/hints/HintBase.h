#pragma once
// Wraps a widget-library control so that resting the mouse on it (or, where the class allows, pressing it) asks
// the editor's form manager for its tooltip. A control whose form has no editor form manager takes no part.

#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/hints/HintOwner.h"
#include "mgl/src/Forms/Form.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

// The editor form manager that hosts a control's form, or null.
[[nodiscard]] TolvarFormManagerBase* FindFormManager(const MGL::Control& control);

template <class T>
class HintBase : public T, public HintOwner {
public:
    using T::T;

    [[nodiscard]] virtual bool ShowsHintOnHover() const { return IsHintEnabled(); }
    [[nodiscard]] virtual bool ShowsHintOnPress() const { return IsHintEnabled(); }
    [[nodiscard]] virtual bool PassesEventsToControl() const { return true; }

    bool HandleEvent(std::uint32_t code, void* data) override {
        // Only pointer events reach the hint; the manager's lookup walks the host chain, too costly for every tick.
        const bool pointer = code == UIA::Event::MouseButton || code == UIA::Event::MouseMove ||
                             code == UIA::Event::MouseEnter || code == UIA::Event::MouseLeave;
        TolvarFormManagerBase* manager = pointer ? FindFormManager(*this) : nullptr;
        switch (code) {
        case UIA::Event::MouseButton: {
            const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
            if (mouse.button != UIA::MouseButtonBit::Left) break;
            if (mouse.action == UIA::ButtonAction::Pressed && manager != nullptr && ShowsHintOnPress()) {
                this->SetCapture();
                manager->RequestHint(this, false);
            } else if (mouse.action == UIA::ButtonAction::Released && manager != nullptr) {
                manager->CancelHint(this, true);
            }
            break;
        }
        case UIA::Event::MouseMove:
        case UIA::Event::MouseEnter:
            if (manager != nullptr && ShowsHintOnHover()) manager->RequestHint(this, true);
            break;
        case UIA::Event::MouseLeave:
            if (manager != nullptr) manager->CancelHint(this, true);
            break;
        default:
            break;
        }
        return PassesEventsToControl() && T::HandleEvent(code, data);
    }

    void DetachFromForm() override {
        if (TolvarFormManagerBase* manager = FindFormManager(*this)) manager->CancelHint(this, true);
        T::DetachFromForm();
    }

    [[nodiscard]] MGL::Control* GetControl() override { return this; }
};

} // namespace MV::TAV::GUI
