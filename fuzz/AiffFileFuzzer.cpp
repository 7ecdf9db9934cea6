// Reads AIFF and AIFC files: the form's chunks, the common record with its extended-precision rate, the sound data.
#include "fuzz/DecoderFuzzing.h"
#include "media/aiff/AIFFDecoderStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::FUZZ::DecodeAudioFile(MV::MEDIA::CreateAIFFDecoderStream(), data, size);
    return 0;
}
