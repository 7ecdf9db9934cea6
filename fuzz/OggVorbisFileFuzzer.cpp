// Reads Ogg Vorbis files: the pages, the stream records and the comments, then the decoded audio.
#include "fuzz/DecoderFuzzing.h"
#include "media/ogg/OggVorbisDecoderStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::FUZZ::DecodeAudioFile(MV::MEDIA::CreateOggVorbisDecoderStream(), data, size);
    return 0;
}
