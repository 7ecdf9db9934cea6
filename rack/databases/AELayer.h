#pragma once
// The controller assignments of an instance: MIDI controllers bound to parameters, each with the range of the
// parameter it sweeps and, for switches, whether a press toggles (hold) or the switch follows the controller.
// Learning arms one parameter; the next controller that moves is bound to it.
//
// Threads: controller values arrive on the audio thread, which try-locks the layer and reads assignments whose
// storage is reserved, so it allocates nothing and never waits; it only notes a learned controller. The GUI (or
// the foot-controller update thread) turns that note into an undoable assignment in ProcessPending and makes
// every other change under the layer's lock.

#include "components/framework/Uuid.h"
#include "gp/threads/Mutex.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/BlockingUndoSubscriber.h"

#include <atomic>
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

class AELayer : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    static constexpr std::size_t kMaxAssignments = 512;
    static constexpr int kControllerCount = 128;
    // The foot controller's controls follow the MIDI controllers: its event number n is controller 128 + n.
    static constexpr int kFootControllerBase = kControllerCount;
    static constexpr int kFootControlCount = 14;
    static constexpr int kAssignableControllers = kFootControllerBase + kFootControlCount;

    AELayer();
    Database* GetSubscriberDatabase() const override { return GetDatabase(); }

    // GUI thread. The next controller event is learned for the parameter; null disarms.
    void SetLearnTarget(COMP::ParameterBase* parameter);
    void CancelLearn() { SetLearnTarget(nullptr); }
    [[nodiscard]] bool IsLearning() const { return learnTarget.load(std::memory_order_acquire) != nullptr; }

    // A controller moved (value 0..1). The audio thread passes mayWait false: a busy layer then drops the value.
    void HandleController(int controller, float value, bool mayWait);
    // The target takes the controller value as the assignment's kind says. Audio thread or under the lock.
    static void ApplyControllerValue(ControllerAssignment& assignment, float value);

    // GUI or update thread: a learned controller becomes an "Add Assignment" step. True when one was added.
    bool ProcessPending();
    // Any thread: a learned controller waits for ProcessPending.
    [[nodiscard]] bool HasPending() const { return learnedController.load(std::memory_order_acquire) >= 0; }

    // Undoable. False when the parameter cannot be assigned, the controller is out of range or the layer is full.
    bool AddAssignment(int controller, COMP::ParameterBase& parameter, float minimum, float maximum, bool hold);
    // Undo group "Delete Assignments": every assignment of the parameter.
    void ClearAssignments(const COMP::ParameterBase& parameter);
    // Sets a range or the hold mode of one assignment (undoable).
    void SetAssignmentRange(std::size_t index, float minimum, float maximum);
    void SetAssignmentHold(std::size_t index, bool hold);

    [[nodiscard]] std::size_t GetAssignmentCount() const;
    [[nodiscard]] ControllerAssignment GetAssignment(std::size_t index) const;
    [[nodiscard]] int CountAssignments(const COMP::ParameterBase& parameter) const;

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

private:
    mutable GP::Mutex lock;
    std::vector<ControllerAssignment> assignments;
    std::atomic<COMP::ParameterBase*> learnTarget{nullptr};
    // Left by the audio thread for ProcessPending: the controller learned (-1 none) and its target.
    std::atomic<int> learnedController{-1};
    std::atomic<COMP::ParameterBase*> learnedTarget{nullptr};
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
