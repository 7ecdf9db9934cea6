#pragma once
// The part of a parameter-bound control that follows its parameter (the capsule) without notifications: it holds
// one of the parameter's poller bits and asks on every timer tick whether the value changed since it last looked.
// It is also the control's undo subscriber (every user change is an undoable parameter record), its line to host
// automation (begin and end of a user's edit) and the drop target for controller assignments and modulation
// connections dragged onto the control.
//
// Threads: GUI thread only. The parameter's change bits are set by whichever thread changes the value (the audio
// thread among them); the poller takes its own bit with one atomic step, so a change made meanwhile is never lost
// to it or to another poller of the same parameter.

#include "components/framework/ui/DragPayloads.h"
#include "rack/database/BlockingUndoSubscriber.h"

#include <cstdint>

namespace MV::MGL {
class Control;
}

namespace MV::TAV::COMP {
class Component;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::GUI {

namespace ParameterTraits {
// Offered to host automation and controller assignment.
[[nodiscard]] bool IsAssignable(const COMP::ParameterBase& parameter);
// A modulation source may drive it: automatable and drawing its modulation range, without the host flag.
[[nodiscard]] bool IsModulatable(const COMP::ParameterBase& parameter);
} // namespace ParameterTraits

// Controller slots of the assignment drags: slot s is the controller at place s of the assignment layer's list;
// 0 to 11 are the on-screen foot controller's elements.
namespace ControllerSlot {
constexpr std::int32_t kNone = -1;
constexpr std::int32_t kElementCount = 12;
} // namespace ControllerSlot

class CapsulePoller : public DB::BlockingUndoSubscriber {
public:
    CapsulePoller() = default;
    CapsulePoller(const CapsulePoller&) = delete;
    CapsulePoller& operator=(const CapsulePoller&) = delete;
    // Ends a touch in progress and gives the poller bit back.
    ~CapsulePoller() override;

    // The database of the attached parameter's component; null without one.
    [[nodiscard]] DB::Database* GetSubscriberDatabase() const override { return GetDatabase(); }
    [[nodiscard]] virtual DB::Database* GetDatabase() const;
    // Called once a parameter is attached: the control shows it.
    virtual void Refresh() {}
    // The control that owns the poller (the same answer as its hint part's).
    [[nodiscard]] virtual MGL::Control* GetControl() = 0;

    // Attaches (detaching from a previous parameter first), takes a poller bit and marks every poller of the
    // parameter changed, then Refresh. Null detaches.
    void SetCapsule(COMP::ParameterBase* capsule);
    void DetachCapsule();
    [[nodiscard]] bool HasCapsule() const { return capsule_ != nullptr; }
    [[nodiscard]] COMP::ParameterBase* GetCapsule() const { return capsule_; }
    // 0 when all 31 bits of the parameter were taken: the control then never follows it.
    [[nodiscard]] std::int32_t GetPollBit() const { return pollBit_; }

    // Lets a parameter that the effect moves read its value back, then takes this poller's change bit: true when
    // the value changed since the last call. False without parameter.
    bool PollChanged();
    // For the control's timer: true when it should show the parameter now. While `held` (the user holds the
    // control) a change is kept back and reported by the first poll after the hold, so the control never stays
    // behind a value that was changed meanwhile. `changed`, when given, learns whether this poll saw a change.
    bool PollForDisplay(bool held, bool* changed = nullptr);
    // The parameter's value as a float; 0 without parameter.
    [[nodiscard]] float GetValue() const;

    // The user starts or stops editing the parameter: host automation hears of it once per edit. A parameter
    // without automation slot is not reported; without parameter nothing happens.
    void BeginTouch();
    void EndTouch();
    [[nodiscard]] bool IsTouching() const { return touching_; }

    // The user's change as an undoable record of the parameter's own type: floats as they are, integers rounded,
    // switches on above one half. False when nothing was submitted (no parameter, or the history did not match).
    bool SubmitFloat(float value);
    bool SubmitInt(std::int32_t value);
    bool SubmitBool(bool on);

    void SetControllerSlot(std::int32_t slot, bool dragEnabled);
    [[nodiscard]] std::int32_t GetControllerSlot() const { return controllerSlot_; }
    [[nodiscard]] bool IsDragEnabled() const { return dragEnabled_; }

    // Controller-assignment drags and drops of modulation sources; the control calls it before its base class.
    // True when handled.
    bool HandleAssignmentEvent(std::uint32_t code, void* data);
    // The controller number of the layer's controller at that slot; -1 for none or one still to be learned.
    [[nodiscard]] int ControllerOfSlot(std::int32_t slot) const;
    // Whether a drag of this payload may drop here (the drag-over test, also used by the drop).
    [[nodiscard]] bool Accepts(const UIA::DragDropData& payload, bool dropping) const;
    // Carries out the drop of an accepted payload; true when it made an assignment or a connection.
    bool DropPayload(UIA::DragDropData& payload);

private:
    bool StartAssignmentDrag();
    // The first payload of the three kinds the drag offers, or null.
    [[nodiscard]] static UIA::DragDropData* PayloadOf(const UIA::DragDropRequestEventData& drag);
    [[nodiscard]] COMP::Component* OwnerOfCapsule() const;

    std::int32_t controllerSlot_ = ControllerSlot::kNone;
    bool dragEnabled_ = true;
    COMP::ParameterBase* capsule_ = nullptr;
    // The parameter's ReadsData, which its adaptor fixes for the parameter's life: asked once, not at every poll.
    bool readsData_ = false;
    std::int32_t pollBit_ = 0;
    bool touching_ = false;
    bool heldChange_ = false;
};

} // namespace MV::TAV::GUI
