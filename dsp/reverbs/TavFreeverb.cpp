/*
 * Computes a stereo reverb in which a pre-delay and a low-pass feed eight parallel combs and then
 * four series all-passes per channel. Left and right delays are interleaved as the even and odd
 * lanes of shared rings, so one vector operation serves both channels. Setters store raw values
 * and derive what Run reads once per block; only the wet, dry and input gains are ramped. DoSetup
 * must allocate the rings before it replays the setters that depend on the rate. Run works on
 * local copies of the filter state and positions and stores them back at the end, which makes
 * consecutive blocks join without a seam.
 */
#include "dsp/reverbs/TavFreeverb.h"

#include "dsp/base/GainTable.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {
namespace {

// Comb and all-pass lengths in ms (whole samples at 44.1 kHz); the right channel adds 23 samples' worth.
constexpr double kCombMs[TavFreeverb::kCombs] = {25.306122448979593, 26.93877551020408,  28.95691609977324,
                                                 30.74829931972789,  32.244897959183675, 33.80952380952381,
                                                 35.30612244897959,  36.666666666666664};
constexpr double kAllPassMs[TavFreeverb::kAllPasses] = {12.607709750566894, 10.0, 7.732426303854876,
                                                        5.1020408163265305};
constexpr double kSpreadMs = 0.5215419501133787;
constexpr double kLongestPreDelaySeconds = 0.185759637;
constexpr float kPreDelaySeconds = 0.18575963f;
// The longest comb plus the right channel's spread, 36.667 + 0.522 ms; the all-pass limit below is
// likewise 12.608 + 0.522 ms. Lengthening a table entry means raising its limit, since a delay
// longer than its ring would wrap to a shorter one.
constexpr double kLongestCombSeconds = 0.037188208616780045;
constexpr double kLongestAllPassSeconds = 0.013129251700680273;
constexpr float kInputScale = 0.015f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kAllPassGain = 0.5f;

} // namespace

bool TavFreeverb::DoInit() {
    ramp.Reset();
    setWet(0.5f);
    setPreDelay(0.0f);
    setRoomSize(0.5f);
    setDamping(0.5f);
    setStereoSens(0.5f);
    setLowPassFilter(0.5f);
    setParamInputMute(false);
    DoReset();
    // Comes after the setters so that it overrides any target they set. With current equal to
    // target and a zero step, no glide is left over.
    ramp.current[0] = ramp.target[0] = Float4(0.0f, 0.0f, 1.0f, 0.0f);
    ramp.step[0] = Float4(0.0f);
    return true;
}

void TavFreeverb::DoRelease() {
    preDelayRing.Release();
    combRing.Release();
    allPassRing.Release();
}

void TavFreeverb::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    const double rate = sampleRate;
    preDelayRing.Allocate(PowerOfTwoAbove(kLongestPreDelaySeconds * rate));
    combRing.Allocate(PowerOfTwoAbove(kLongestCombSeconds * rate));
    allPassRing.Allocate(PowerOfTwoAbove(kLongestAllPassSeconds * rate));
    for (int k = 0; k < kCombs; ++k) {
        // Even entries are left, odd ones right, and fractions are cut off: at 48 kHz the first
        // comb gets 1214 frames (from 1214.69) on the left and 1239 (from 1239.73) on the right.
        combLength[2 * k] = static_cast<int>(rate * 0.001 * kCombMs[k]);
        combLength[2 * k + 1] = static_cast<int>(rate * 0.001 * (kCombMs[k] + kSpreadMs));
    }
    for (int k = 0; k < kAllPasses; ++k) {
        allPassLength[2 * k] = static_cast<int>(rate * 0.001 * kAllPassMs[k]);
        allPassLength[2 * k + 1] = static_cast<int>(rate * 0.001 * (kAllPassMs[k] + kSpreadMs));
    }
    // These three depend on the rate, and setPreDelay also on the mask of the newly allocated
    // ring. Room size and stereo width are plain ratios and need no update.
    setPreDelay(preDelay);
    setDamping(damping);
    setLowPassFilter(lowPass);
}

void TavFreeverb::DoReset() {
    preDelayRing.Clear();
    combRing.Clear();
    allPassRing.Clear();
    for (auto& s : combStore)
        s = Float4(0.0f);
    inputLowPass.Reset();
    pipeline = Float4(0.0f);
    preDelayPosition = 0;
    readPosition = 0;
}

void TavFreeverb::UpdateGains() {
    // A wet value of 0.5 gives a wet gain of 2 and a dry gain of 0.75; at 1 they are 8 and 0.
    ramp.SetTarget(kWet, 8.0f * wet * wet);
    ramp.SetTarget(kDry, 1.0f - wet * wet);
}

void TavFreeverb::DoSwitchOn(bool smooth) {
    UpdateGains();
    // Jumping before the input gain gets its target means that even a hard switch-on sets wet and
    // dry at once but still glides the input in.
    if (!smooth) ramp.JumpToTarget();
    ramp.SetTarget(kInputGain, inputMute ? 0.0f : 1.0f);
    ramp.MarkPending();
}

// Aims at a plain pass-through: dry 1, wet 0 and nothing entering the pre-delay. Here the jump
// comes last, so a hard switch-off moves all three gains at once.
void TavFreeverb::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kWet, 0.0f);
    ramp.SetTarget(kDry, 1.0f);
    ramp.SetTarget(kInputGain, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void TavFreeverb::setWet(float x) {
    wet = x;
    if (!IsOn()) return;
    UpdateGains();
    ramp.MarkPending();
}

void TavFreeverb::setPreDelay(float x) {
    preDelay = x;
    const float frames = sampleRate * x * kPreDelaySeconds;
    // The comparison also sends a NaN to 0, which a direct cast to int could not handle. At 48
    // kHz, x = 0.5 gives 4458 frames.
    preDelayFrames = std::clamp(frames >= 0.0f ? static_cast<int>(frames) : 0, 0, preDelayRing.Mask());
}

void TavFreeverb::setRoomSize(float x) {
    // For x from 0 to 1 the comb feedback runs from 0.65 to 0.95; it has to stay below 1 for the
    // tail to die away.
    feedback = 0.65f + 0.3f * x;
}

void TavFreeverb::setDamping(float x) {
    damping = x;
    // Larger x raises the corner and leaves more treble in the tail. The cap at 1 keeps the
    // complementary weight in Run, 1 - coefficient, from turning negative at low rates.
    dampingCoefficient = std::min(1.0f, kTwoPi * NoteHz(109.0f + 26.0f * x) / sampleRate);
}

// Second-order Butterworth low-pass, bilinear transform without pre-warping.
void TavFreeverb::setLowPassFilter(float x) {
    lowPass = x;
    const double w = kTwoPi * static_cast<double>(NoteHz(50.0f + 85.0f * x));
    const double k = 2.0 * sampleRate;
    const double d = k * k + std::sqrt(2.0) * k * w + w * w;
    BiquadCoefficients c;
    // The numerator terms add up to 4w²/d, and so does 1 + a1 + a2, so the gain at DC is exactly 1
    // at any corner.
    c.b0 = c.b2 = static_cast<float>(w * w / d);
    c.b1 = static_cast<float>(2.0 * w * w / d);
    c.a1 = static_cast<float>(2.0 * (w * w - k * k) / d);
    c.a2 = static_cast<float>((k * k - std::sqrt(2.0) * k * w + w * w) / d);
    inputLowPass.SetAll(c);
}

void TavFreeverb::setStereoSens(float x) {
    // This is the share of the opposite channel, applied to the combs' input and again to the wet
    // output: none at x = 1, a quarter at 0.5, and an even mono mix at 0.
    stereo = 0.5f - 0.5f * x;
}

void TavFreeverb::setParamInputMute(bool on) {
    inputMute = on;
    if (!IsOn()) return;
    // Only the feed into the pre-delay is muted: the dry path goes on and the tail rings out.
    ramp.SetTarget(kInputGain, on ? 0.0f : 1.0f);
    ramp.MarkPending();
}

// Both builds give the same samples: the wide one takes AVX2's encodings of the same operations, without fused
// multiply-adds.
int TavFreeverb::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
    return frames;
}

void TavFreeverb::Run(const float* const* in, float* const* out, int frames) {
    Float4 gains = ramp.current[0];
    const Float4 gainSteps = ramp.step[0];
    Biquad4 lowPassState = inputLowPass;
    Float4 store[kCombs / 2];
    for (int j = 0; j < kCombs / 2; ++j)
        store[j] = combStore[j];
    Float4 pipe = pipeline;
    int pre = preDelayPosition, read = readPosition;
    const int preLength = preDelayFrames;
    const Float4 f(feedback), d(dampingCoefficient), keep(1.0f - dampingCoefficient);
    const float a = stereo, b = 1.0f - stereo;
    float* const comb = reinterpret_cast<float*>(combRing.Data());
    float* const allPass = reinterpret_cast<float*>(allPassRing.Data());
    const int combMask = combRing.Mask(), allPassMask = allPassRing.Mask();

    // The block goes in stretches within which no comb or all-pass reaches the end of its ring: there each lane
    // writes at a fixed offset from the stretch's row, a row further on per frame. Lane k of a ring (lane k % 4 of
    // vector k / 4) writes its length ahead of the read position, at lane k of that row.
    alignas(16) std::int32_t combAt[2 * kCombs];
    alignas(16) std::int32_t allPassAt[2 * kAllPasses];
    for (int n = 0; n < frames;) {
        int stretch = frames - n;
        for (int k = 0; k < 2 * kCombs; ++k) {
            // For example, with 2048 rows, read = 1500 and a length of 1116, the write row is 2616
            // & 2047 = 568, which allows at most 1480 frames before the end. A write row never
            // exceeds the mask, so a stretch has at least one frame and the outer loop advances.
            const int writeRow = (read + combLength[k]) & combMask;
            combAt[k] = 16 * writeRow + k;
            stretch = std::min(stretch, combMask + 1 - writeRow);
        }
        for (int k = 0; k < 2 * kAllPasses; ++k) {
            const int writeRow = (read + allPassLength[k]) & allPassMask;
            allPassAt[k] = 8 * writeRow + k;
            stretch = std::min(stretch, allPassMask + 1 - writeRow);
        }
        float* combRow = comb;
        float* allPassRow = allPass;
        for (const int end = n + stretch; n < end; ++n, combRow += 16, allPassRow += 8) {
            gains += gainSteps;
            const float xL = in[0][n], xR = in[1][n];
            const float inputGain = gains.Get<kInputGain>();

            // Pre-delay: the pair stored P frames ago (one frame at P = 0) leaves as the new one goes in.
            PreDelayFrame& slot = preDelayRing[pre];
            const float pL = slot.left, pR = slot.right;
            slot = {inputGain * xL, inputGain * xR};
            // The test is >= because the pre-delay may have been shortened since the last block,
            // leaving the position beyond the new length.
            if (++pre >= preLength) pre = 0;

            // Stereo input mix and the input low-pass.
            const Float4 m = lowPassState.Process(
                Float4(kInputScale * (b * pL + a * pR), kInputScale * (b * pR + a * pL), 0.0f, 0.0f));
            // Repeating left and right matches the lane order of the combs: each vector holds two
            // combs, each as a left and right pair.
            const Float4 input(m.Get<0>(), m.Get<1>(), m.Get<0>(), m.Get<1>());

            // Sixteen low-pass-feedback combs; the section's output is the sum of what they write.
            const float* const combRead = comb + 16 * (read & combMask);
            Float4 sum;
#pragma GCC unroll 4
            for (int j = 0; j < kCombs / 2; ++j) {
                const Float4 o = Float4::Load(combRead + 4 * j);
                store[j] = d * o + keep * store[j];
                const Float4 v = f * store[j] + input;
                sum += v;
                // Each lane has its own length and so its own row, which rules out a single vector
                // store.
                combRow[combAt[4 * j]] = v.First();
                combRow[combAt[4 * j + 1]] = v.Get<1>();
                combRow[combAt[4 * j + 2]] = v.Get<2>();
                combRow[combAt[4 * j + 3]] = v.Get<3>();
            }
            const float sumL = sum.Get<0>() + sum.Get<2>(), sumR = sum.Get<1>() + sum.Get<3>();

            // All-passes 0 and 1 side by side, then 2 and 3: the series order is 0, 2, (one frame), 1, 3.
            const float* const allPassRead = allPass + 8 * (read & allPassMask);
            const auto allPassStep = [&](int j, Float4 x) __attribute__((always_inline)) {
                const Float4 z = Float4::Load(allPassRead + 4 * j);
                // An impulse of 1 meeting an empty line gives y = -0.5 and stores w = 0.75, which
                // comes out one delay later.
                const Float4 y = z - Float4(kAllPassGain) * x;
                const Float4 w = x + Float4(kAllPassGain) * y;
                allPassRow[allPassAt[4 * j]] = w.First();
                allPassRow[allPassAt[4 * j + 1]] = w.Get<1>();
                allPassRow[allPassAt[4 * j + 2]] = w.Get<2>();
                allPassRow[allPassAt[4 * j + 3]] = w.Get<3>();
                return y;
            };
            const Float4 first = allPassStep(0, Float4(sumL, sumR, pipe.Get<0>(), pipe.Get<1>()));
            const Float4 second = allPassStep(1, first);
            // Lanes 0 and 1 hold the output of all-pass 2, which all-pass 1 takes up in the next
            // frame; lanes 2 and 3 are the finished output of all-pass 3.
            pipe = second;
            ++read;

            const float rL = second.Get<2>(), rR = second.Get<3>();
            const float wetGain = gains.Get<kWet>(), dry = gains.Get<kDry>();
            out[0][n] = wetGain * (b * rL + a * rR) + dry * xL;
            out[1][n] = wetGain * (b * rR + a * rL) + dry * xR;
        }
    }

    ramp.current[0] = gains;
    inputLowPass = lowPassState;
    for (int j = 0; j < kCombs / 2; ++j)
        combStore[j] = store[j];
    pipeline = pipe;
    preDelayPosition = pre;
    // Both masks are a power of two less one, so wrapping by the larger keeps the position right
    // for both rings. With masks 2047 and 1023, 3100 becomes 1052, and both give row 28 in the
    // smaller ring.
    readPosition = read & std::max(combMask, allPassMask);
}

} // namespace MV::DSP
