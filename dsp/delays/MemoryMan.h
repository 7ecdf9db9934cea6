#pragma once
// A stereo bucket-brigade delay with a compander and a chorus/vibrato: the input is pre-emphasised and compressed
// 2:1, band-limited, distorted through the bucket-brigade curve and written into a line whose clock follows the
// (modulated) delay time; it is read back with the clock-change law of tape, reconstructed, expanded 1:2,
// de-emphasised and mixed with the dry signal. The feedback takes the expanded output back before the compressor.
// Lanes 0, 1 of the vectors carry the left and right record path, lanes 2, 3 the playback path.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"
#include "dsp/curves/Curves.h"
#include "dsp/time/SyncHelper.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace MV::DSP {

// std::nextafter(x, up ? +inf : -inf), inline. A finite non-zero float's neighbour is one step on its bit pattern:
// away from zero where the direction is x's sign, towards it otherwise (FLT_MAX steps to infinity, the smallest
// subnormal to zero). Zeros, infinities and NaN go to the library.
inline float NeighbourFloat(float x, bool up) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude - 1u >= 0x7f7fffffu) return std::nextafter(x, up ? HUGE_VALF : -HUGE_VALF);
    const bool away = (bits >> 31) == (up ? 0u : 1u);
    return std::bit_cast<float>(away ? bits + 1u : bits - 1u);
}

// `start` with `step` added `count` times (not negative), each sum rounded, as a loop of `x += step` leaves it, in one
// multiply-add where it can. While the sums stay in the binade of `start` (one sign, one exponent), each is a multiple
// of that binade's ulp, and rounding the next sum to it adds the same multiple of the ulp each time, unless the
// step's remainder is half an ulp, a tie that goes by the sum's parity. The sums move one way, so the binade holds them
// all where it holds the first and the last; the last also stays an ulp above the binade's floor, below which the
// spacing halves and a sum would round to it. Outside those cases the loop runs.
inline double SteppedSum(double start, double step, int count) {
    if (count <= 0) return start;
    const double first = start + step;
    const double delta = first - start; // exact where both lie in one binade
    const double end = start + static_cast<double>(count) * delta;
    const std::uint64_t binade = std::bit_cast<std::uint64_t>(start) >> 52;
    const std::uint64_t exponent = binade & 0x7ffu;
    const std::uint64_t endBits = std::bit_cast<std::uint64_t>(end);
    if (exponent > 53u && exponent != 0x7ffu && std::bit_cast<std::uint64_t>(first) >> 52 == binade &&
        endBits >> 52 == binade && (endBits & 0xfffffffffffffu) != 0u) {
        const double halfUlp = std::bit_cast<double>((exponent - 53u) << 52); // 2^(e - 53), e the unbiased exponent
        if (std::fabs(step - delta) != halfUlp) return end;
    }
    double x = start;
    for (int k = 0; k < count; ++k)
        x += step;
    return x;
}

class MemoryMan : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    MemoryMan();

    void setParamDelayTime(float x);
    float getParamDelayTime() const { return static_cast<float>(delay.GetValue(SyncHelper::kPosition)); }
    void setParamSyncDelay(bool on);
    void onTap(bool pressed);
    void setParamChorusRate(float x);
    void setParamVibratoRate(float x);
    float getParamChorusRate() const { return static_cast<float>(chorus.GetValue(SyncHelper::kPosition)); }
    float getParamVibratoRate() const { return static_cast<float>(vibrato.GetValue(SyncHelper::kPosition)); }
    void setParamSyncLfo(bool on);
    void setParamChorVibIntens(float x);
    void setParamChorVib(bool vibratoMode);
    void setParamLevel(float x);
    void setParamInMute(bool on);
    void setParamDryWet(float x);
    void setParamFeedback(float x);
    void setParamBandwidth(float x);
    void setParamBass(float x);
    void setParamAcceleration(float x);
    float getDriveLamp() const;
    float getDummy() const { return 0.0f; }
    static void GetDryWetText(float x, std::u16string& out);
    void GetDelayText(float x, std::u16string& out) const;
    void GetChorusRateText(float x, std::u16string& out) const { chorus.GetValueText(x, out); }
    void GetVibratoRateText(float x, std::u16string& out) const { vibrato.GetValueText(x, out); }

    // The delay in samples that the clock is heading for.
    float DelaySamples() const { return baseDelay; }

    int GetTimeInfoFlags() override;
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override;

    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    friend struct VectorDispatch;
    // The block's sample loop, built for each vector unit.
    void Run(const float* const* in, float* const* out, int frames);
    enum Lane : int {
        kInputGain = 0,
        kFeedback = 1,
        kDry = 2,
        kWet = 3,
        kInputLowPass = 4,
        kBandwidth = 5, // six coefficients, lanes 5 to 10
        kBassHighPass = 11,
    };
    static constexpr float kMaxDelayMs = 6000.0f;
    static constexpr int kDampedStages = 3;

    // The circuit's states and coefficients, copied into locals for a block: the line writes are Float4 stores that
    // may alias any member.
    struct Block {
        Float4 r0, r1, r2, st0, st1, st2;
        Float4 S1, S2, S3, bA, lA, bB, lB, env, M, de, x2, gc;
        // The record side's filter stages (lanes 0 and 1) while the sides run apart; bA to lB then hold the playback
        // side's, else both. env holds both sides' envelopes either way. In a still block's frames together
        // (StillTogether) the record side's stages hold both sides', and env the record side's envelope alone.
        Float4 recordBandA, recordLowA, recordBandB;
        Float4 H; // the clipping offsets, lanes 0 and 1
        Float4 F; // the bass high-pass, lanes 0 and 1
        float D;
        int w;
        WrittenSpan held;
        Float4 inputK, boostK, aK, bK;
        float bassK;
        Float4 emphasisK, zeroK, poleK, dampingA, dampingB, lo, last, phi, scale, envK;
        float decayPeak, decayOffset, longest, d0, centreMod, depthMod, leftDelay;
        Float4* t;
        int mask;
        const WaveShapingTables::TableEntry* table;
        LFOHelper::Cursor lfo; // the active one of the chorus and the vibrato
        // While the clock stands still: the swept delay, and the read delay's whole frames and fraction.
        float stillSwept;
        int stillWhole;
        float stillFrac;
        // While the clock stands still: the byte offsets of the read's first entry and of the entry that the last
        // frame's record tail writes, and the line's index mask in bytes.
        unsigned stillReadAt, stillWriteAt, stillMaskBytes;
        int run;
        float runDelay;
    };
    // What the clock's sweep hands on; the emphasised record signal in lanes 0 and 1.
    struct Emphasis {
        Float4 emphasised;
        float smoothedDelay;
    };
    // A frame's record side after its filters, left to run within the next frame.
    struct RecordTail {
        Float4 band;        // the band-limited record signal, lanes 0 and 1
        Float4 smoothed;    // the smoothed delay and drive level that the entry keeps, lanes 2 and 3
        float bassK = 0.0f; // the bass high-pass's coefficient in that frame, while the ramps move
        int w = 0;          // the line entry it writes
        bool due = false;
    };
    Block LoadBlock();
    // `separate`: the block ran with the record and the playback side in vectors of their own.
    void StoreBlock(const Block& b, bool separate);
    // The stages of one frame, in the order of the circuit.
    void RefreshCoefficients(Block& b);
    // `ramping`: the ramps move within the block, and the coefficients with them.
    // `separate`: the record and the playback side in vectors of their own.
    // `still`: the clock stands still for the block (ClockStandsStill).
    template <bool full, bool ramping, bool separate, bool still = false>
    [[gnu::always_inline]] void RunFrames(Block& b, const float* const* in, float* const* out, int frames);
    // Whether the clock's law leaves the read delay where it is for every frame of the block: no sweep, a smoothed
    // delay that stays put, and a read that reaches no entry of this block and finds every entry it reaches held and
    // written at one delay (the run), which the law then has nothing to follow in. Sets the block's still values.
    // `proven`: the inputs of its two roundings where they last held, kept from block to block.
    struct StillProof;
    static bool ClockStandsStill(Block& b, int frames, StillProof& proven);
    // After the block: the run of newest entries written at one delay. `still`: the block's clock stood still.
    static void CountRun(Block& b, int frames, bool still);
    // A frame's de-emphasis and output, left to run in the next frame (which writes it one sample back).
    struct PendingOutput {
        Float4 dry;           // the dry signal at its gain, lanes 0 and 1
        float wetGain = 0.0f; // while the ramps move
        bool due = false;
    };
    // `started`: an earlier frame of the block left its record tail and its output to this one. `inL`, `inR`: the
    // frame's input samples.
    template <bool full, bool ramping, bool separate, bool started, bool still>
    void Frame(Block& b, RecordTail& tail, PendingOutput& output, const float* inL, const float* inR, float modulated,
               float smoothedDelay, float* outL, float* outR);
    template <bool ramping>
    static void Output(Block& b, const PendingOutput& o, float* left, float* right);
    // A still block on the wide unit, its record side a few frames behind its playback side, for RunFrames.
    static void StillSidesTogether(Block& b, const float* const* in, float* const* out, int frames);
    template <bool started>
    static void StillPlayback(Block& b, PendingOutput& output, Float4& envelope, const float* inL, const float* inR,
                              float* outL, float* outR, float* kept);
    template <bool started>
    static void StillRecord(Block& b, RecordTail& tail, const float* kept);
    template <bool peaksRest>
    static bool StillTogether(Block& b, RecordTail& tail, PendingOutput& output, Float4& envelope, Float4 lowBK,
                              Float4 restThreshold, const float* inL, const float* inR, float* outL, float* outR,
                              float* keep, const float* kept);
    static void ClampReadDelay(Block& b);
    template <bool full, bool still>
    static Float4 ReadLine(const Block& b);
    static Float4 RecordSide(Block& b, const float* inL, const float* inR);
    static float SweptDelay(Block& b);
    // SweptDelay for `count` frames in a row (at most kSpan), into `swept`, which has room for `count` rounded up to
    // four.
    static void SweptDelays(Block& b, float* swept, int count);
    static constexpr int kSpan = 32;
    // How many frames a still block's record side runs behind its playback side. The feedback reaches the record side
    // through the playback side's filters and the input's, and the stages' shared instructions wait for both sides:
    // one frame behind, that whole way lies in every frame's chain (some 12 % more time than three). kStillKept: the
    // record inputs in flight, a power of two.
    static constexpr int kStillLag = 3;
    static constexpr int kStillKept = 4;
    static_assert(kStillKept > kStillLag && (kStillKept & (kStillKept - 1)) == 0);
    template <bool separate>
    static Emphasis Emphasise(Block& b, Float4 rec, float modulated);
    template <bool separate>
    static void Filter(Block& b, Float4 emphasised, Float4 tap);
    static Float4 RecordFilters(Block& b, Float4 emphasised, Float4 feedback);
    static void PlaybackFilters(Block& b, Float4 tap);
    template <bool separate>
    static void FollowClipping(Block& b, Float4 band);
    template <bool separate>
    static void FollowClipping(Block& b, Float4 band, Float4 restThreshold, bool& peaksRest);
    static Float4 ClippingThreshold(Float4 peaks);
    // `entry`: the line entry it writes.
    template <bool ramping>
    static void ShapeAndWrite(Block& b, const RecordTail& tail, Float4& entry);
    static Float4& EntryAt(const Block& b, unsigned offset);
    template <bool still>
    static Float4& TailEntry(const Block& b, const RecordTail& tail);
    static void AdvanceClock(Block& b, Float4 tap, float smoothedDelay);

    void UpdateDelay();
    void UpdateModulation();
    void UpdateDampings(bool direct);
    void Apply();

    SyncHelper delay;
    LFOHelper chorus, vibrato;
    float baseDelay = 1.0f;
    float modulationCentre = 1.0f, modulationDepth = 0.0f; // 1 + a and 2a
    float level = 0.0f, dryWet = 0.0f, intensity = 0.0f, bandwidth = 0.0f, bassValue = 0.0f, accelerationValue = 0.0f;
    float bandwidthNote = 0.0f;
    float chorusRate = 0.0f, vibratoRate = 0.0f;
    bool vibratoMode = false, inputMute = false;
    float wetNormalisation = 0.0f;
    float omega0 = 1.0f;
    ParamRampGroup3 ramp;
    bool refresh = false;
    float newDamping[kDampedStages] = {1.0f, 1.0f, 1.0f};
    float damping[kDampedStages] = {1.0f, 0.64516133f, 1.5873016f};

    FrameRing<Float4> line; // left, right, delay at writing, level at writing
    int write = 0;
    // Entries written since the last erase; older ones read as silence written at erasedDelay.
    WrittenSpan recorded;
    float erasedDelay = 0.0f;
    float readDelay = 1.0f;
    // The newest `run` entries were all written at runDelay (lane 2).
    int run = 0;
    float runDelay = 0.0f;
    // The bit patterns of the smoothed delay, its coefficient, the swept delay and the read delay for which the
    // still check's roundings last held: pure functions of these four, they hold again while all four keep their bits.
    // A NaN smoothed delay, which the check turns down before its roundings, matches no block.
    struct StillProof {
        std::uint32_t smoothed = 0x7fc00000u, coefficient = 0, swept = 0, read = 0;
        bool operator==(const StillProof&) const = default;
    };
    StillProof stillProof;

    // Coefficients, refreshed from the ramps.
    Float4 kInput, kBoost, kA, kB, dA, dB;
    float bassCoefficient = 0.0f;
    Float4 kEmphasis; // pre-emphasis x2, delay smoothing, drive-lamp smoothing
    float envelopeCoefficient = 0.0f;
    float decay1 = 0.0f, decay3 = 0.0f;
    Float4 deEmphasisZero, deEmphasisPole;
    // States.
    Float4 s1, s2, s3, bandA, lowA, bandB, lowB, envelope, memory, deEmphasis, deEmphasisIn;
    float offset[2] = {};
    float bass[2] = {};
    Float4 compander = Float4(1.0f, 1.0f, 0.54638654f, 0.54638654f);

    std::unique_ptr<WaveShapingTables::MemoryManDist> curve;
    float centreFraction = 0.0f, centre = 0.0f, inputScale = 0.0f;
};

} // namespace MV::DSP
