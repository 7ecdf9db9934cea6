#pragma once
// The path a tape deck records through: the audio thread hands blocks to the decoupler, whose worker converts them
// to the file's rate and writes them into the encoder.

#include "media/adapters/AudioBlockProcessor.h"
#include "media/adapters/SampleRateConverter.h"
#include "media/writers/AudioEncoderStreamAdapter.h"
#include "media/writers/WriteDecoupler.h"

namespace MV::MEDIA {

using WriterChain =
    AudioBlockProcessor<WriteDecoupler<SampleRateConverter<AudioEncoderStreamAdapter<AudioEncoderStream>>>>;

} // namespace MV::MEDIA
