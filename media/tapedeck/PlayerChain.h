#pragma once
// The path a tape deck plays through. On the read-ahead worker: the decoder, mono to stereo, the loop, the
// conversion to the engine's rate and the stretcher; the output fade and the read-ahead queue hand the result to
// the audio thread, which only copies it.

#include "media/adapters/AudioBlockProcessor.h"
#include "media/adapters/AudioStreamAdapter.h"
#include "media/adapters/FadingBlocker.h"
#include "media/adapters/MonoStereoConverter.h"
#include "media/adapters/SampleRateConverter.h"
#include "media/tapedeck/Decoupler.h"
#include "media/tapedeck/DummyBlocker.h"
#include "media/tapedeck/Looper.h"
#include "media/tapedeck/TimeStretcher.h"

namespace MV::MEDIA {

using PlayerChain = AudioBlockProcessor<Decoupler<FadingBlocker<SoundTouchTS<DummyBlocker<
    SampleRateConverter<SimpleLooper<Looper<MonoStereoConverter<AudioDecoderStreamAdapter<AudioDecoderStream>>>>>>>>>>;

} // namespace MV::MEDIA
