// Reads MPEG Layer III files: tags, the frame walk of the header read and the decoded frames.
#include "fuzz/DecoderFuzzing.h"
#include "media/mp3/MP3DecoderStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::FUZZ::DecodeAudioFile(MV::MEDIA::CreateMP3DecoderStream(), data, size);
    return 0;
}
