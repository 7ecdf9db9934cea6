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

namespace MV::MEDIA {

int AudioDecoderStream::FillBlock(DSP::AudioBlock& block) {
    block.Stamps().Clear();
    const int frames = block.Length();
    int done = 0;
    DSP::AudioBlock view;
    while (done < frames) {
        view.BorrowRange(block, done, frames - done);
        const int got = Read(view);
        if (got <= 0) break;
        done += got;
    }
    // The decoders marked their writes on the views only.
    if (done > 0) {
        for (int c = 0; c < block.ChannelCount(); ++c)
            block.SetSilent(c, false);
        block.SetLength(frames); // drops the cached peaks
    }
    return done;
}

} // namespace MV::MEDIA
