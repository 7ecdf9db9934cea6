/*
 * Feeds a looped signal to an instrument block by block, paced by the steady clock. Start
 * activates the instrument and then launches the thread, Stop ends the thread and then
 * deactivates, and the `running` flag is what links them.
 */
#include "host/command/LoopPlayer.h"

#include "dsp/base/RenderControlWord.h"
#include "engine/instrument/LoadMeter.h"

#include <chrono>

namespace MV::HOST {

// The instrument is held by reference and must outlive the player.
LoopPlayer::LoopPlayer(TAV::AUDIO::TolvarAudioClassTV& instrument, std::vector<std::vector<float>> input,
                       double sampleRate)
    : instrument(instrument)
    , input(std::move(input))
    , sampleRate(sampleRate) {}

void LoopPlayer::Start() {
    if (running.exchange(true) || input.empty() || input[0].empty()) return;
    instrument.Activate();
    thread = std::thread([this] { Run(); });
}

void LoopPlayer::Stop() {
    if (!running.exchange(false)) return;
    // Joined before Deactivate, so that no Render is under way when the instrument is deactivated.
    if (thread.joinable()) thread.join();
    instrument.Deactivate();
}

void LoopPlayer::Run() {
    std::vector<float> in[2], out[2];
    for (auto& b : in)
        b.assign(kBlockFrames, 0.0f);
    for (auto& b : out)
        b.assign(kBlockFrames, 0.0f);
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    DSP::TransportInfo transport;
    const std::size_t length = input[0].size();
    std::size_t at = 0;
    // At 48000 Hz a block of 256 frames lasts about 5.33 ms.
    const auto period = std::chrono::duration<double>(kBlockFrames / sampleRate);
    auto due = std::chrono::steady_clock::now();
    const DSP::RenderControlWordScope controlWord;
    AB::LoadMeter load;
    while (running.load(std::memory_order_relaxed)) {
        // With one input channel the second buffer stays silent. The index wraps inside a block:
        // at frame 768 of 1000, the block takes 768 to 999, then 0 to 23, and the next starts at
        // 24.
        for (std::size_t c = 0; c < input.size() && c < 2; ++c)
            for (int i = 0; i < kBlockFrames; ++i)
                in[c][static_cast<std::size_t>(i)] = input[c][(at + static_cast<std::size_t>(i)) % length];
        at = (at + kBlockFrames) % length;
        load.BlockStarts();
        // The load shown during a block is the one measured over earlier blocks.
        instrument.SetLoad(load.Percent());
        instrument.Render(inputs, outputs, kBlockFrames, {}, transport);
        load.BlockEnded(kBlockFrames, sampleRate);
        blocks.fetch_add(1, std::memory_order_relaxed);
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        // A late block is not made up for by a burst: the clock starts again from now.
        const auto now = std::chrono::steady_clock::now();
        if (due < now)
            due = now;
        else
            std::this_thread::sleep_until(due);
    }
}

} // namespace MV::HOST
