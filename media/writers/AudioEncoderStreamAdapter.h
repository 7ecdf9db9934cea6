#pragma once
// The bottom of an encoder path: writes blocks into the encoder, in views, until it has taken them or stops
// taking. The encoder's format record is what the path presents; the owner fills it before opening.

#include "media/adapters/AudioStreamAdapter.h"

namespace MV::MEDIA {

template <class S = AudioEncoderStream>
class AudioEncoderStreamAdapter : public virtual AudioStreamAdapter<S> {
public:
    // Writes the encoder's header. False without a stream or when the header cannot be written.
    [[nodiscard]] bool Open(int /*tracks*/) { return this->OpenStream(); }

    [[nodiscard]] const AudioStreamFormat& GetPresentedFormat() const {
        const S* stream = this->GetStream();
        return stream ? stream->format : noStream_;
    }

    // Returns the frames the encoder took; fewer than the block's length means the storage stopped taking them.
    int Write(DSP::AudioBlock& block) {
        S* stream = this->GetStream();
        if (!stream) return 0;
        int written = 0;
        DSP::AudioBlock view;
        while (written < block.Length()) {
            view.BorrowRange(block, written, block.Length() - written);
            const int n = stream->Write(view);
            if (n <= 0) break;
            written += n;
        }
        return written;
    }

private:
    AudioStreamFormat noStream_;
};

} // namespace MV::MEDIA
