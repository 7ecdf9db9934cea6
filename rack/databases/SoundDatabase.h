#pragma once
// The current sound of an instance: its rack, whether it was changed since it was loaded or saved, the play mode
// the engine runs in, and the sound-wide switches (global metronome, MIDI channel).
//
// Threads: the modified flag and the play mode are atomics, set from the GUI thread and from the audio thread
// (automation, controllers); the rest belongs to the GUI thread.

#include "rack/database/Database.h"

#include <atomic>
#include <memory>

namespace MV::TAV::DB {

class Rack;

enum class PlayMode : int { PassThrough = 0, Processing = 1, FadingOut = 2, Silence = 3, NotReady = 42 };

class SoundDatabase : public DatabaseOwner {
public:
    SoundDatabase();
    ~SoundDatabase() override;

    void OnDatabaseSet() override;

    [[nodiscard]] Rack& GetRack() const { return *rack; }

    [[nodiscard]] bool IsModified() const { return modified.load(std::memory_order_acquire); }
    // Any thread, no allocation. The step from clear to set refreshes the user interface once.
    void SetModified();
    // The browser, after a sound was loaded or saved: no refresh.
    void ClearModified() { modified.store(false, std::memory_order_release); }
    void RefreshUserInterface();

    [[nodiscard]] PlayMode GetPlayMode() const { return playMode.load(std::memory_order_acquire); }
    void SetPlayMode(PlayMode mode) { playMode.store(mode, std::memory_order_release); }

    [[nodiscard]] bool IsGlobalMetronomeOn() const { return globalMetronome; }
    void SetGlobalMetronome(bool on) { globalMetronome = on; }
    [[nodiscard]] int GetMidiChannel() const { return midiChannel; }
    void SetMidiChannel(int channel) { midiChannel = channel; }

private:
    std::unique_ptr<Rack> rack;
    std::atomic<bool> modified{false};
    std::atomic<PlayMode> playMode{PlayMode::NotReady};
    bool globalMetronome = false;
    int midiChannel = 0;
};

} // namespace MV::TAV::DB
