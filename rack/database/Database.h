#pragma once
// The per-instance hub: every object of one plug-in instance reaches the instance's component registry, undo
// history, rates and the rest of the model through it. The hub owns the registry and the undo buffer; the rack
// model and the audio engine plug themselves in through the listener below, so that the components, which sit
// beneath them, can report what changed without knowing them.

#include <atomic>
#include <memory>
#include <string>

namespace MV::PM {
class UndoBuffer;
}

namespace MV::GP {
class XmlNode;
}

namespace MV::TAV::COMP {
class Component;
class ComponentPresetSource;
class ComponentAudioBase;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {

class ComponentsDatabase;
class Database;
class RealTimeControlDB;
class SoundDatabase;
class UIDatabase;
class Rack;

// Audio-side changes a rack edit makes. Parameter writes never lock the running chain (they are applied by the
// audio thread before its next block), so kinds Parameters and Silent take nothing. Read is the editor's: it
// takes the shared side around hit tests, builds and drawing.
enum class AudioChange : int { Structure = 1, Parameters = 2, Rebuild = 3, Silent = 4, Read = 5 };

// What the components tell the layers above them. Every call comes from the thread that changed the component (the
// GUI thread, or the audio thread for automation and modulation); the default of each is to do nothing, which is
// what an instance without a rack model or editor needs.
class InstanceListener {
public:
    // A parameter's value changed and should reach host automation and the sound's modified flag.
    virtual void OnParameterChanged(COMP::ParameterBase& /*parameter*/) {}
    // Something that belongs to the sound changed (a view mode, a name).
    virtual void OnSoundModified() {}
    // The rack view should lay itself out again.
    virtual void OnLayoutChanged(COMP::Component& /*component*/) {}
    // Drops every automation slot, modulation connection and controller assignment that refers to the component,
    // as undoable steps of the open group.
    virtual void ReleaseComponent(COMP::Component& /*component*/) {}
    // The unit enters a container: its modulators join the modulation database, its automatable parameters join
    // host automation when the unit is host automated, and the controller assignments bind again.
    virtual void OnUnitInserted(COMP::ComponentAudioBase& /*unit*/) {}
    // The reverse, before the unit leaves its container.
    virtual void OnUnitRemoved(COMP::ComponentAudioBase& /*unit*/) {}
    // The unit's automatable parameters join or leave host automation (the view's automation switch).
    virtual void RegisterAutomation(COMP::ComponentAudioBase& /*unit*/) {}
    virtual void UnregisterAutomation(COMP::ComponentAudioBase& /*unit*/) {}
    // Brackets an edit of the running chain: the rack takes its audio lock for the kinds that need one.
    virtual void BeginAudioChange(AudioChange /*kind*/) {}
    virtual void EndAudioChange(AudioChange /*kind*/) {}

protected:
    ~InstanceListener() = default;
};

// What the components may change of the audio engine that runs the instance. Any thread; no allocation.
class EngineControl {
public:
    // The routing while the engine passes the inputs through unprocessed: 0 silence, 1 every output from the first
    // input, 2 from the second, 3 each output from its own input.
    virtual void SetBypassRouting(int routing) = 0;
    // A foot-controller control moved (its event number, value 0..1): queued for the audio thread (false when the
    // engine cannot take it now), or handled on the calling thread.
    virtual bool QueueFootControl(int /*control*/, float /*value*/) { return false; }
    virtual void HandleFootControl(int /*control*/, float /*value*/) {}
    // The editor's title bar. The play mode takes the codes of PlayMode (sound database): 0 routes the inputs
    // through, 1 processes, 2 recovers from an overload, 3 is silent after one, 42 not ready. The load is the
    // audio thread's share of the block time in percent. Hi-res runs the rack at twice the host's rate.
    [[nodiscard]] virtual int GetPlayMode() const { return 42; }
    virtual void SetPlayMode(int /*mode*/) {}
    // After an overload left the rack silent: the engine may try again as often as after a fresh start.
    virtual void ResetOverloadRetries() {}
    [[nodiscard]] virtual float GetLoad() const { return 0.0f; }
    [[nodiscard]] virtual bool IsHiRes() const { return false; }
    virtual void SetHiRes(bool /*on*/) {}
    // The MIDI channel the engine takes: 0 every channel, else 1 .. 16.
    virtual void SetMidiChannel(int /*channel*/) {}

protected:
    ~EngineControl() = default;
};

// The input-source preference: which host input carries the guitar when the foot-controller hardware feeds it.
enum class InputSource : int { SecondInput = 0, FirstInput = 1, Off = 2 };
// The setting that keeps the input source.
inline constexpr const char* kInputSourceSetting = "Stompel1";

class Database {
public:
    static constexpr int kBlockSize = 128;

    Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Creates, in this order, the UI database, the sound database with the rack, the real-time control database,
    // then takes the registry and registers its types, creates the undo history and hands itself to every part.
    // The rack becomes the instance's listener; recording is switched on last. The owner then gives the rack its
    // fixed components (Rack::AddFixedComponents) once the registry holds their types.
    void Setup(std::unique_ptr<ComponentsDatabase> registry);
    // Shuts the registry down and empties the undo history; the destructor does the rest.
    void Teardown();

    [[nodiscard]] ComponentsDatabase* GetComponentsDatabase() const { return components.get(); }
    [[nodiscard]] PM::UndoBuffer* GetUndoBuffer() const { return undo.get(); }
    [[nodiscard]] UIDatabase* GetUIDatabase() const { return ui.get(); }
    [[nodiscard]] SoundDatabase* GetSoundDatabase() const { return sound.get(); }
    [[nodiscard]] RealTimeControlDB* GetRealTimeControlDB() const { return realTime.get(); }
    // Null before Setup.
    [[nodiscard]] Rack* GetRack() const;

    // The model's share of the instance's state document: the rack, the real-time control and UI databases,
    // appended to the root.
    void WriteContent(GP::XmlNode& root) const;
    // All or nothing for the rack: false, with everything as it was, when its document is missing or damaged.
    [[nodiscard]] bool ReadContent(const GP::XmlNode& root);

    // The display name of a registered type, or null.
    [[nodiscard]] const std::u16string* GetTypeName(int typeId) const;
    // The instance's local component presets, or null while the preset library has not given any.
    [[nodiscard]] COMP::ComponentPresetSource* GetLocalPresets() const;

    [[nodiscard]] InstanceListener& GetListener() const { return *listener; }
    // Null restores the rack (before Setup, the silent default). The listener must outlive its registration.
    void SetListener(InstanceListener* l);

    [[nodiscard]] float GetSampleRate() const { return sampleRate; }
    void SetSampleRate(float rate) { sampleRate = rate; }
    [[nodiscard]] int GetBlockSize() const { return blockSize; }

    // The preferences page sets it; Off until then.
    [[nodiscard]] InputSource GetInputSource() const { return inputSource.load(std::memory_order_relaxed); }
    void SetInputSource(InputSource source) { inputSource.store(source, std::memory_order_relaxed); }
    // The engine running the instance, null while none does. It must outlive its registration.
    [[nodiscard]] EngineControl* GetEngine() const { return engine.load(std::memory_order_acquire); }
    void SetEngine(EngineControl* e) { engine.store(e, std::memory_order_release); }

    // Any thread, the audio thread too: a component has file work for the owner's pending-work thread, which then
    // calls Component::RunFileWork on every component of the rack.
    void RequestFileWork() { workRequests.fetch_or(kFileWork, std::memory_order_release); }
    [[nodiscard]] bool TakeFileWorkRequest() { return Take(kFileWork); }
    // Any thread, the audio thread too: a component has pending work (a loop station's clear) for the owner's
    // pending-work thread, which then calls Component::RunPendingWork on the rack's components. The request lives
    // here, not in the component, so that the audio thread's look for it never reaches a component that an edit may
    // be taking out of the rack.
    void RequestComponentWork() { workRequests.fetch_or(kComponentWork, std::memory_order_release); }
    [[nodiscard]] bool TakeComponentWorkRequest() { return Take(kComponentWork); }
    // Either request stands.
    [[nodiscard]] bool IsWorkRequested() const { return workRequests.load(std::memory_order_acquire) != 0; }

private:
    std::unique_ptr<UIDatabase> ui;
    std::unique_ptr<SoundDatabase> sound;
    std::unique_ptr<RealTimeControlDB> realTime;
    std::unique_ptr<ComponentsDatabase> components;
    std::unique_ptr<PM::UndoBuffer> undo;
    InstanceListener* listener;
    float sampleRate = 44100.0f;
    int blockSize = kBlockSize;
    std::atomic<InputSource> inputSource{InputSource::Off};
    std::atomic<EngineControl*> engine{nullptr};
    static constexpr unsigned kFileWork = 1u;
    static constexpr unsigned kComponentWork = 2u;
    [[nodiscard]] bool Take(unsigned request) {
        return (workRequests.fetch_and(~request, std::memory_order_acq_rel) & request) != 0;
    }
    std::atomic<unsigned> workRequests{0};
};

// The base of every object that reaches the hub: a plain pointer back to it, set by the object that creates this
// one and passed on to the objects this one creates.
class DatabaseOwner {
public:
    DatabaseOwner() = default;
    DatabaseOwner(const DatabaseOwner&) = delete;
    DatabaseOwner& operator=(const DatabaseOwner&) = delete;
    virtual ~DatabaseOwner() = default;

    // Called after the pointer changed.
    virtual void OnDatabaseSet() {}

    [[nodiscard]] Database* GetDatabase() const { return database; }
    void SetDatabase(Database* db) {
        database = db;
        OnDatabaseSet();
    }
    void ShareDatabaseWith(DatabaseOwner& other) const { other.SetDatabase(database); }

private:
    Database* database = nullptr;
};

} // namespace MV::TAV::DB
