#include "media/stream/AudioStream.h"

#include "gp/files/FileStorage.h"

namespace MV::MEDIA {

AudioStream::~AudioStream() {
    (void)ReleaseStorage();
}

bool AudioStream::AttachStorage(GP::IStorage* storage, bool seekable, bool owns) {
    if (storage_) (void)DetachStorage();
    storage_ = storage;
    seekable_ = seekable;
    ownsStorage_ = owns;
    return true;
}

bool AudioStream::DetachStorage() {
    return ReleaseStorage();
}

bool AudioStream::ReleaseStorage() {
    if (!storage_) return true;
    bool ok = storage_->GetState() != GP::StorageState::Error;
    if (ownsStorage_) {
        // A file opened for writing is a safe save: only its Close tells whether the new file took the old one's
        // place.
        if (auto* file = dynamic_cast<GP::FileStorage*>(storage_)) {
            if (!ok)
                file->Discard();
            else
                ok = file->Close();
        }
        delete storage_;
    }
    storage_ = nullptr;
    seekable_ = false;
    ownsStorage_ = false;
    return ok;
}

} // namespace MV::MEDIA
