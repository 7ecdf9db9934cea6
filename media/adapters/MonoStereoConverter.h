#pragma once
// The layer that presents every decoder path as stereo: a mono file plays in both channels.

#include "media/stream/AudioStream.h"

#include <algorithm>

namespace MV::MEDIA {

template <class L>
class MonoStereoConverter : public L {
public:
    // Opens the stream; on success the presented format is the stream's, with two channels.
    [[nodiscard]] bool Open(int /*tracks*/) {
        if (!this->OpenStream()) return false;
        presented_ = this->GetStream()->format;
        presented_.channels = 2;
        return true;
    }
    int Read(DSP::AudioBlock& block) {
        const int n = L::Read(block);
        const auto* stream = this->GetStream();
        if (stream && stream->format.channels < block.ChannelCount() && block.ChannelCount() >= 2 && block.Channel(0) &&
            block.Channel(1)) {
            std::copy_n(block.Channel(0), block.Length(), block.Channel(1));
            block.SetSilent(1, block.IsSilent(0));
            block.SetLength(block.Length()); // drops the cached peaks
        }
        return n;
    }
    [[nodiscard]] const AudioStreamFormat& GetPresentedFormat() const { return presented_; }

protected:
    AudioStreamFormat presented_;
};

} // namespace MV::MEDIA
