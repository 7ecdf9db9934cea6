/*
 * Maps controller numbers, from MIDI or the foot controller, to rack parameters. HandleController
 * applies an incoming value under the lock and, when a learn is armed, leaves the number in
 * atomics; ProcessPending later turns it into an assignment or a controller's number. Edits run as
 * undo commands, which call back into low-level methods such as Insert, Replace and
 * TakeController. Assignments refer to controllers by number, and to parameters by a pointer plus
 * stored names, so that RebindAssignments can find the parameter again. Helpers take the lock
 * while their caller already holds it, so it must be re-entrant.
 */
#include "rack/databases/AELayer.h"

#include "components/framework/Component.h"
#include "components/framework/StateIO.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UuidText.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::DB {

namespace {

constexpr float kOnThreshold = 0.5f;

// A value that is not finite becomes 0, because std::clamp would pass a NaN on to the parameter.
float ClampUnit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Inserts an assignment forward and takes it out backward; deleting is the same command turned round.
class AssignmentCommand final : public PM::UndoCommand {
public:
    AssignmentCommand(AELayer& l, std::size_t i, ControllerAssignment a, bool adds)
        : layer(l)
        , index(i)
        , assignment(std::move(a))
        , add(adds) {}
    // Insertion happens when the direction equals add: doing an addition, or undoing a deletion
    // (false == false). The other two cases erase at the same index, which hits the right
    // assignment as long as the history is replayed in strict order.
    bool Apply(bool forward, PM::UndoPhase) override {
        if (forward == add)
            layer.Insert(index, assignment);
        else
            layer.Erase(index);
        return true;
    }

private:
    AELayer& layer;
    std::size_t index;
    ControllerAssignment assignment;
    bool add;
};

class ChangeAssignmentCommand final : public PM::UndoCommand {
public:
    ChangeAssignmentCommand(AELayer& l, std::size_t i, ControllerAssignment before, ControllerAssignment after)
        : layer(l)
        , index(i)
        , oldState(std::move(before))
        , newState(std::move(after)) {}
    bool Apply(bool forward, PM::UndoPhase) override {
        // The stored states may carry an old target pointer; Replace ignores it and keeps the
        // present binding.
        layer.Replace(index, forward ? newState : oldState);
        return true;
    }

private:
    AELayer& layer;
    std::size_t index;
    ControllerAssignment oldState;
    ControllerAssignment newState;
};

// Puts an entry into the list forward and takes it out backward (or the other way round for a deletion). While the
// entry is out of the list the command keeps it, so that its address stays the one the editor knows.
class ControllerListCommand final : public PM::UndoCommand {
public:
    ControllerListCommand(AELayer& l, std::size_t i, std::unique_ptr<ControllerEntry> e, bool adds)
        : layer(l)
        , index(i)
        , held(std::move(e))
        , add(adds) {}
    // The entry itself moves between the list and the command and is not rebuilt, because a
    // ControllerSettingsCommand elsewhere in the history may hold a reference to it. The result is
    // false when there is no entry to insert or when TakeController refuses the index.
    bool Apply(bool forward, PM::UndoPhase) override {
        if (forward == add) {
            if (held == nullptr) return false;
            layer.InsertController(index, std::move(held));
        } else {
            held = layer.TakeController(index);
            if (held == nullptr) return false;
        }
        return true;
    }

private:
    AELayer& layer;
    std::size_t index;
    std::unique_ptr<ControllerEntry> held;
    bool add;
};

// A controller's name, lock or number; a new number takes the controller's assignments along.
class ControllerSettingsCommand final : public PM::UndoCommand {
public:
    ControllerSettingsCommand(AELayer& l, ControllerEntry& e, ControllerEntry::Settings before,
                              ControllerEntry::Settings after)
        : layer(l)
        , entry(e)
        , oldState(std::move(before))
        , newState(std::move(after)) {}
    bool Apply(bool forward, PM::UndoPhase) override {
        const ControllerEntry::Settings& from = forward ? oldState : newState;
        const ControllerEntry::Settings& to = forward ? newState : oldState;
        // Assignments know their controller by number alone, so a change from 20 to 21 carries
        // those of 20 over to 21, and undoing it carries them back. An entry that had no number
        // yet (-1) has none to carry.
        if (from.number != to.number && from.number >= 0) layer.RenumberAssignments(from.number, to.number);
        layer.ApplyControllerSettings(entry, to);
        return true;
    }

private:
    AELayer& layer;
    ControllerEntry& entry;
    ControllerEntry::Settings oldState;
    ControllerEntry::Settings newState;
};

const std::u16string& Translate(const char* text) {
    return GP::GetApplicationTranslationTable().TranslateW(text);
}

// The default names of the foot controller's elements, by control index.
constexpr const char* kControlNames[AELayer::kFixedControllerCount] = {
    "Switch 1", "Switch 2", "Switch 3",  "Switch 4",    "Switch 5",    "Switch 6",
    "Switch 7", "Switch 8", "Kick Down", "Ext Pedal 1", "Ext Pedal 2", "Pedal"};

// By the binding, or by the stored names while the parameter's unit is out of its container.
bool Targets(const ControllerAssignment& a, const COMP::ParameterBase& p) {
    if (a.target != nullptr) return a.target == &p;
    const COMP::Component* owner = p.GetOwner();
    return owner != nullptr && a.component == owner->GetUuid() && a.id == p.GetShortId();
}

void MarkModified(Database* db) {
    if (db == nullptr) return;
    if (SoundDatabase* sound = db->GetSoundDatabase()) sound->SetModified();
    if (UIDatabase* ui = db->GetUIDatabase()) ui->RefreshUserInterface();
}

} // namespace

// Turns a position in the controller list into a control index: position 0 gives 11 ("Pedal"), 1
// gives 8 ("Kick Down") and 2 gives 0 ("Switch 1"). The table in GetStompelController is the
// inverse, so the two must be changed together.
std::int32_t ControllerNumberToControlIndex(std::int32_t number) {
    static constexpr std::int32_t kIndices[AELayer::kFixedControllerCount] = {11, 8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    return number >= 0 && number < AELayer::kFixedControllerCount ? kIndices[number] : AELayer::kNoControlIndex;
}

// The minimum may lie above the maximum, which turns the controller's direction round; nothing
// here puts the two in order. A bound parameter is told both limits, whichever of them changed.
void ControllerAssignment::SetMinimum(float value) {
    minimum = ClampUnit(value);
    if (target) target->SetRemoteRange(minimum, maximum);
}

void ControllerAssignment::SetMaximum(float value) {
    maximum = ClampUnit(value);
    if (target) target->SetRemoteRange(minimum, maximum);
}

AELayer::AELayer() {
    (void)lock.Create();
    (void)noteLock.Create();
    // Insert and InsertController refuse to go past these counts, so an edit does not reallocate
    // the lists while HandleController is kept out by the lock.
    assignments.reserve(kMaxAssignments);
    controllers.reserve(kMaxControllers);
    ResetControllers();
}

// Rebuilds the list as the fixed entries alone and destroys the former ones, so callers must have
// dropped their pointers or check them with IndexOf later. The fixed entries take the positions
// from 0 to kFixedControllerCount - 1, and TakeController, GetDefaultControllerName and
// GetStompelController rely on finding them there.
void AELayer::ResetControllers() {
    GP::MutexLock hold(lock);
    controllers.clear();
    for (int i = 0; i < kFixedControllerCount; ++i) {
        auto entry = std::make_unique<ControllerEntry>();
        entry->settings.number = kFootControllerBase + MapControlToEventNumber(ControllerNumberToControlIndex(i));
        controllers.push_back(std::move(entry));
    }
    // The fixed entries came back without a remembered state.
    if (rememberedStates != nullptr) rememberedStates->OnRememberedStateChanged();
}

// Arming a parameter first disarms a waiting controller entry, so that the next event serves one
// of the two. Null disarms the parameter and leaves an armed entry alone.
void AELayer::SetLearnTarget(COMP::ParameterBase* parameter) {
    Touch();
    if (parameter != nullptr) learnEntry.store(nullptr, std::memory_order_release);
    learnTarget.store(parameter, std::memory_order_release);
}

void AELayer::SetLearnController(ControllerEntry* entry) {
    // IndexOf gives -1 for an entry outside the list, so the one comparison refuses both unknown
    // and fixed entries: a fixed entry cannot learn another number. A refused entry is handled
    // like null and ends the wait of an entry armed before.
    if (entry != nullptr && (entry->IsLocked() || IndexOf(entry) < kFixedControllerCount)) entry = nullptr;
    if (entry != nullptr) learnTarget.store(nullptr, std::memory_order_release);
    learnEntry.store(entry, std::memory_order_release);
    NotifyChanged();
}

void AELayer::CancelLearn() {
    Touch();
    learnTarget.store(nullptr, std::memory_order_release);
    learnEntry.store(nullptr, std::memory_order_release);
}

void AELayer::ApplyControllerValue(ControllerAssignment& a, float value) {
    COMP::ParameterBase* p = a.target;
    if (p == nullptr || !std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    // Other parameters follow the controller between the two limits: with 0.2 and 0.8 a value of
    // 0.5 sets 0.5, and with reversed limits, 1 and 0, a value of 0.25 sets 0.75.
    if (!p->HasFlag(COMP::ParameterFlag::kTwoState)) {
        p->SetNormalized(a.minimum + (a.maximum - a.minimum) * value);
        return;
    }
    // A two-state parameter works on presses. a.pressed remembers on which side of the threshold
    // the last value lay, so the series low, high, high, low contains one rising edge and flips
    // the parameter once; the low value readies it for the next press.
    const bool press = value >= ControllerAssignment::kSwitchThreshold;
    const bool rising = press && !a.pressed;
    a.pressed = press;
    if (p->HasFlag(COMP::ParameterFlag::kMomentary) || !a.hold) {
        p->SetNormalized(press ? a.maximum : a.minimum);
        return;
    }
    // The flip starts from the parameter's present value, not from what the last press set, so a
    // change made in between by another source is taken into account.
    if (rising) p->SetNormalized(p->GetNormalized() > a.GetCentre() ? a.minimum : a.maximum);
}

// With mayWait false the call does not block: when another thread holds the lock, the value is
// dropped, not queued.
void AELayer::HandleController(int controller, float value, bool mayWait) {
    if (mayWait)
        lock.Lock();
    else if (!lock.TryLock())
        return;
    // A number still waiting for ProcessPending is not overwritten, and the armed learn stays for
    // a later event. The pointer is stored before the number, whose release store publishes it to
    // the acquire load in ProcessPending. The event then goes on below and drives the assignments
    // that already exist.
    if (learnedController.load(std::memory_order_acquire) < 0) {
        if (COMP::ParameterBase* armed = learnTarget.load(std::memory_order_acquire); armed != nullptr) {
            learnedTarget.store(armed, std::memory_order_relaxed);
            learnedController.store(controller, std::memory_order_release);
            learnTarget.store(nullptr, std::memory_order_release);
        } else if (ControllerEntry* entry = learnEntry.load(std::memory_order_acquire); entry != nullptr) {
            learnedEntry.store(entry, std::memory_order_relaxed);
            learnedController.store(controller, std::memory_order_release);
            learnEntry.store(nullptr, std::memory_order_release);
        }
    }
    if (presetSteps != nullptr) {
        for (const auto& entry : controllers) {
            if (entry->settings.number != controller || entry->settings.presetStep == 0) continue;
            // A step is posted when the value rises above the threshold; stepPressed holds back
            // repeats until a value has dropped to it or below.
            const bool pressed = value > ControllerAssignment::kSwitchThreshold;
            if (pressed && !entry->stepPressed) presetSteps->PostPresetStep(entry->settings.presetStep);
            entry->stepPressed = pressed;
        }
    }
    // Notes a parameter driven in hold mode, so that the controller's entry can remember its
    // state. With several of them on one controller, the last in the list decides.
    const COMP::ParameterBase* toggled = nullptr;
    for (ControllerAssignment& a : assignments) {
        if (a.controller != controller) continue;
        ApplyControllerValue(a, value);
        const COMP::ParameterBase* p = a.target;
        if (a.hold && p != nullptr && p->HasFlag(COMP::ParameterFlag::kTwoState) &&
            !p->HasFlag(COMP::ParameterFlag::kMomentary))
            toggled = p;
    }
    if (toggled != nullptr)
        for (const auto& entry : controllers)
            if (entry->settings.number == controller) {
                // The state is stored before stateKnown is released; GetRememberedState reads in
                // the opposite order, so a state reported as known comes with its value.
                entry->stateOn.store(toggled->GetNormalized() > kOnThreshold, std::memory_order_relaxed);
                entry->stateKnown.store(true, std::memory_order_release);
            }
    if (toggled != nullptr && rememberedStates != nullptr) rememberedStates->OnRememberedStateChanged();
    lock.Unlock();
}

// Turns the number left by HandleController into an edit and returns whether one was made. A
// learned entry may have left the list meanwhile; it is looked up by address before it is used,
// and a missing one makes no edit.
bool AELayer::ProcessPending() {
    const int controller = learnedController.load(std::memory_order_acquire);
    if (controller < 0) return false;
    // Both pointers are emptied before the number goes back to -1. That store reopens the slot,
    // and HandleController may then fill the pointers for a new learn, which the opposite order
    // could wipe out.
    COMP::ParameterBase* target = learnedTarget.exchange(nullptr, std::memory_order_acq_rel);
    ControllerEntry* entry = learnedEntry.exchange(nullptr, std::memory_order_acq_rel);
    learnedController.store(-1, std::memory_order_release);
    bool made = false;
    if (target != nullptr) {
        made = AddAssignment(controller, *target, target->GetRemoteMin(), target->GetRemoteMax(), false);
        if (made) {
            LearnedNote note{GetControllerName(FindController(controller)), ComponentNameOf(*target),
                             target->GetLongName()};
            {
                // The note has a lock of its own, so reading or writing its text does not make
                // HandleController miss a value. The sequence number rises after the note is in
                // place: whoever sees the new number finds this note or a later one.
                GP::MutexLock hold(noteLock);
                learnedNote = std::move(note);
            }
            learnedSequence.fetch_add(1, std::memory_order_acq_rel);
        }
    } else if (entry != nullptr && IndexOf(entry) >= 0)
        made = SetControllerNumber(*entry, controller);
    if (made) MarkModified(GetDatabase());
    NotifyChanged();
    return made;
}

std::u16string AELayer::ComponentNameOf(const COMP::ParameterBase& parameter) const {
    const COMP::Component* owner = parameter.GetOwner();
    if (owner == nullptr) return {};
    if (!owner->GetName().empty()) return owner->GetName();
    // Unnamed, a component is called by its type.
    const Database* db = GetDatabase();
    const ComponentsDatabase* types = db != nullptr ? db->GetComponentsDatabase() : nullptr;
    const std::u16string* type = types != nullptr ? types->GetTypeName(owner->GetTypeId()) : nullptr;
    return type != nullptr ? *type : std::u16string();
}

AELayer::LearnedNote AELayer::GetLearnedNote() const {
    GP::MutexLock hold(noteLock);
    return learnedNote;
}

// Refuses a parameter without an owner or without the automatable flag, a full list and a locked
// controller. A number that has no entry yet gets one within the same undo scope as the
// assignment. The sound is not marked as modified here; ProcessPending and ExecuteMenuCommand do
// that after a success.
bool AELayer::AddAssignment(int controller, COMP::ParameterBase& parameter, float minimum, float maximum, bool hold) {
    if (controller < 0 || controller >= kAssignableControllers || parameter.GetOwner() == nullptr) return false;
    if (!parameter.HasFlag(COMP::ParameterFlag::kAutomatable)) return false;
    if (GetAssignmentCount() >= kMaxAssignments || IsLockedNumber(controller)) return false;
    const bool needsEntry = FindController(controller) == nullptr;
    // Tested before the undo scope opens, so that a full controller list is refused before a
    // command has run.
    if (needsEntry && GetControllerCount() >= kMaxControllers) return false;
    ControllerAssignment a;
    a.controller = controller;
    a.component = parameter.GetOwner()->GetUuid();
    a.id = parameter.GetShortId();
    a.target = &parameter;
    a.minimum = ClampUnit(minimum);
    a.maximum = ClampUnit(maximum);
    a.hold = hold;
    bool added = false;
    {
        PM::UndoScope scope(*this, Translate("Add Assignment"));
        if (needsEntry) {
            auto entry = std::make_unique<ControllerEntry>();
            entry->settings.number = controller;
            if (!PerformCommand(
                    std::make_unique<ControllerListCommand>(*this, GetControllerCount(), std::move(entry), true),
                    AudioChange::Parameters))
                return false;
        }
        added = PerformCommand(std::make_unique<AssignmentCommand>(*this, GetAssignmentCount(), std::move(a), true),
                               AudioChange::Parameters);
    }
    NotifyChanged();
    return added;
}

void AELayer::RemoveAssignment(std::size_t index) {
    if (index >= GetAssignmentCount()) return;
    // The command needs the whole assignment, not just its index, because undoing the deletion has
    // to bring back range, hold mode and names.
    ControllerAssignment a = GetAssignment(index);
    if (IsLockedNumber(a.controller)) return;
    {
        PM::UndoScope scope(*this, Translate("Delete Assignment"));
        (void)PerformCommand(std::make_unique<AssignmentCommand>(*this, index, std::move(a), false),
                             AudioChange::Parameters);
    }
    MarkModified(GetDatabase());
    NotifyChanged();
}

// Opens no undo scope of its own; DeleteSelectedController and ExecuteMenuCommand open one around
// the call. It runs from the back so that the recorded indices stay right: with matches at 1 and
// 4, 4 goes first, and undoing in reverse puts back 1 and then 4, both at their old places.
void AELayer::RemoveAssignmentsOf(int number) {
    for (std::size_t i = GetAssignmentCount(); i-- > 0;) {
        ControllerAssignment a = GetAssignment(i);
        if (a.controller != number) continue;
        (void)PerformCommand(std::make_unique<AssignmentCommand>(*this, i, std::move(a), false),
                             AudioChange::Parameters);
    }
}

// The early return avoids an undo scope with nothing in it. Assignments whose target is unbound
// count too, by their stored names. A controller's lock is not consulted here.
void AELayer::ClearAssignments(const COMP::ParameterBase& parameter) {
    if (CountAssignments(parameter) == 0) return;
    {
        PM::UndoScope scope(*this, Translate("Delete Assignments"));
        // From the back, so that each step's index holds when the group is undone in reverse.
        for (std::size_t i = GetAssignmentCount(); i-- > 0;) {
            ControllerAssignment a = GetAssignment(i);
            if (!Targets(a, parameter)) continue;
            (void)PerformCommand(std::make_unique<AssignmentCommand>(*this, i, std::move(a), false),
                                 AudioChange::Parameters);
        }
    }
    MarkModified(GetDatabase());
    NotifyChanged();
}

void AELayer::SetAssignmentRange(std::size_t index, float minimum, float maximum) {
    if (index >= GetAssignmentCount()) return;
    const ControllerAssignment before = GetAssignment(index);
    if (IsLockedNumber(before.controller)) return;
    ControllerAssignment after = before;
    after.minimum = ClampUnit(minimum);
    after.maximum = ClampUnit(maximum);
    // Compared after clamping, so a request that ends at the same limits adds no undo step: 1.3
    // for a maximum that is already 1 changes nothing.
    if (after.minimum == before.minimum && after.maximum == before.maximum) return;
    {
        PM::UndoScope scope(*this, Translate("Set Assignment Range"));
        (void)PerformCommand(std::make_unique<ChangeAssignmentCommand>(*this, index, before, after),
                             AudioChange::Parameters);
    }
    MarkModified(GetDatabase());
}

// With hold set, a press flips a two-state parameter that is not momentary; without it, the
// parameter follows the press and the release, as ApplyControllerValue shows. Other parameters
// take no notice of it.
void AELayer::SetAssignmentHold(std::size_t index, bool hold) {
    if (index >= GetAssignmentCount()) return;
    const ControllerAssignment before = GetAssignment(index);
    if (IsLockedNumber(before.controller) || before.hold == hold) return;
    ControllerAssignment after = before;
    after.hold = hold;
    {
        PM::UndoScope scope(*this, Translate(hold ? "Disable Hold Mode" : "Enable Hold Mode"));
        (void)PerformCommand(std::make_unique<ChangeAssignmentCommand>(*this, index, before, after),
                             AudioChange::Parameters);
    }
    MarkModified(GetDatabase());
}

// The result lists positions as they are now; an insertion or removal in the list makes them
// stale. An entry without a number yields an empty list.
std::vector<std::size_t> AELayer::GetAssignmentsOf(const ControllerEntry& entry) const {
    GP::MutexLock hold(lock);
    std::vector<std::size_t> found;
    if (!entry.IsLearned()) return found;
    for (std::size_t i = 0; i < assignments.size(); ++i)
        if (assignments[i].controller == entry.settings.number) found.push_back(i);
    return found;
}

std::size_t AELayer::GetControllerCount() const {
    GP::MutexLock hold(lock);
    return controllers.size();
}

// The pointer stays good after the lock is released, even when the list shifts, because the list
// holds owning pointers and not the entries themselves. It ends when the entry is destroyed, as
// ResetControllers does.
ControllerEntry* AELayer::GetController(std::size_t index) const {
    GP::MutexLock hold(lock);
    return index < controllers.size() ? controllers[index].get() : nullptr;
}

// Compares addresses without reading through the pointer, so it can also be asked about an entry
// that may no longer exist. Editing methods use -1 to turn away an entry that an undo command
// holds outside the list.
int AELayer::IndexOf(const ControllerEntry* entry) const {
    GP::MutexLock hold(lock);
    for (std::size_t i = 0; i < controllers.size(); ++i)
        if (controllers[i].get() == entry) return static_cast<int>(i);
    return -1;
}

// Negative numbers are turned away because entries still to be learned share -1, and a search
// would return whichever of them came first.
ControllerEntry* AELayer::FindController(int number) const {
    if (number < 0) return nullptr;
    GP::MutexLock hold(lock);
    for (const auto& entry : controllers)
        if (entry->settings.number == number) return entry.get();
    return nullptr;
}

// A number without an entry counts as unlocked, so AddAssignment can create the entry for it.
bool AELayer::IsLockedNumber(int number) const {
    const ControllerEntry* entry = FindController(number);
    return entry != nullptr && entry->IsLocked();
}

ControllerEntry* AELayer::GetStompelController(std::int32_t controlIndex) const {
    // The inverse of ControllerNumberToControlIndex.
    static constexpr std::int32_t kEntries[kFixedControllerCount] = {2, 3, 4, 5, 6, 7, 8, 9, 1, 10, 11, 0};
    if (controlIndex < 0 || controlIndex >= kFixedControllerCount) return nullptr;
    return GetController(static_cast<std::size_t>(kEntries[controlIndex]));
}

// The state becomes known once HandleController has driven a two-state parameter in hold mode from
// this control. Until then, and again after ResetControllers, the result is empty, which callers
// must tell apart from a known "off".
std::optional<bool> AELayer::GetRememberedState(std::int32_t controlIndex) const {
    GP::MutexLock hold(lock);
    const ControllerEntry* entry = GetStompelController(controlIndex);
    if (entry == nullptr || !entry->stateKnown.load(std::memory_order_acquire)) return std::nullopt;
    return entry->stateOn.load(std::memory_order_relaxed);
}

std::u16string AELayer::GetDefaultControllerName(const ControllerEntry* entry) const {
    if (entry == nullptr) return {};
    const int index = IndexOf(entry);
    // Fixed entries are named by their position in the list, so the range test must come before
    // the number is used. Later entries are named by number: 7 becomes "CC 7" in the untranslated
    // text.
    if (index >= 0 && index < kFixedControllerCount)
        return Translate(kControlNames[ControllerNumberToControlIndex(index)]);
    if (!entry->IsLearned()) return Translate("New Controller");
    return GP::FormatInt(Translate("CC %1%"), entry->GetNumber());
}

std::u16string AELayer::GetControllerName(const ControllerEntry* entry) const {
    if (entry == nullptr) return {};
    return entry->settings.label.empty() ? GetDefaultControllerName(entry) : entry->settings.label;
}

// Tries the entry's label, then the type name of the component behind its first assignment, then
// the default name. A first assignment that is unbound at the moment falls through to the default
// name.
std::u16string AELayer::GetControllerTitle(const ControllerEntry* entry) const {
    if (entry == nullptr) return {};
    if (!entry->settings.label.empty()) return entry->settings.label;
    const std::vector<std::size_t> own = GetAssignmentsOf(*entry);
    if (!own.empty()) {
        const ControllerAssignment a = GetAssignment(own.front());
        const COMP::Component* owner = a.target != nullptr ? a.target->GetOwner() : nullptr;
        const Database* db = GetDatabase();
        const std::u16string* type = owner != nullptr && db != nullptr ? db->GetTypeName(owner->GetTypeId()) : nullptr;
        if (type != nullptr) return *type;
    }
    return GetDefaultControllerName(entry);
}

// Goes with GetControllerTitle: a labelled entry gives the empty text here. An unbound assignment
// still shows its stored parameter id.
std::u16string AELayer::GetControllerTarget(const ControllerEntry* entry) const {
    if (entry == nullptr || !entry->settings.label.empty()) return {};
    const std::vector<std::size_t> own = GetAssignmentsOf(*entry);
    if (own.empty()) return {};
    const ControllerAssignment a = GetAssignment(own.front());
    return a.target != nullptr ? a.target->GetLongName() : a.id;
}

// The number -1 adds an entry that has yet to learn its number. FindController finds nothing for
// -1, so several such entries can stand side by side, while a number already in the list is
// refused.
bool AELayer::AddNewController(int number) {
    if (number >= kAssignableControllers || number < -1 || FindController(number) != nullptr) return false;
    if (GetControllerCount() >= kMaxControllers) return false;
    auto entry = std::make_unique<ControllerEntry>();
    entry->settings.number = number;
    // Taken before the entry is moved into the command. The move hands over ownership and leaves
    // the object at its address, so the pointer can select it afterwards.
    ControllerEntry* added = entry.get();
    bool done = false;
    {
        PM::UndoScope scope(*this, Translate("Add Controller"));
        done =
            PerformCommand(std::make_unique<ControllerListCommand>(*this, GetControllerCount(), std::move(entry), true),
                           AudioChange::Parameters);
    }
    if (done) {
        SelectController(added, false);
        MarkModified(GetDatabase());
    }
    NotifyChanged();
    return done;
}

void AELayer::DeleteSelectedController() {
    // The entries are gathered under a lock that is released again, because the undo scope below
    // has to be opened before the layer's lock is taken. The list may change in between, so the
    // pointers are checked again later. The search starts behind the fixed entries, which cannot
    // be deleted.
    std::vector<ControllerEntry*> doomed;
    {
        GP::MutexLock hold(lock);
        for (std::size_t i = kFixedControllerCount; i < controllers.size(); ++i)
            if (controllers[i]->selected && !controllers[i]->IsLocked()) doomed.push_back(controllers[i].get());
    }
    if (doomed.empty()) return;
    {
        // The undo buffer's lock before the layer's, as on every road that inserts a component and rebinds the
        // assignments: the other order could deadlock against one.
        PM::UndoScope scope(*this, Translate("Delete Controller"));
        GP::MutexLock hold(lock);
        for (ControllerEntry* entry : doomed) {
            if (IndexOf(entry) < 0) continue; // gone meanwhile
            // Learning ends first, so that a controller event does not pick an entry that is about
            // to go. The assignments are removed before their entry, so undoing brings the entry
            // back before its assignments.
            if (learnEntry.load(std::memory_order_acquire) == entry) CancelLearn();
            if (entry->IsLearned()) RemoveAssignmentsOf(entry->GetNumber());
            // Looked up afresh, because an earlier deletion in this loop moves later entries
            // forward: of two entries at 13 and 15, the second is at 14 when its turn comes.
            const int index = IndexOf(entry);
            if (index < 0) continue;
            (void)PerformCommand(
                std::make_unique<ControllerListCommand>(*this, static_cast<std::size_t>(index), nullptr, false),
                AudioChange::Parameters);
        }
    }
    MarkModified(GetDatabase());
    NotifyChanged();
}

// The command takes complete settings before and after, so undoing also puts back the number, lock
// and preset step as they stood at this moment.
bool AELayer::SetControllerLabel(ControllerEntry& entry, const std::u16string& label) {
    if (IndexOf(&entry) < 0 || entry.IsLocked() || entry.settings.label == label) return false;
    ControllerEntry::Settings after = entry.settings;
    after.label = label;
    bool done = false;
    {
        PM::UndoScope scope(*this, Translate("Rename Controller"));
        done = PerformCommand(std::make_unique<ControllerSettingsCommand>(*this, entry, entry.settings, after),
                              AudioChange::Parameters);
    }
    MarkModified(GetDatabase());
    NotifyChanged();
    return done;
}

// Accepts a locked entry, unlike the other setters, since unlocking comes this way too. Locking
// ends a learn armed for the entry, whose result SetControllerNumber would refuse.
bool AELayer::SetControllerLocked(ControllerEntry& entry, bool locked) {
    if (IndexOf(&entry) < 0 || entry.IsLocked() == locked) return false;
    ControllerEntry::Settings after = entry.settings;
    after.locked = locked;
    if (locked && learnEntry.load(std::memory_order_acquire) == &entry) CancelLearn();
    bool done = false;
    {
        PM::UndoScope scope(*this, Translate(locked ? "Lock Controller" : "Unlock Controller"));
        done = PerformCommand(std::make_unique<ControllerSettingsCommand>(*this, entry, entry.settings, after),
                              AudioChange::Parameters);
    }
    MarkModified(GetDatabase());
    NotifyChanged();
    return done;
}

// The step is reduced to -1, 0 or 1, so 5 counts as 1, and 0 takes the preset step away.
// HandleController posts the stored step when the controller is pressed.
bool AELayer::SetControllerPresetStep(ControllerEntry& entry, int step) {
    step = std::clamp(step, -1, 1);
    if (IndexOf(&entry) < 0 || entry.IsLocked() || entry.settings.presetStep == step) return false;
    ControllerEntry::Settings after = entry.settings;
    after.presetStep = step;
    bool done = false;
    {
        PM::UndoScope scope(*this, Translate(step < 0 ? "Previous" : step > 0 ? "Next" : "Preset Selection"));
        done = PerformCommand(std::make_unique<ControllerSettingsCommand>(*this, entry, entry.settings, after),
                              AudioChange::Parameters);
    }
    MarkModified(GetDatabase());
    NotifyChanged();
    return done;
}

// HandleController calls the sink with this lock held, so once the exchange is done the former
// sink gets no further steps from it.
void AELayer::SetPresetStepSink(PresetStepSink* sink) {
    GP::MutexLock hold(lock);
    presetSteps = sink;
}

void AELayer::SetRememberedStateSink(RememberedStateSink* sink) {
    GP::MutexLock hold(lock);
    rememberedStates = sink;
}

// Lets go only while the given sink is still the registered one, so that an owner leaving late
// does not cut off its successor.
void AELayer::ReleaseRememberedStateSink(const RememberedStateSink* sink) {
    GP::MutexLock hold(lock);
    if (rememberedStates == sink) rememberedStates = nullptr;
}

bool AELayer::SetControllerNumber(ControllerEntry& entry, int number) {
    const int index = IndexOf(&entry);
    if (index < kFixedControllerCount || entry.IsLocked() || number < 0 || number >= kAssignableControllers)
        return false;
    // Asking for the number the entry already has succeeds without an undo step. A number of
    // another entry is refused, because the two would then share its assignments.
    if (entry.GetNumber() == number) return true;
    if (FindController(number) != nullptr) return false;
    ControllerEntry::Settings after = entry.settings;
    after.number = number;
    bool done = false;
    {
        PM::UndoScope scope(*this, Translate("Learn Controller"));
        done = PerformCommand(std::make_unique<ControllerSettingsCommand>(*this, entry, entry.settings, after),
                              AudioChange::Parameters);
    }
    NotifyChanged();
    return done;
}

// Null with add false clears the selection. Selection is view state: it makes no undo step and
// Write does not store it.
void AELayer::SelectController(ControllerEntry* entry, bool add) {
    {
        GP::MutexLock hold(lock);
        if (!add)
            for (const auto& e : controllers)
                e->selected = false;
        if (entry != nullptr && IndexOf(entry) >= 0) entry->selected = true;
    }
    NotifyChanged();
}

ControllerEntry* AELayer::GetSelectedController() const {
    GP::MutexLock hold(lock);
    for (const auto& e : controllers)
        if (e->selected) return e.get();
    return nullptr;
}

void AELayer::ExecuteMenuCommand(const AssignmentMenuCommand& command, ControllerEntry& entry) {
    if (IndexOf(&entry) < 0) return;
    // Handled before the lock test below; otherwise a locked entry could not be unlocked from the
    // menu.
    if (command.code == AssignmentMenuCommand::kToggleLock) {
        (void)SetControllerLocked(entry, !entry.IsLocked());
        return;
    }
    if (entry.IsLocked()) return;
    switch (command.code) {
    case AssignmentMenuCommand::kClearAll: {
        if (GetAssignmentsOf(entry).empty()) return;
        {
            PM::UndoScope scope(*this, Translate("Clear All"));
            RemoveAssignmentsOf(entry.GetNumber());
        }
        MarkModified(GetDatabase());
        NotifyChanged();
        return;
    }
    case AssignmentMenuCommand::kToggleHold: {
        const std::vector<std::size_t> own = GetAssignmentsOf(entry);
        if (own.empty()) return;
        // The first assignment decides for the whole entry: with hold on, off, off the new state
        // is off, and SetAssignmentHold skips the two that are off already. The positions in own
        // stay valid during the loop, because a changed assignment is replaced in place.
        const bool hold = !GetAssignment(own.front()).hold;
        {
            PM::UndoScope scope(*this, Translate(hold ? "Disable Hold Mode" : "Enable Hold Mode"));
            for (std::size_t i : own)
                SetAssignmentHold(i, hold);
        }
        NotifyChanged();
        return;
    }
    case AssignmentMenuCommand::kAssignParameter:
        if (command.parameter != nullptr && entry.IsLearned()) {
            // A parameter that this controller already drives is not added a second time. A new
            // assignment starts with the full range from 0 to 1.
            for (std::size_t i : GetAssignmentsOf(entry))
                if (GetAssignment(i).target == command.parameter) return;
            if (AddAssignment(entry.GetNumber(), *command.parameter, 0.0f, 1.0f, false)) MarkModified(GetDatabase());
        }
        return;
    case AssignmentMenuCommand::kPreviousPreset:
    case AssignmentMenuCommand::kNextPreset: {
        // Choosing the step the entry already takes lets it go.
        const int step = command.code == AssignmentMenuCommand::kNextPreset ? 1 : -1;
        (void)SetControllerPresetStep(entry, entry.settings.presetStep == step ? 0 : step);
        return;
    }
    default:
        // Jumping to a preset needs the browser's list, which the menu does not carry yet.
        return;
    }
}

// Closing the editor also ends learning, so a controller moved later is not taken as the answer to
// a request that is no longer on screen.
void AELayer::SetOpenEditor(ControllerEditorLink* editor) {
    openEditor = editor;
    if (editor == nullptr) CancelLearn();
}

void AELayer::NotifyChanged() {
    Touch();
    if (openEditor != nullptr) openEditor->OnLayerChanged();
}

void AELayer::SetEventName(std::uint32_t key, const std::u16string& text) {
    constexpr std::uint32_t kSnapshotKind = 9;
    // Bits 8 to 15 of the key hold its kind, and names of other kinds are dropped: key 0x0905 has
    // kind 9 and is kept, 0x0805 is ignored.
    if (((key >> 8) & 0xFFu) != kSnapshotKind) return;
    GP::MutexLock hold(lock);
    eventNames[key] = text;
}

std::u16string AELayer::GetEventName(std::uint32_t key) const {
    GP::MutexLock hold(lock);
    const auto it = eventNames.find(key);
    return it != eventNames.end() ? it->second : std::u16string{};
}

// An index past the end appends. The methods from here to Replace are the steps that the undo
// commands carry out; they record nothing themselves, so an edit calling them directly could not
// be undone.
void AELayer::InsertController(std::size_t index, std::unique_ptr<ControllerEntry> entry) {
    Touch();
    GP::MutexLock hold(lock);
    if (entry == nullptr || controllers.size() >= kMaxControllers) return;
    controllers.insert(controllers.begin() + static_cast<std::ptrdiff_t>(std::min(index, controllers.size())),
                       std::move(entry));
}

std::unique_ptr<ControllerEntry> AELayer::TakeController(std::size_t index) {
    Touch();
    GP::MutexLock hold(lock);
    if (index < kFixedControllerCount || index >= controllers.size()) return nullptr;
    std::unique_ptr<ControllerEntry> taken = std::move(controllers[index]);
    controllers.erase(controllers.begin() + static_cast<std::ptrdiff_t>(index));
    // From here on the entry belongs to the undo command, so it must not stay selected or take
    // part in learning. If its new number was already noted, ProcessPending finds no pointer
    // beside it and merely frees the slot.
    taken->selected = false;
    if (learnEntry.load(std::memory_order_acquire) == taken.get()) learnEntry.store(nullptr);
    if (learnedEntry.load(std::memory_order_acquire) == taken.get()) learnedEntry.store(nullptr);
    return taken;
}

void AELayer::ApplyControllerSettings(ControllerEntry& entry, const ControllerEntry::Settings& settings) {
    Touch();
    GP::MutexLock hold(lock);
    entry.settings = settings;
}

void AELayer::RenumberAssignments(int from, int to) {
    Touch();
    GP::MutexLock hold(lock);
    for (ControllerAssignment& a : assignments)
        if (a.controller == from) a.controller = to;
}

void AELayer::Insert(std::size_t index, const ControllerAssignment& a) {
    Touch();
    GP::MutexLock hold(lock);
    if (assignments.size() >= kMaxAssignments) return;
    assignments.insert(assignments.begin() + static_cast<std::ptrdiff_t>(std::min(index, assignments.size())), a);
}

void AELayer::Erase(std::size_t index) {
    Touch();
    GP::MutexLock hold(lock);
    if (index < assignments.size()) assignments.erase(assignments.begin() + static_cast<std::ptrdiff_t>(index));
}

void AELayer::Replace(std::size_t index, const ControllerAssignment& a) {
    Touch();
    GP::MutexLock hold(lock);
    if (index >= assignments.size()) return;
    // The binding in place survives, because the target in a may date from before the unit was
    // removed or bound again. The parameter learns the new range at once, on undo as well.
    COMP::ParameterBase* bound = assignments[index].target;
    assignments[index] = a;
    assignments[index].target = bound;
    if (bound) bound->SetRemoteRange(a.minimum, a.maximum);
}

std::size_t AELayer::GetAssignmentCount() const {
    GP::MutexLock hold(lock);
    return assignments.size();
}

// Returns a copy, which the caller can use after the lock is released; changing it does not change
// the list. An index past the end gives a default assignment.
ControllerAssignment AELayer::GetAssignment(std::size_t index) const {
    GP::MutexLock hold(lock);
    return index < assignments.size() ? assignments[index] : ControllerAssignment{};
}

int AELayer::CountAssignments(const COMP::ParameterBase& parameter) const {
    GP::MutexLock hold(lock);
    return static_cast<int>(
        std::count_if(assignments.begin(), assignments.end(), [&](const auto& a) { return Targets(a, parameter); }));
}

// Looks the targets up by component uuid and parameter id. An assignment whose component is
// missing or has no audio side loses its target but stays in the list, so a later call can bind it
// again when the component is back.
void AELayer::RebindAssignments(const Rack& rack) {
    GP::MutexLock hold(lock);
    for (ControllerAssignment& a : assignments) {
        const COMP::Component* c = rack.FindComponent(a.component);
        a.target = c != nullptr && c->GetAudio() != nullptr ? c->GetAudio()->FindParameterById(a.id) : nullptr;
    }
}

// Has to run before the unit's parameters are destroyed, since the assignments and both learn
// pointers refer to them directly. The lock keeps HandleController from being halfway through a
// write to one of them. The stored component and id remain for RebindAssignments.
void AELayer::DetachAudioUnit(const COMP::ComponentAudioBase& unit) {
    GP::MutexLock hold(lock);
    for (ControllerAssignment& a : assignments)
        if (a.target != nullptr && a.target->GetUnit() == &unit) a.target = nullptr;
    const COMP::ParameterBase* armed = learnTarget.load(std::memory_order_acquire);
    if (armed != nullptr && armed->GetUnit() == &unit) CancelLearn();
    const COMP::ParameterBase* learned = learnedTarget.load(std::memory_order_acquire);
    if (learned != nullptr && learned->GetUnit() == &unit) learnedTarget.store(nullptr, std::memory_order_release);
}

void AELayer::Write(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"aelayer", nullptr, &element)) return;
    GP::MutexLock hold(lock);
    // The foot controller's elements are always there: only a name or a lock of theirs is kept.
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const ControllerEntry::Settings& c = controllers[i]->settings;
        if (i < kFixedControllerCount && c.label.empty() && !c.locked && c.presetStep == 0) continue;
        GP::XmlNode node;
        if (!element.AppendElement(u"controller", nullptr, &node)) continue;
        // An entry without a learned number is written without the attribute, which Read turns
        // back into -1.
        if (c.number >= 0) node.SetAttribute(u"number", GP::IntToWString(c.number));
        if (!c.label.empty()) node.SetAttribute(u"label", c.label);
        node.SetAttribute(u"locked", c.locked ? u"1" : u"0");
        if (c.presetStep != 0) node.SetAttribute(u"preset-step", c.presetStep < 0 ? u"-1" : u"1");
    }
    for (const ControllerAssignment& a : assignments) {
        GP::XmlNode node;
        if (!element.AppendElement(u"assignment", nullptr, &node)) continue;
        node.SetAttribute(u"controller", GP::IntToWString(a.controller));
        node.SetAttribute(u"uuid", UuidToText(a.component));
        node.SetAttribute(u"id", a.id);
        node.SetAttribute(u"minimum", COMP::FloatText(a.minimum));
        node.SetAttribute(u"maximum", COMP::FloatText(a.maximum));
        node.SetAttribute(u"hold", a.hold ? u"1" : u"0");
    }
}

void AELayer::Clear() {
    // Must come before the entries are destroyed below, because learnEntry may point at one of
    // them.
    CancelLearn();
    GP::MutexLock hold(lock);
    assignments.clear();
    eventNames.clear();
    ResetControllers();
}

// Parses into local lists and takes the lock for putting them in place, so HandleController is not
// kept out during the parsing. Without an "aelayer" element the layer ends up with the fixed
// entries alone and no assignments. The rack must already hold its components, since the targets
// are looked up there at the end.
void AELayer::Read(const GP::XmlNode& parent, const Rack& rack) {
    CancelLearn();
    std::vector<ControllerAssignment> read;
    struct StoredController {
        int number;
        std::u16string label;
        bool locked;
        int presetStep;
    };
    std::vector<StoredController> stored;
    GP::XmlNode element;
    if (GP::FindKeyedChild(parent, u"aelayer", element)) {
        GP::XmlNode node = element;
        if (node.FirstChildElement()) do {
                if (node.GetName() == u"controller") {
                    // In a do-while loop, continue jumps to the condition, so the next sibling is
                    // still visited. Elements beyond the limit are skipped and do not make the
                    // reading fail.
                    if (stored.size() >= kMaxControllers) continue;
                    const auto number = COMP::ParseUnsigned(node.GetAttributeValue(u"number"));
                    if (number && *number >= kAssignableControllers) continue;
                    const std::u16string step = node.GetAttributeValue(u"preset-step");
                    stored.push_back({number ? static_cast<int>(*number) : -1, node.GetAttributeValue(u"label"),
                                      node.GetAttributeValue(u"locked") == u"1",
                                      step == u"1"    ? 1
                                      : step == u"-1" ? -1
                                                      : 0});
                    continue;
                }
                if (node.GetName() != u"assignment" || read.size() >= kMaxAssignments) continue;
                const auto controller = COMP::ParseUnsigned(node.GetAttributeValue(u"controller"));
                const auto uuid = UuidFromText(node.GetAttributeValue(u"uuid"));
                const auto minimum = COMP::ParseFiniteFloat(node.GetAttributeValue(u"minimum"));
                const auto maximum = COMP::ParseFiniteFloat(node.GetAttributeValue(u"maximum"));
                ControllerAssignment a;
                a.id = node.GetAttributeValue(u"id");
                // Without a valid controller, uuid and id an assignment could not be matched to
                // anything, so it is dropped. Limits that cannot be read do not drop it; they fall
                // back to 0 and 1.
                if (!controller || *controller >= kAssignableControllers || !uuid || a.id.empty()) continue;
                a.controller = static_cast<int>(*controller);
                a.component = *uuid;
                a.minimum = minimum ? ClampUnit(*minimum) : 0.0f;
                a.maximum = maximum ? ClampUnit(*maximum) : 1.0f;
                a.hold = node.GetAttributeValue(u"hold") == u"1";
                read.push_back(std::move(a));
            } while (node.NextSiblingElement());
    }
    {
        GP::MutexLock hold(lock);
        assignments = std::move(read);
        // The move brought the capacity of the local list along, so the room reserved in the
        // constructor has to be reserved again.
        assignments.reserve(kMaxAssignments);
        eventNames.clear();
        // The fixed entries must stand before the stored ones are placed, because a stored
        // foot-controller entry finds its fixed entry by number.
        ResetControllers();
        auto place = [&](int number, std::u16string label, bool locked, int presetStep) {
            // A number found at or above kFootControllerBase belongs to a fixed entry, which takes
            // over the stored settings. One found below it is a repeat and is dropped: of two
            // stored entries with number 20 the first stays. One not found gets a new entry if it
            // lies below the base and there is room. As -1 is not found, several entries without a
            // number can be restored.
            ControllerEntry* entry = FindController(number);
            if (entry == nullptr) {
                // Two stored entries of one number would share its assignments: the first keeps it.
                if (controllers.size() >= kMaxControllers || number >= kFootControllerBase) return;
                controllers.push_back(std::make_unique<ControllerEntry>());
                entry = controllers.back().get();
                entry->settings.number = number;
            } else if (number < kFootControllerBase) {
                return;
            }
            entry->settings.label = std::move(label);
            entry->settings.locked = locked;
            entry->settings.presetStep = presetStep;
        };
        for (StoredController& c : stored)
            place(c.number, std::move(c.label), c.locked, c.presetStep);
        // Sounds stored before controllers were kept: each assigned MIDI controller gets its entry.
        for (const ControllerAssignment& a : assignments)
            if (a.controller < kFootControllerBase && FindController(a.controller) == nullptr)
                place(a.controller, {}, false, 0);
    }
    RebindAssignments(rack);
    NotifyChanged();
}

bool RemoteControlDatabase::AssignChecked(int controller, COMP::ParameterBase& parameter, float minimum,
                                          float maximum) {
    // The same pair of controller and parameter is not assigned twice, so false can mean a repeat
    // as well as a refusal by AddAssignment. The comparison uses the bound target, so an
    // assignment that is unbound now does not count as a repeat.
    for (std::size_t i = 0; i < layer.GetAssignmentCount(); ++i) {
        const ControllerAssignment a = layer.GetAssignment(i);
        if (a.controller == controller && a.target == &parameter) return false;
    }
    return layer.AddAssignment(controller, parameter, minimum, maximum, false);
}

} // namespace MV::TAV::DB
