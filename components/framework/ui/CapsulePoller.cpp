/*
 * Ties a control to one parameter, in both directions. SetCapsule attaches the parameter and takes
 * a poll bit; PollForDisplay then tells the control when to redraw, and the Submit methods turn
 * input into undo records rather than writing the parameter directly. BeginTouch and EndTouch
 * bracket a gesture for host automation. Drag events pass through PayloadOf and Accepts before a
 * drop makes a connection. Detaching undoes these ties in a fixed order, and without a parameter
 * the polls and submissions return false.
 */
#include "components/framework/ui/CapsulePoller.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/framework/ParameterUndoRecord.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormContainer.h"
#include "mgl/src/Forms/Frame.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"

#include "uia/events/Events.h"

#include <cmath>

namespace MV::TAV::GUI {

namespace {

constexpr float kModulationAmount = 0.5f;
constexpr float kSwitchThreshold = 0.5f;

// Null passes through, so callers need one test for both a missing database and a missing
// real-time part.
DB::RealTimeControlDB* RealTimeOf(DB::Database* db) {
    return db != nullptr ? db->GetRealTimeControlDB() : nullptr;
}

template <class T>
bool Submit(CapsulePoller& poller, COMP::ParameterBase& capsule, T value) {
    // The cast checks the real type behind the reported kind; on a mismatch no record is made. The
    // record only carries the new value, and the parameter is not written here.
    auto* typed = dynamic_cast<COMP::Parameter<T>*>(&capsule);
    if (typed == nullptr) return false;
    // Parameter writes are taken by the audio thread before its next block: no lock of the running chain.
    return poller.PerformCommand(std::make_unique<ParameterUndoRecord<T>>(*typed, value), DB::AudioChange::Parameters);
}

} // namespace

bool ParameterTraits::IsAssignable(const COMP::ParameterBase& parameter) {
    return parameter.HasFlag(COMP::ParameterFlag::kAutomatable);
}

bool ParameterTraits::IsModulatable(const COMP::ParameterBase& parameter) {
    const std::uint32_t flags = parameter.GetFlags();
    constexpr std::uint32_t needed = COMP::ParameterFlag::kAutomatable | COMP::ParameterFlag::kDrawsRange;
    // Comparing with the whole mask demands both flags; a test for non-zero would let a parameter
    // with just one of them through. The host flag rules a parameter out even when both are set.
    return (flags & needed) == needed && (flags & COMP::ParameterFlag::kHostFlag) == 0;
}

CapsulePoller::~CapsulePoller() {
    // Detaching calls into the parameter to end a touch and release the bit, so an attached
    // parameter must still exist when the poller is destroyed.
    DetachCapsule();
}

DB::Database* CapsulePoller::GetDatabase() const {
    return capsule_ != nullptr ? capsule_->GetDatabase() : nullptr;
}

void CapsulePoller::SetCapsule(COMP::ParameterBase* capsule) {
    // Setting the same parameter again keeps its poll bit and any touch in progress, and only
    // refreshes the control.
    if (capsule == capsule_) {
        if (capsule_ != nullptr) Refresh();
        return;
    }
    DetachCapsule();
    // With null the poller stays detached, and Refresh is not called.
    if (capsule == nullptr) return;
    capsule_ = capsule;
    readsData_ = capsule->ReadsData();
    // A bit of 0 means none was obtained: the poller stays attached, but PollChanged then returns
    // false.
    pollBit_ = capsule->AllocatePollerBit();
    // Marked after the bit is taken, so that the next poll can report the newly attached parameter
    // as changed.
    capsule->MarkAllChanged();
    Refresh();
}

void CapsulePoller::DetachCapsule() {
    if (capsule_ == nullptr) return;
    // Must come before capsule_ is cleared: EndTouch notifies the host through that pointer, and
    // would otherwise return without doing so.
    EndTouch();
    if (pollBit_ != 0) capsule_->ReleasePollerBit(pollBit_);
    pollBit_ = 0;
    capsule_ = nullptr;
    readsData_ = false;
    // A change held back for the old parameter must not cause a redraw for the next one.
    heldChange_ = false;
}

bool CapsulePoller::PollChanged() {
    if (capsule_ == nullptr) return false;
    // Only a parameter whose value the effect itself moves (a lamp, a knob the effect snaps) has anything to read
    // back. For the others a read-back could only race a write from another thread and put the older value back.
    if (readsData_) capsule_->Poll();
    if (pollBit_ == 0) return false;
    // Most polls find nothing changed: a plain read tells so without the locked write of TakeChanged, which would
    // take the parameter's line from the thread that sets it, every tick. A change made after the read is still
    // marked and seen at the next poll.
    if ((capsule_->GetChangedBits() & pollBit_) == 0) return false;
    return capsule_->TakeChanged(pollBit_);
}

// While the control is held, changes are remembered instead of shown. If a poll finds a change
// during a hold and the first poll after release finds none, that later poll still returns true,
// once. changedOut receives the raw result even while held.
bool CapsulePoller::PollForDisplay(bool held, bool* changedOut) {
    const bool changed = PollChanged();
    if (changedOut != nullptr) *changedOut = changed;
    if (held) {
        heldChange_ = heldChange_ || changed;
        return false;
    }
    const bool show = changed || heldChange_;
    heldChange_ = false;
    return show;
}

float CapsulePoller::GetValue() const {
    return capsule_ != nullptr ? capsule_->GetValueFloat() : 0.0f;
}

void CapsulePoller::BeginTouch() {
    // A second begin within the same touch is ignored, so the host automation gets one BeginTouch
    // for each gesture.
    if (capsule_ == nullptr || touching_) return;
    touching_ = true;
    if (DB::RealTimeControlDB* rt = RealTimeOf(GetDatabase())) rt->GetHostAutomation().BeginTouch(*capsule_);
}

void CapsulePoller::EndTouch() {
    if (!touching_) return;
    // Cleared before the tests below, so the touch ends even when there is no parameter or
    // database to notify.
    touching_ = false;
    if (capsule_ == nullptr) return;
    if (DB::RealTimeControlDB* rt = RealTimeOf(GetDatabase())) rt->GetHostAutomation().NotifyHost(*capsule_);
}

bool CapsulePoller::SubmitFloat(float value) {
    // NaN and infinities stop here, before std::lround, which has no meaningful result for them,
    // and before they can enter an undo record.
    if (capsule_ == nullptr || !std::isfinite(value)) return false;
    switch (capsule_->GetKind()) {
    case COMP::ParameterKind::Float:
        return Submit<float>(*this, *capsule_, value);
    case COMP::ParameterKind::Int:
        // Rounds to the nearest integer, halves away from zero: 2.4 gives 2, 2.5 gives 3.
        return Submit<std::int32_t>(*this, *capsule_, static_cast<std::int32_t>(std::lround(value)));
    case COMP::ParameterKind::Bool:
        // The value must lie above the threshold: 0.5 itself gives off, 0.51 gives on.
        return Submit<bool>(*this, *capsule_, value > kSwitchThreshold);
    }
    return false;
}

bool CapsulePoller::SubmitInt(std::int32_t value) {
    if (capsule_ == nullptr) return false;
    switch (capsule_->GetKind()) {
    case COMP::ParameterKind::Float:
        // A float holds whole numbers exactly up to 16777216; beyond that neighbouring integers
        // can merge, as 16777217 becomes 16777216.
        return Submit<float>(*this, *capsule_, static_cast<float>(value));
    case COMP::ParameterKind::Int:
        return Submit<std::int32_t>(*this, *capsule_, value);
    case COMP::ParameterKind::Bool:
        // Negative numbers switch on as well; only 0 is off.
        return Submit<bool>(*this, *capsule_, value != 0);
    }
    return false;
}

bool CapsulePoller::SubmitBool(bool on) {
    if (capsule_ == nullptr) return false;
    switch (capsule_->GetKind()) {
    case COMP::ParameterKind::Float:
        return Submit<float>(*this, *capsule_, on ? 1.0f : 0.0f);
    case COMP::ParameterKind::Int:
        return Submit<std::int32_t>(*this, *capsule_, on ? 1 : 0);
    case COMP::ParameterKind::Bool:
        return Submit<bool>(*this, *capsule_, on);
    }
    return false;
}

// The slot serves both ways: it is what a drag from this control carries, and what Accepts
// compares an incoming slot with.
void CapsulePoller::SetControllerSlot(std::int32_t slot, bool dragEnabled) {
    controllerSlot_ = slot;
    dragEnabled_ = dragEnabled;
}

COMP::Component* CapsulePoller::OwnerOfCapsule() const {
    return capsule_ != nullptr ? capsule_->GetOwner() : nullptr;
}

// Returns -1 when there is no database, no entry or a negative slot. The sign is tested before the
// cast to std::size_t, which would turn -1 into a huge index.
int CapsulePoller::ControllerOfSlot(std::int32_t slot) const {
    DB::RealTimeControlDB* rt = RealTimeOf(GetDatabase());
    const DB::ControllerEntry* entry =
        rt != nullptr && slot >= 0 ? rt->GetLayer().GetController(static_cast<std::size_t>(slot)) : nullptr;
    return entry != nullptr ? entry->GetNumber() : -1;
}

// Shared by drag-over and drop, so both apply the same rules; the dropping flag matters only for
// the container payload. The format id is matched before each static_cast, which itself checks
// nothing.
bool CapsulePoller::Accepts(const UIA::DragDropData& payload, bool dropping) const {
    if (payload.type == UIA::GetInternalFormatId(DragDropControlAssignmentData::kFormatName)) {
        const auto& a = static_cast<const DragDropControlAssignmentData&>(payload);
        const std::int32_t s = a.controllerSlot;
        // The unsigned cast puts negative slots outside the elements too: -1 becomes 4294967295.
        const bool fromOutsideTheElements = static_cast<std::uint32_t>(s) >= ControllerSlot::kElementCount;
        // A control refuses its own slot. A slot from within the elements may go only to a control
        // that has no slot itself, while one from outside may also go to a control that has one.
        if (s == controllerSlot_ || !(fromOutsideTheElements || controllerSlot_ == ControllerSlot::kNone)) return false;
        // Moving a controller onto one of the foot controller's own elements needs element entries that the
        // remote-control database does not keep; such a drop is refused rather than accepted and ignored.
        if (DB::ControllerNumberToControlIndex(controllerSlot_) != DB::AELayer::kNoControlIndex) return false;
        // A controller still to be learned has no number to assign yet.
        const std::int32_t controller = a.assignment != nullptr ? a.assignment->controller : ControllerOfSlot(s);
        // ControllerOfSlot reports a missing entry as -1, which is refused here together with a
        // negative number in the assignment.
        return capsule_ != nullptr && controller >= 0;
    }
    if (payload.type == UIA::GetInternalFormatId(DragDropModulationConnectionData::kFormatName)) {
        const auto& m = static_cast<const DragDropModulationConnectionData&>(payload);
        // DropPayload dereferences both the source and capsule_ without testing them again, so
        // neither null check may be removed.
        return capsule_ != nullptr && m.source != nullptr && ParameterTraits::IsModulatable(*capsule_);
    }
    if (payload.type == UIA::GetInternalFormatId(CombinatorDragDropConnectionData::kFormatName)) {
        if (capsule_ == nullptr) return false;
        // A container links the parameters of its own chain (and its own): a drag over any other control ends
        // without a connection.
        const COMP::Component* box = static_cast<const CombinatorDragDropConnectionData&>(payload).GetComponent();
        const COMP::Component* owner = OwnerOfCapsule();
        // A drag over the control needs its parameter's owner to be the container or lie inside
        // it. The drop itself skips that test, so ConnectTo is called for any attached parameter.
        return dropping || (box != nullptr && (owner == box || box->ContainsComponent(owner)));
    }
    return false;
}

bool CapsulePoller::DropPayload(UIA::DragDropData& payload) {
    // Asked again at the drop, since the state may have changed since the last drag-over. Passing
    // it guarantees that capsule_ is set for the code below.
    if (!Accepts(payload, true)) return false;
    DB::RealTimeControlDB* rt = RealTimeOf(GetDatabase());
    if (payload.type == UIA::GetInternalFormatId(DragDropControlAssignmentData::kFormatName)) {
        const auto& a = static_cast<const DragDropControlAssignmentData&>(payload);
        // Accepts can pass without a database when the payload brings its own assignment, so this
        // test is still needed.
        if (rt == nullptr) return false;
        const std::int32_t controller =
            a.assignment != nullptr ? a.assignment->controller : ControllerOfSlot(a.controllerSlot);
        (void)rt->GetRemoteControl().AssignChecked(controller, *capsule_, 0.0f, 1.0f);
        return true;
    }
    if (payload.type == UIA::GetInternalFormatId(DragDropModulationConnectionData::kFormatName)) {
        if (rt == nullptr) return false;
        // The new connection starts at the fixed amount of 0.5.
        rt->GetModulation().SetConnection(*static_cast<DragDropModulationConnectionData&>(payload).source, *capsule_,
                                          kModulationAmount);
        return true;
    }
    // The container tool connects its slot itself; the drop then goes on to the control as well.
    static_cast<CombinatorDragDropConnectionData&>(payload).ConnectTo(*capsule_);
    return false;
}

UIA::DragDropData* CapsulePoller::PayloadOf(const UIA::DragDropRequestEventData& drag) {
    // Formats are tried in this order and the first one present wins, so a drag carrying several
    // is handled as a controller assignment first.
    for (const char* name : {DragDropControlAssignmentData::kFormatName, DragDropModulationConnectionData::kFormatName,
                             CombinatorDragDropConnectionData::kFormatName})
        if (UIA::DragDropData* payload = drag.GetInternalData(UIA::GetInternalFormatId(name))) return payload;
    return nullptr;
}

bool CapsulePoller::StartAssignmentDrag() {
    // Each step towards the window tolerates null; if a link is missing, the drag is started with
    // a null window.
    MGL::Form* form = GetControl()->GetForm();
    MGL::FormContainer* host = form != nullptr ? form->GetHost() : nullptr;
    MGL::Frame* frame = host != nullptr ? host->GetFrame() : nullptr;
    UIA::WindowBase* window = frame != nullptr ? frame->GetWindow() : nullptr;
    // The null assignment makes the receiving control look the controller up by slot. The payload
    // is a local object, valid only until this method returns.
    DragDropControlAssignmentData payload(controllerSlot_, nullptr);
    (void)UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window);
    return true;
}

// True means the event was used here; false leaves it to the caller.
bool CapsulePoller::HandleAssignmentEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
        if (mouse->button != UIA::MouseButtonBit::Left || mouse->action == UIA::ButtonAction::Released) return false;
        // The press is left unhandled when there is no slot to drag or dragging is turned off, so
        // the control can still use it.
        if (controllerSlot_ == ControllerSlot::kNone || !dragEnabled_) return false;
        return StartAssignmentDrag();
    }
    case UIA::Event::DragOver: {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        const UIA::DragDropData* payload = PayloadOf(*drag);
        // An unknown or refused payload returns before AcceptEffect, so no drop effect is offered
        // for it.
        if (payload == nullptr || !Accepts(*payload, false)) return false;
        (void)drag->AcceptEffect(GetControl(), UIA::DropEffect::Link);
        return true;
    }
    case UIA::Event::Drop: {
        auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        UIA::DragDropData* payload = PayloadOf(*drag);
        return payload != nullptr && DropPayload(*payload);
    }
    default:
        return false;
    }
}

} // namespace MV::TAV::GUI
