#pragma once
// The rack the audio class runs: the instance's hub (Database) with its rack document, compiled into the audio
// rack's processing chain. It is the rack document's audio link (the audio rack's lock around edits, the chain
// rebuilt after them), turns host automation and MIDI into slot writes and controller values, runs the modulation
// once per control step, and keeps the work that needs neither the audio thread nor an editor (learned controllers,
// removed components to delete) for the host's idle or worker thread.
//
// Threads. Edits, content and pending work run on the main thread, or on the host's worker thread while no editor
// exists; the model's edit lock keeps them apart. HandleEvent comes from the audio thread (after its blocks and at
// the host's event frames) and from other threads; on the audio thread it never waits: an automation value that
// meets an edit in progress is kept and applied at the next chance, a controller value is dropped as a busy
// assignment layer drops it.

#include "engine/audio/RackModel.h"
#include "engine/components/ComponentChainUnit.h"
#include "engine/instrument/Instrument.h"
#include "gp/threads/Mutex.h"
#include "presets/components/ComponentPresetAdapters.h"
#include "presets/components/LocalPresetsDB.h"
#include "rack/database/Database.h"
#include "rack/databases/HostAutomationDB.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace MV::TAV::AUDIO {

class DatabaseRackModel final : public RackModel,
                                public DB::AudioLink,
                                public DB::EngineControl,
                                private DB::HostAutomationListener {
public:
    static constexpr int kAutomationSlots = 64;

    explicit DatabaseRackModel(std::unique_ptr<DB::ComponentsDatabase> registry);
    ~DatabaseRackModel() override;
    DatabaseRackModel(const DatabaseRackModel&) = delete;
    DatabaseRackModel& operator=(const DatabaseRackModel&) = delete;

    [[nodiscard]] DB::Database& GetDatabase() { return database; }
    [[nodiscard]] DB::Rack& GetRack() const { return *database.GetRack(); }
    [[nodiscard]] DB::ComponentsDatabase& GetRegistry() const { return *database.GetComponentsDatabase(); }
    // The user's component presets, in the user's content folder; the registry's preset source.
    [[nodiscard]] DB::LocalPresetsDB& GetLocalPresets() { return *localPresets; }
    // The component box's drop, without selection: a new component of the type at the end of the user's chain, an
    // amplifier followed by its cabinet. Null for an unknown type.
    COMP::Component* InsertComponent(int typeId);
    // The user's components in their order; null past the last.
    [[nodiscard]] COMP::Component* GetUserComponent(int n) const;

    // RackModel.
    void AttachEngine(Rack* rack, TolvarAudioClassTV* engine) override;
    void SetSampleRate(float rate) override;
    [[nodiscard]] std::unique_ptr<ProcessingChain> BuildChain() override;
    void InstallInto(Rack& audioRack) override;
    [[nodiscard]] DB::Database* GetInstanceDatabase() override { return &database; }
    [[nodiscard]] PM::UndoBuffer* GetUndoBuffer() const override { return database.GetUndoBuffer(); }
    void WriteContent(GP::XmlNode& root) const override;
    [[nodiscard]] std::vector<PM::MGR::PresetRackComponent> ListUserComponents() const override;
    [[nodiscard]] bool CheckContent(const GP::XmlNode& root, std::u16string& error) const override;
    [[nodiscard]] bool ReadContent(const GP::XmlNode& root, std::u16string& error) override;
    void HandleEvent(const EventVariant& event) override;
    [[nodiscard]] int GetAutomationSlotCount() const override;
    [[nodiscard]] std::u16string GetAutomationSlotName(int slot) const override;
    [[nodiscard]] bool HasPendingWork() const override;
    void RunPendingWork() override;

    // DB::AudioLink.
    void LockAudio() override;
    void UnlockAudio() override;
    void LockAudioShared() override { editLock.Lock(); }
    void UnlockAudioShared() override { editLock.Unlock(); }
    void RebuildChain() override;
    void WakeSuspendResumeThread() override;

    // DB::EngineControl.
    void SetBypassRouting(int routing) override;
    bool QueueFootControl(int control, float value) override;
    void HandleFootControl(int control, float value) override;
    [[nodiscard]] int GetPlayMode() const override;
    void SetPlayMode(int mode) override;
    void ResetOverloadRetries() override;
    [[nodiscard]] float GetLoad() const override;
    [[nodiscard]] bool IsHiRes() const override;
    void SetHiRes(bool on) override;
    void SetMidiChannel(int channel) override;

private:
    class ModulationStage;

    // DB::HostAutomationListener: an edit of an automated parameter made on the main thread (the editor, a menu, a
    // learned controller handled there) is told to the host as touch, value and release of its slot, so that the
    // host can record it. Values the host itself wrote, and anything on the audio thread or another thread, are not.
    void OnAutomationSetChanged() override;
    void OnAutomationValue(int index, float normalised) override;
    void OnTouch(int index, bool begin) override;
    [[nodiscard]] AB::InterfaceBase* HostToTell(int index) const;
    class OutputMeter;
    class EditScope;

    void AttachLocalPresets();

    // Audio thread or under the automation lock: the automation values kept while an edit held the slots.
    void ApplyPendingAutomation();
    [[nodiscard]] ComponentChainUnit& UnitFor(COMP::ComponentAudioBase& unit);

    // The edit lock (recursive) orders edits, content, chain builds and pending work; the automation lock guards
    // the host automation list against the audio thread, which only try-locks it. Locks are taken in this order:
    // the undo history's, the edit lock, the automation lock, the audio rack's.
    mutable GP::Mutex editLock;
    mutable GP::Mutex automationLock;
    DB::Database database;
    // After the database: the registry they name lets go of them before it goes.
    std::unique_ptr<DB::RegistryTypeNames> presetTypes;
    std::unique_ptr<DB::LocalPresetsDB> localPresets;
    Rack* rack = nullptr;
    TolvarAudioClassTV* engine = nullptr;
    // The same, for the foot controller's threads, which queue without the edit lock.
    std::atomic<TolvarAudioClassTV*> eventQueue{nullptr};
    std::unique_ptr<ModulationStage> modulation;
    std::unique_ptr<OutputMeter> meter;
    // Chain links by audio unit, created on the main thread when a chain is built; a link no chain holds any more is
    // let go before the components queued for deletion are deleted.
    std::map<const COMP::ComponentAudioBase*, std::unique_ptr<ComponentChainUnit>> units;
    std::vector<const COMP::ComponentAudioBase*> lastBuilt;
    // NaN: nothing kept for the slot.
    std::array<std::atomic<float>, kAutomationSlots> pendingAutomation;
    std::atomic<bool> automationPending{false};
};

} // namespace MV::TAV::AUDIO
