// Reads WAV files: the RIFF chunks, the format record and the samples of every sample format.
#include "fuzz/DecoderFuzzing.h"
#include "media/wav/WaveDecoderStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::FUZZ::DecodeAudioFile(MV::MEDIA::CreateWaveDecoderStream(), data, size);
    return 0;
}
