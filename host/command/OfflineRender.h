#pragma once
// Rendering a whole signal through an instrument off-line, as the tolvar command renders files: the same host
// blocks a live host would give, but never cut by the overload protection, started only once every unit's
// background work (cabinets loading) is done, and with the instrument's latency taken off, so the output lines up
// with the input and has its length. The same input and settings give the same samples every time.

#include "engine/audio/TolvarAudioClassTV.h"

#include <functional>
#include <string>
#include <vector>

namespace MV::HOST {

struct OfflineRenderOptions {
    int blockSize = 512;            // host frames per block, 1 .. IInstrument::kMaxBlockFrames
    int settleMilliseconds = 60000; // how long the cabinets may take to load
    float tempo = 120.0f;           // the transport runs from bar 1 at this tempo
    // Called now and then with the share done, 0 .. 1.
    std::function<void(double)> progress;
};

// `instrument` is initialised with as many inputs as `input` has channels (one or two, all of one length) and two
// outputs. Fills `output` with two channels of the input's length. False, with a message, when the settings are
// out of range or the rack never settled.
[[nodiscard]] bool RenderOffline(TAV::AUDIO::TolvarAudioClassTV& instrument,
                                 const std::vector<std::vector<float>>& input, double sampleRate,
                                 const OfflineRenderOptions& options, std::vector<std::vector<float>>& output,
                                 std::u16string& error);

} // namespace MV::HOST
