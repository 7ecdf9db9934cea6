#pragma once
// What the rack model needs of the audio side beneath the host layer: its lock, the rebuild of the processing
// chain and the wake-up of its background thread. The engine implements it; a rack without one (tests, a rack
// being read off-line) edits its list alone.

#include "rack/database/Database.h"

namespace MV::PM {
class UndoBuffer;
}

namespace MV::TAV::DB {

class AudioLink {
public:
    // Editing thread. The exclusive side keeps the audio thread out of the chain (it clears its output meanwhile);
    // the shared side only keeps the chain from being replaced.
    virtual void LockAudio() = 0;
    virtual void UnlockAudio() = 0;
    virtual void LockAudioShared() { LockAudio(); }
    virtual void UnlockAudioShared() { UnlockAudio(); }
    // Compiles the rack's components into a new chain and installs it.
    virtual void RebuildChain() = 0;
    virtual void WakeSuspendResumeThread() {}

protected:
    ~AudioLink() = default;
};

// The locks one audio change holds, released in reverse order when the holder goes or ReleaseAll is called.
class ReadWriteLockHolder {
public:
    ReadWriteLockHolder() = default;
    ReadWriteLockHolder(const ReadWriteLockHolder&) = delete;
    ReadWriteLockHolder& operator=(const ReadWriteLockHolder&) = delete;
    ~ReadWriteLockHolder() { ReleaseAll(); }

    void LockAudio(AudioLink& link, bool exclusive);
    void LockUndoBuffer(PM::UndoBuffer& buffer);
    void ReleaseAll();
    [[nodiscard]] bool IsEmpty() const { return audio == nullptr && undo == nullptr; }

private:
    AudioLink* audio = nullptr;
    bool exclusive = false;
    PM::UndoBuffer* undo = nullptr;
};

} // namespace MV::TAV::DB
