#pragma once
// What the parameter-bound controls share over their library control: the poller part, the control's own listener
// that turns each user change into an undoable parameter record, the poll timer, host-automation touch for the
// whole of a user's gesture (drag, wheel, typing, a press), and the right-click parameter menu. Without an
// attached parameter a bound control behaves exactly as its library base.
//
// Threads: GUI thread only.

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/framework/ui/CapsulePoller.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

#include "uia/events/Events.h"

namespace MV::TAV::GUI {

// Values closer than this are the same value to a bound control.
constexpr float kBoundValueTolerance = 1e-20f;

// The instance's editor side for a parameter; null without an editor.
[[nodiscard]] UIDatabaseBase* UserInterfaceOf(const COMP::ParameterBase& parameter);
// Whether the next controller that moves is learned for the parameter.
[[nodiscard]] bool IsArmedForLearning(const COMP::ParameterBase& parameter);
// The highlight (the library's translucent yellow) a control wears while its parameter waits for a controller.
constexpr std::int32_t kLearnHighlight = 4;

template <class Base>
class BoundControl : public Base, public CapsulePoller {
public:
    // The poll subscription's timer id.
    static constexpr std::int32_t kPollTimer = 13088;

    BoundControl() = default;
    // The control's own value; the parameter's is CapsulePoller::GetValue.
    using Base::GetValue;

    [[nodiscard]] MGL::Control* GetControl() override { return this; }

    void SetForm(MGL::Form* form) override {
        Base::SetForm(form);
        if (!listening_) {
            this->AddListener(&self_);
            listening_ = true;
        }
        this->StartTimer(kPollTimer, PollDivider());
    }

    void DetachFromForm() override {
        // A control that leaves its form in the middle of an edit ends the host's touch.
        EndTouch();
        if (listening_) {
            this->RemoveListener(&self_);
            listening_ = false;
        }
        this->StopTimer(kPollTimer);
        Base::DetachFromForm();
    }

    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == UIA::Event::Timer) {
            const bool handled = Base::HandleEvent(code, data);
            if (HasCapsule()) Poll();
            return handled;
        }
        if (code == MGL::MglEvent::CaptureLost) {
            // The library ends the gesture; the touch ends with it even where a base class keeps it open.
            const bool handled = Base::HandleEvent(code, data);
            EndTouch();
            return handled;
        }
        if (code == UIA::Event::MouseButton) {
            auto& mouse = *static_cast<UIA::MouseButtonEventData*>(data);
            if (mouse.button == UIA::MouseButtonBit::Right && HandleRightButton(mouse)) return true;
            if (mouse.button == UIA::MouseButtonBit::Left && ConsumesLeftButton()) return true;
        }
        if (HandleAssignmentEvent(code, data)) return true;
        return Base::HandleEvent(code, data);
    }

    // Whether a right click may open the parameter menu.
    void SetMenuEnabled(bool on) { menuEnabled_ = on; }
    [[nodiscard]] bool IsMenuEnabled() const { return menuEnabled_; }

protected:
    // Timer ticks between polls, less one (0: every tick).
    [[nodiscard]] virtual std::int32_t PollDivider() const { return 1; }
    // Whether a change of the parameter waits (the user holds the control).
    [[nodiscard]] virtual bool IsHeld() const { return this->HasCapture(); }
    // The parameter changed: the control shows it.
    virtual void ShowParameter() = 0;
    // Every poll, after the change test; `changed` tells whether the parameter reported a change.
    virtual void AfterPoll(bool changed) { (void)changed; }
    // The control's own change notification (100001), with a parameter attached.
    virtual void OnUserChange(void* data) = 0;
    // Whether the control's gestures are reported to host automation.
    [[nodiscard]] virtual bool TouchesHost() const { return true; }
    // A right press or double click: true when consumed. The default opens the parameter menu where the
    // parameter offers one and consumes the press in every case.
    virtual bool HandleRightButton(UIA::MouseButtonEventData& mouse) {
        if (mouse.action != UIA::ButtonAction::Pressed) return false;
        this->ReleaseCapture();
        OpenParameterMenu(mouse);
        return true;
    }
    [[nodiscard]] virtual bool ConsumesLeftButton() const { return false; }

    // Opens the parameter menu at the event's point when the parameter is assignable or modulatable; true
    // when it opened.
    bool OpenParameterMenu(const UIA::MouseButtonEventData& mouse) {
        COMP::ParameterBase* parameter = GetCapsule();
        if (parameter == nullptr || !menuEnabled_) return false;
        if (!ParameterTraits::IsAssignable(*parameter) && !ParameterTraits::IsModulatable(*parameter)) return false;
        UIDatabaseBase* ui = UserInterfaceOf(*parameter);
        if (ui == nullptr) return false;
        GP::Point at{mouse.x, mouse.y};
        this->PointToScreen(at);
        ui->ShowParameterMenu(at, *parameter);
        return true;
    }

private:
    class SelfListener final : public MGL::ControlListener {
    public:
        explicit SelfListener(BoundControl& c)
            : control(c) {}
        bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override {
            return control.OnOwnEvent(controlId, code, data);
        }

    private:
        BoundControl& control;
    };

    void Poll() {
        bool changed = false;
        const bool show = PollForDisplay(IsHeld(), &changed);
        if (show) ShowParameter();
        AfterPoll(changed);
        // A parameter armed for learning shows it until a controller is learned or the learning is cancelled.
        const COMP::ParameterBase* parameter = GetCapsule();
        const bool armed = parameter != nullptr && IsArmedForLearning(*parameter);
        if (armed != learnShown_) {
            learnShown_ = armed;
            this->SetHighlight(-1, armed ? kLearnHighlight : 0);
        }
    }

    bool OnOwnEvent(std::int32_t controlId, std::uint32_t code, void* data) {
        if (controlId != this->GetId() || !HasCapsule()) return false;
        switch (code) {
        case MGL::Notify::GestureBegin:
            if (TouchesHost()) BeginTouch();
            return false;
        case MGL::Notify::GestureEnd:
            EndTouch();
            return false;
        case MGL::Notify::Action:
            OnUserChange(data);
            return false;
        default:
            return false;
        }
    }

    SelfListener self_{*this};
    bool listening_ = false;
    bool menuEnabled_ = true;
    bool learnShown_ = false;
};

} // namespace MV::TAV::GUI
