#pragma once
// The per-instance hub: every object of one plug-in instance reaches the instance's component registry, undo
// history, rates and the rest of the model through it. The hub owns the registry and the undo buffer; the rack
// model and the audio engine plug themselves in through the listener below, so that the components, which sit
// beneath them, can report what changed without knowing them.

#include <memory>
#include <string>

namespace MV::PM {
class UndoBuffer;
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

// Audio-side changes a rack edit makes. Parameter writes never lock the running chain (they are applied by the
// audio thread before its next block), so kinds Parameters and Silent take nothing.
enum class AudioChange : int { Structure = 1, Parameters = 2, Rebuild = 3, Silent = 4 };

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

class Database {
public:
    static constexpr int kBlockSize = 128;

    Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Takes the registry, registers its types, creates the undo history (recording on) and hands itself to both.
    void Setup(std::unique_ptr<ComponentsDatabase> registry);
    // Shuts the registry down and empties the undo history; the destructor does the rest.
    void Teardown();

    [[nodiscard]] ComponentsDatabase* GetComponentsDatabase() const { return components.get(); }
    [[nodiscard]] PM::UndoBuffer* GetUndoBuffer() const { return undo.get(); }

    // The display name of a registered type, or null.
    [[nodiscard]] const std::u16string* GetTypeName(int typeId) const;
    // The instance's local component presets, or null while the preset library has not given any.
    [[nodiscard]] COMP::ComponentPresetSource* GetLocalPresets() const;

    [[nodiscard]] InstanceListener& GetListener() const { return *listener; }
    // Null restores the silent default. The listener must outlive its registration.
    void SetListener(InstanceListener* l);

    [[nodiscard]] float GetSampleRate() const { return sampleRate; }
    void SetSampleRate(float rate) { sampleRate = rate; }
    [[nodiscard]] int GetBlockSize() const { return blockSize; }

private:
    std::unique_ptr<ComponentsDatabase> components;
    std::unique_ptr<PM::UndoBuffer> undo;
    InstanceListener* listener;
    float sampleRate = 44100.0f;
    int blockSize = kBlockSize;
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
