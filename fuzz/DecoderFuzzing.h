#pragma once
// What the four audio-file fuzzers share: a decoder over the input's bytes, driven as a player drives it. The
// header, a read of a few blocks, a seek into the middle and a few blocks more, with a block of the file's own
// channel count.

#include "dsp/base/AudioBlock.h"
#include "gp/storage/MemoryStorage.h"
#include "media/stream/AudioStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace MV::FUZZ {

inline void DecodeAudioFile(std::unique_ptr<MEDIA::AudioDecoderStream> decoder, const std::uint8_t* data,
                            std::size_t size) {
    constexpr int kFrames = 1024;
    constexpr int kBlocks = 16;
    GP::MemoryStorage storage;
    storage.OpenReadOnly(data, size);
    if (!decoder->AttachStorage(&storage, true, false)) return;
    if (decoder->ReadHeader()) {
        const int channels = std::clamp(decoder->format.channels, 1, DSP::ConstAudioBlock::kMaxChannels);
        DSP::AudioBlock block(channels, kFrames);
        auto run = [&] {
            for (int i = 0; i < kBlocks; ++i) {
                block.SetLength(kFrames);
                if (decoder->Read(block) <= 0) break;
            }
        };
        run();
        if (decoder->format.seekable && decoder->format.length > 0 && decoder->Seek(decoder->format.length / 2)) run();
    }
    (void)decoder->DetachStorage();
}

} // namespace MV::FUZZ
