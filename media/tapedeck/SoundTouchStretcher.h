#pragma once
// The time-stretcher behind the tape deck's playback: changes the duration and the pitch of a stereo stream
// independently, block by block. A thin adapter over SoundTouch; nothing else sees the library. Used on the
// read-ahead worker only.

#include "dsp/base/AudioBlock.h"

#include <functional>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace MV::MEDIA {

class SoundTouchStretcher {
public:
    static constexpr int kChannels = 2;
    static constexpr int kInputFrames = 512; // fed per step

    SoundTouchStretcher();
    ~SoundTouchStretcher();
    SoundTouchStretcher(const SoundTouchStretcher&) = delete;
    SoundTouchStretcher& operator=(const SoundTouchStretcher&) = delete;

    // False for rates outside 8 kHz .. 384 kHz.
    [[nodiscard]] bool Create(int sampleRate);
    void SetSampleRate(int sampleRate);
    [[nodiscard]] int GetSampleRate() const { return rate_; }
    // stretch > 1 plays longer (slower); pitch > 1 sounds higher.
    void SetFactors(float stretch, float pitch);
    // Forgets everything fed so far (after a jump of the source).
    void Reset();

    // Fills `out` (its length) from input pulled through `pull`, which fills the block it gets and returns the
    // frames that came from the source. Returns the frames produced: always the block's length.
    using Pull = std::function<void(DSP::AudioBlock& input)>;
    int Produce(DSP::AudioBlock& out, const Pull& pull);
    // Input frames fed and output frames produced since the last reset: output frame k stands for input frame
    // k / stretch.
    [[nodiscard]] std::int64_t GetFedFrames() const { return fed_; }
    [[nodiscard]] std::int64_t GetProducedFrames() const { return produced_; }
    [[nodiscard]] float GetStretch() const { return stretch_; }

private:
    std::unique_ptr<soundtouch::SoundTouch> kit_;
    DSP::AudioBlock input_;
    std::vector<float> interleaved_;
    int rate_ = 0;
    float stretch_ = 1.0f;
    std::int64_t fed_ = 0;
    std::int64_t produced_ = 0;
};

} // namespace MV::MEDIA
