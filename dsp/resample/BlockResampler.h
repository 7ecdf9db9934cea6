#pragma once
// Converts blocks of multichannel audio between two sample rates on the audio thread, keeping the phase of the
// conversion exact across blocks: the position is an integer step plus a remainder in units of 1/D, so no error
// accumulates however the blocks are cut. Equal rates copy; whole-number ratios use 16-tap Kaiser-windowed sinc
// filters (one per output phase going up, one low-pass of 16 L taps going down); any other ratio a piecewise
// quintic kernel over 8 taps, stretched to low-pass at the output's Nyquist frequency when going down.
//
// SetRates allocates and must not overlap Process; Process allocates nothing and accepts blocks of any length.

#include "dsp/base/AudioBlock.h"

#include <span>
#include <vector>

namespace MV::DSP {

enum class ResampleMode : int {
    None = 0,
    Fractional = 1,
    SameRate = 2,
    IntegerUp = 3,
    IntegerDown = 4,
    UpBy2 = 5,
    DownBy2 = 6,
};

class BlockResampler {
public:
    // Kernel of the fractional mode: 0 a 4-tap cubic, 1 a 6-tap cubic, 2 the 8-tap quintic every caller uses.
    static constexpr int kDefaultQuality = 2;

    // Same values as before: nothing changes, history and position are kept (a NaN rate is never the same).
    void SetRates(float inputRate, float outputRate, unsigned channels, int quality = kDefaultQuality);
    // Silence in every history, position back to the start.
    void Reset();
    void ClearChannel(unsigned channel);

    // Converts `inputFrames` frames (the input block's length for -1) into `out`, whose length becomes the frames
    // produced. Returns false, converting nothing and keeping the position, when `out` cannot hold them
    // (GetOutputFrameCount tells how many), when the frame count is out of range, or when no rates are set.
    [[nodiscard]] bool Process(const ConstAudioBlock& in, AudioBlock& out, int inputFrames = -1);
    // The same over several buses whose channels are numbered consecutively; `in` and `out` pair up.
    [[nodiscard]] bool ProcessBlocks(std::span<const ConstAudioBlock* const> in, std::span<AudioBlock* const> out,
                                     int inputFrames = -1);
    // The frames the next Process of `inputFrames` frames will produce.
    unsigned GetOutputFrameCount(int inputFrames) const;
    // The fewest input frames from which the next Process produces `outputFrames` frames: the input position at
    // which the last of them falls. 0 for none, or when no rates are set. Changes nothing.
    int GetInputFrameCount(unsigned outputFrames) const;

    ResampleMode Mode() const { return mode; }
    float Ratio() const { return ratio; }
    // Delay of the filter in input samples.
    unsigned Latency() const { return latency; }
    // Input samples the filter looks at (the fractional mode's N, 16 or 16 L in the integer modes).
    unsigned TapCount() const { return taps; }
    unsigned IntegerFactor() const { return factor; }
    unsigned ChannelCount() const { return channelCount; }

private:
    struct Channel {
        const float* input = nullptr; // null reads silence
        float* output = nullptr;
        unsigned index = 0;
    };

    void BuildIntegerTables();
    void BuildFractional(int quality);
    void FractionalWeights(float t, float* reversed) const;
    const float* Weights(float t);
    template <class Consume, class Emit>
    int Run(int frames, int& pendingState, float& phaseState, Consume consume, Emit emit) const;

    ResampleMode mode = ResampleMode::None;
    unsigned channelCount = 0;
    float inputRate = 0.0f, outputRate = 0.0f;
    float ratio = 0.0f;
    unsigned K = 0;
    float R = 0.0f, D = 1.0f;
    unsigned latency = 0;
    unsigned factor = 1;

    // Histories: per channel 2H floats, each sample written twice so that the last H are always contiguous,
    // oldest first, at [write, write + H).
    unsigned taps = 0;
    unsigned window = 0; // H: taps rounded up to a multiple of four
    std::vector<float> histories;
    unsigned write = 0;
    // Weights oldest first, matching the history window: one row per output phase 0..L going up, one row going
    // down, computed per output sample in the fractional mode.
    std::vector<float> weightTable;
    std::vector<float> fractionalRow;
    // Fractional mode, per group of four taps: four thresholds in t, then for each power from the highest down the
    // four coefficients below the threshold and the four above it.
    std::vector<float> fractionalTable;
    // The fractional kernel: piecewise polynomial of |x| over `kernelTaps` taps.
    int kernelTaps = 0;
    int kernelPieces = 0;
    int kernelDegree = 0;
    float kernel[4][6] = {};
    float kernelScale = 1.0f;

    int pending = 1;
    float phase = 0.0f;
    std::vector<Channel> active;
};

// One resampler for each direction between two rates: the host's and the rack's.
struct BlockResamplerPair {
    void SetRates(float rateA, float rateB, unsigned channelsA, unsigned channelsB) {
        forward.SetRates(rateA, rateB, channelsA, BlockResampler::kDefaultQuality);
        backward.SetRates(rateB, rateA, channelsB, BlockResampler::kDefaultQuality);
        channelCountA = channelsA;
        channelCountB = channelsB;
    }
    BlockResampler forward;
    BlockResampler backward;
    unsigned channelCountA = 0, channelCountB = 0;
};

} // namespace MV::DSP
