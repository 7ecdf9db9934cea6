#pragma once
// The controller assignments of an instance: MIDI controllers bound to parameters, each with the range of the
// parameter it sweeps and, for switches, whether a press toggles (hold) or the switch follows the controller.
// Learning arms one parameter; the next controller that moves is bound to it. The controllers themselves form a
// list: the foot controller's twelve elements first, then the MIDI controllers the user added or learned, each
// with its own name and lock.
//
// Threads: controller values arrive on the audio thread, which try-locks the layer and reads assignments whose
// storage is reserved, so it allocates nothing and never waits; it only notes a learned controller. The GUI (or
// the foot-controller update thread) turns that note into an undoable assignment in ProcessPending and makes
// every other change under the layer's lock.

#include "gp/identity/Uuid.h"
#include "gp/threads/Mutex.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/BlockingUndoSubscriber.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MV::TAV::COMP {
class ComponentAudioBase;
class Component;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {

class Rack;

struct ControllerAssignment {
    static constexpr float kSwitchThreshold = 0.5f;

    int controller = 0; // MIDI controller number, or a foot-controller control (AELayer::kFootControllerBase on)
    Uuid component = Uuid::Nil();
    std::u16string id;
    COMP::ParameterBase* target = nullptr; // null while its component is out of the rack
    float minimum = 0.0f;                  // normalised ends of the range the controller sweeps
    float maximum = 1.0f;
    bool hold = false; // a switch toggles on each press instead of following the controller
    bool pressed = false;

    // Each stores its end and passes the range on to the target's remote range.
    void SetMinimum(float value);
    void SetMaximum(float value);
    [[nodiscard]] float GetCentre() const { return 0.5f * (minimum + maximum); }
};

// One controller of the layer. Its assignments are those whose controller is its number.
struct ControllerEntry {
    // What a command changes of it; the rest is state.
    struct Settings {
        int number = -1; // MIDI controller or foot control (kFootControllerBase on); -1 until learned
        std::u16string label;
        bool locked = false;
        // A press (a value rising above one half) steps the preset browser: -1 back, +1 on, 0 not at all.
        std::int32_t presetStep = 0;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    bool selected = false; // in the assignment editor
    // The state a toggling assignment left its switch in (audio thread): the foot controller's lamps show it.
    std::atomic<bool> stateKnown{false};
    std::atomic<bool> stateOn{false};
    // Audio thread, under the layer's lock: the controller is above one half, so the next press has not come yet.
    bool stepPressed = false;

    [[nodiscard]] int GetNumber() const { return settings.number; }
    [[nodiscard]] bool IsLocked() const { return settings.locked; }
    [[nodiscard]] bool IsLearned() const { return settings.number >= 0; }
};

// The choices of a controller's assignment menu, carried out by AELayer::ExecuteMenuCommand.
struct AssignmentMenuCommand {
    enum Code : std::int32_t {
        kNone = 0,
        kClearAll = 1,
        kPreviousPreset = 3,
        kNextPreset = 4,
        kJumpToPreset = 7,
        kAssignParameter = 9,
        kToggleLock = 11,
        kToggleHold = 12,
    };
    std::int32_t code = kNone;
    COMP::ParameterBase* parameter = nullptr;
    std::int32_t value = -1;
};

// Where the layer sends a controller's preset steps: the preset browser of the instance. The audio thread calls it
// under the layer's lock, so it only records the step.
class PresetStepSink {
public:
    // +1 the next preset, -1 the previous one. Never waits, allocates or takes a lock.
    virtual void PostPresetStep(int step) noexcept = 0;

protected:
    ~PresetStepSink() = default;
};

// Where the layer tells that a controller's remembered on/off state changed or was forgotten: the foot controller's
// lamps show it. Called under the layer's lock, the audio thread's dispatch too, so it only wakes its reader.
class RememberedStateSink {
public:
    // Never waits, allocates or takes a lock.
    virtual void OnRememberedStateChanged() noexcept = 0;

protected:
    ~RememberedStateSink() = default;
};

// What the layer tells the assignment editor while it is open (GUI thread).
class ControllerEditorLink {
public:
    virtual ~ControllerEditorLink() = default;
    virtual void OnLayerChanged() = 0;
};

// The foot controller's control index (0..7 the switches, 8 the kick-down, 9 and 10 the external pedals, 11 the
// pedal) of a controller number, the place of its entry in the layer's list; 14 for a number that is none of them.
[[nodiscard]] std::int32_t ControllerNumberToControlIndex(std::int32_t controllerNumber);

// The number a foot-controller control's events carry, for its control index: the first four and the next four
// switches change places, the rest keep theirs, anything else is 13.
[[nodiscard]] constexpr int MapControlToEventNumber(int index) noexcept {
    constexpr int kNumbers[13] = {4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12};
    return index >= 0 && index < 13 ? kNumbers[index] : 13;
}

class AELayer : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    static constexpr std::size_t kMaxAssignments = 512;
    static constexpr int kControllerCount = 128;
    // The foot controller's controls follow the MIDI controllers: its event number n is controller 128 + n.
    static constexpr int kFootControllerBase = kControllerCount;
    static constexpr int kFootControlCount = 14;
    static constexpr int kAssignableControllers = kFootControllerBase + kFootControlCount;
    // The foot controller's elements head the controller list and are never deleted.
    static constexpr int kFixedControllerCount = 12;
    static constexpr std::size_t kMaxControllers = kFixedControllerCount + kControllerCount;
    static constexpr std::int32_t kNoControlIndex = 14;

    AELayer();
    Database* GetSubscriberDatabase() const override { return GetDatabase(); }

    // GUI thread. The next controller event is learned for the parameter; null disarms.
    void SetLearnTarget(COMP::ParameterBase* parameter);
    // GUI thread. The next controller event becomes the entry's number; null disarms.
    void SetLearnController(ControllerEntry* entry);
    // Disarms both kinds of learning.
    void CancelLearn();
    [[nodiscard]] bool IsLearning() const { return learnTarget.load(std::memory_order_acquire) != nullptr; }
    // Whether the next controller event is learned for this parameter.
    [[nodiscard]] bool IsLearningFor(const COMP::ParameterBase* parameter) const {
        return parameter != nullptr && learnTarget.load(std::memory_order_acquire) == parameter;
    }

    // What the last learning bound, for the editor's notice: the controller's name and the parameter's component
    // and long name. The sequence counts the learned assignments, so that an editor tells a new one from the last.
    struct LearnedNote {
        std::u16string controller;
        std::u16string component;
        std::u16string parameter;
    };
    [[nodiscard]] std::uint32_t GetLearnedSequence() const { return learnedSequence.load(std::memory_order_acquire); }
    [[nodiscard]] LearnedNote GetLearnedNote() const;
    // The name a player knows the parameter's component by: its own, else its type's.
    [[nodiscard]] std::u16string ComponentNameOf(const COMP::ParameterBase& parameter) const;
    [[nodiscard]] const ControllerEntry* GetLearnController() const {
        return learnEntry.load(std::memory_order_acquire);
    }

    // A controller moved (value 0..1). The audio thread passes mayWait false: a busy layer then drops the value.
    void HandleController(int controller, float value, bool mayWait);
    // The target takes the controller value as the assignment's kind says. Audio thread or under the lock.
    static void ApplyControllerValue(ControllerAssignment& assignment, float value);

    // GUI or update thread: a controller learned for a parameter becomes an "Add Assignment" step, one learned
    // for an entry a "Learn Controller" step. True when one was made.
    bool ProcessPending();
    // Any thread: a learned controller waits for ProcessPending.
    [[nodiscard]] bool HasPending() const { return learnedController.load(std::memory_order_acquire) >= 0; }

    // Undoable. False when the parameter cannot be assigned, the controller is out of range or locked, or the
    // layer is full. A MIDI controller without an entry gets one in the same step.
    bool AddAssignment(int controller, COMP::ParameterBase& parameter, float minimum, float maximum, bool hold);
    // Undo step "Delete Assignment".
    void RemoveAssignment(std::size_t index);
    // Undo group "Delete Assignments": every assignment of the parameter.
    void ClearAssignments(const COMP::ParameterBase& parameter);
    // Sets a range or the hold mode of one assignment (undoable).
    void SetAssignmentRange(std::size_t index, float minimum, float maximum);
    void SetAssignmentHold(std::size_t index, bool hold);

    [[nodiscard]] std::size_t GetAssignmentCount() const;
    [[nodiscard]] ControllerAssignment GetAssignment(std::size_t index) const;
    [[nodiscard]] int CountAssignments(const COMP::ParameterBase& parameter) const;
    // The indices of the entry's assignments, in the layer's order.
    [[nodiscard]] std::vector<std::size_t> GetAssignmentsOf(const ControllerEntry& entry) const;

    // The controller list (GUI thread). Entries keep their address while they are in it.
    [[nodiscard]] std::size_t GetControllerCount() const;
    [[nodiscard]] ControllerEntry* GetController(std::size_t index) const;
    // The entry's place in the list, its controller number; -1 when it is not (or no longer) in it.
    [[nodiscard]] int IndexOf(const ControllerEntry* entry) const;
    [[nodiscard]] ControllerEntry* FindController(int number) const;
    // The entry of a foot-controller control index (0..11); null for other indices.
    [[nodiscard]] ControllerEntry* GetStompelController(std::int32_t controlIndex) const;
    // Any thread, under the lock: the on/off state a toggling assignment left the target of the foot controller's
    // control in (0..11); nothing before one fired.
    [[nodiscard]] std::optional<bool> GetRememberedState(std::int32_t controlIndex) const;
    // The two lines an entry shows: its label, else its first assignment's component, else its default name; and
    // its first assignment's parameter unless it has a label.
    [[nodiscard]] std::u16string GetControllerTitle(const ControllerEntry* entry) const;
    [[nodiscard]] std::u16string GetControllerTarget(const ControllerEntry* entry) const;
    // "Switch 1" .. "Pedal" for the foot controller's elements, "CC 7" for a MIDI controller, "New Controller".
    [[nodiscard]] std::u16string GetDefaultControllerName(const ControllerEntry* entry) const;
    // The entry's label, else its default name.
    [[nodiscard]] std::u16string GetControllerName(const ControllerEntry* entry) const;

    // Undo step "Add Controller": a controller of that number (-1 one still to learn). False when the number is
    // taken or out of range, or the list is full.
    bool AddNewController(int number = -1);
    // Undo group "Delete Controller": every selected controller that is neither fixed nor locked, with its
    // assignments.
    void DeleteSelectedController();
    // Undoable: the entry's name, lock, and number (its assignments move with it). False when refused: a locked
    // entry takes no new name or number, a number another entry has is refused.
    bool SetControllerLabel(ControllerEntry& entry, const std::u16string& label);
    bool SetControllerLocked(ControllerEntry& entry, bool locked);
    // Undoable: the entry's presses step the preset browser (-1 previous, +1 next, 0 not any more).
    bool SetControllerPresetStep(ControllerEntry& entry, int step);
    // The browser that takes preset steps; null lets go of it. Once the call returns the old sink is not called.
    void SetPresetStepSink(PresetStepSink* sink);
    // The reader of the remembered states, in place of the one before. Letting go takes effect only for the sink
    // that is set (a sound's new manager may have taken its place); once either call returns the sink it replaced or
    // let go of is not called any more.
    void SetRememberedStateSink(RememberedStateSink* sink);
    void ReleaseRememberedStateSink(const RememberedStateSink* sink);
    bool SetControllerNumber(ControllerEntry& entry, int number);
    // The editor's selection; not part of the history. Without add the others are deselected.
    void SelectController(ControllerEntry* entry, bool add);
    // The first selected entry; null for none.
    [[nodiscard]] ControllerEntry* GetSelectedController() const;

    // A choice of the entry's assignment menu. A locked entry only takes kToggleLock.
    void ExecuteMenuCommand(const AssignmentMenuCommand& command, ControllerEntry& entry);

    // The open assignment editor, refreshed by NotifyChanged; it sets itself and clears itself on closing.
    void SetOpenEditor(ControllerEditorLink* editor);
    void NotifyChanged();
    // Counts every change of the controllers, the assignments, the selection and the learning, undo and redo
    // included: views compare it on their timer instead of being told.
    [[nodiscard]] std::uint32_t GetRevision() const { return revision.load(std::memory_order_acquire); }
    // A name under an event key of kind 9 (byte 1), a snapshot; other keys are ignored.
    void SetEventName(std::uint32_t key, const std::u16string& text);
    [[nodiscard]] std::u16string GetEventName(std::uint32_t key) const;

    // The unit's audio init and removal: bind the assignments to the rack's parameters, or let its go.
    void RebindAssignments(const Rack& rack);
    void DetachAudioUnit(const COMP::ComponentAudioBase& unit);

    // The "aelayer" element.
    void Write(GP::XmlNode& parent) const;
    // Replaces the assignments with the element's, bound to the rack. Not undoable.
    void Read(const GP::XmlNode& parent, const Rack& rack);
    void Clear();

    // The commands' steps, under the lock.
    void Insert(std::size_t index, const ControllerAssignment& assignment);
    void Erase(std::size_t index);
    void Replace(std::size_t index, const ControllerAssignment& assignment);
    void InsertController(std::size_t index, std::unique_ptr<ControllerEntry> entry);
    [[nodiscard]] std::unique_ptr<ControllerEntry> TakeController(std::size_t index);
    void ApplyControllerSettings(ControllerEntry& entry, const ControllerEntry::Settings& settings);
    void RenumberAssignments(int from, int to);

private:
    void ResetControllers();
    // The entry of the controller number, and whether it may take new assignments.
    [[nodiscard]] bool IsLockedNumber(int number) const;
    void RemoveAssignmentsOf(int number);

    mutable GP::Mutex lock;
    std::vector<ControllerAssignment> assignments;
    std::vector<std::unique_ptr<ControllerEntry>> controllers;
    std::map<std::uint32_t, std::u16string> eventNames;
    ControllerEditorLink* openEditor = nullptr;
    std::atomic<std::uint32_t> revision{0};
    void Touch() { revision.fetch_add(1, std::memory_order_acq_rel); }
    std::atomic<COMP::ParameterBase*> learnTarget{nullptr};
    std::atomic<ControllerEntry*> learnEntry{nullptr};
    // Left by the audio thread for ProcessPending: the controller learned (-1 none) and its target or entry.
    std::atomic<int> learnedController{-1};
    std::atomic<COMP::ParameterBase*> learnedTarget{nullptr};
    std::atomic<ControllerEntry*> learnedEntry{nullptr};
    // The last learned assignment, written by ProcessPending and read by the editor.
    mutable GP::Mutex noteLock;
    LearnedNote learnedNote;
    std::atomic<std::uint32_t> learnedSequence{0};
    // Read by the audio thread under the lock.
    PresetStepSink* presetSteps = nullptr;
    RememberedStateSink* rememberedStates = nullptr;
};

// The remote control of an instance: the assignment layer and its periodic service.
class RemoteControlDatabase : public DatabaseOwner {
public:
    void OnDatabaseSet() override { ShareDatabaseWith(layer); }
    [[nodiscard]] AELayer& GetLayer() { return layer; }
    [[nodiscard]] const AELayer& GetLayer() const { return layer; }
    // Run once per update step: what the audio thread left pending.
    void ProcessPending() { (void)layer.ProcessPending(); }
    // Assigns unless the controller already drives the parameter. False when it does or the layer refuses.
    bool AssignChecked(int controller, COMP::ParameterBase& parameter, float minimum, float maximum);

private:
    AELayer layer;
};

} // namespace MV::TAV::DB
