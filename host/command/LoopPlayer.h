#pragma once
// Plays a signal round and round through an instrument at the pace a sound card would ask for it, on a thread of its
// own standing in for the host's audio thread, so that the editor's meters and displays move without an audio
// device. The output is not heard.

#include "engine/audio/TolvarAudioClassTV.h"

#include <atomic>
#include <thread>
#include <vector>

namespace MV::HOST {

class LoopPlayer {
public:
    static constexpr int kBlockFrames = 256;

    // `input` holds one or two channels of one length (at least one frame), as many as the instrument's inputs.
    LoopPlayer(TAV::AUDIO::TolvarAudioClassTV& instrument, std::vector<std::vector<float>> input, double sampleRate);
    LoopPlayer(const LoopPlayer&) = delete;
    LoopPlayer& operator=(const LoopPlayer&) = delete;
    ~LoopPlayer() { Stop(); }

    void Start();
    void Stop();
    [[nodiscard]] std::uint64_t GetBlocksRendered() const { return blocks.load(std::memory_order_relaxed); }

private:
    void Run();

    TAV::AUDIO::TolvarAudioClassTV& instrument;
    std::vector<std::vector<float>> input;
    double sampleRate;
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> blocks{0};
    std::thread thread;
};

} // namespace MV::HOST
