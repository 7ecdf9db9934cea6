/*
 * Takes each of the two locks at most once and remembers what it took, so that releasing matches
 * it.
 */
#include "rack/model/AudioLink.h"

#include "rack/undo/UndoBuffer.h"

namespace MV::TAV::DB {

void ReadWriteLockHolder::LockAudio(AudioLink& link, bool exclusiveSide) {
    // While a lock is held, further calls change nothing, and the side first taken stays.
    if (audio != nullptr) return;
    if (exclusiveSide)
        link.LockAudio();
    else
        link.LockAudioShared();
    audio = &link;
    exclusive = exclusiveSide;
}

void ReadWriteLockHolder::LockUndoBuffer(PM::UndoBuffer& buffer) {
    if (undo != nullptr) return;
    buffer.Lock();
    undo = &buffer;
}

void ReadWriteLockHolder::ReleaseAll() {
    if (undo != nullptr) {
        undo->Unlock();
        undo = nullptr;
    }
    if (audio != nullptr) {
        if (exclusive)
            audio->UnlockAudio();
        else
            audio->UnlockAudioShared();
        // Clearing the pointer lets the destructor run ReleaseAll again without a second unlock.
        audio = nullptr;
    }
}

} // namespace MV::TAV::DB
