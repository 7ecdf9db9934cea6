/*
 * Runs a stereo feedback network of 28 delay lines, four at a time, and crossfades its mix with
 * the input. Setters store a parameter and turn it at once into coefficients or gain targets;
 * DoSetup sizes the lines for the sample rate and applies the stored values again, and DoReset
 * empties the network. For each frame Process filters the lines' last outputs, taps them for the
 * wet signal, writes them back with the new input and reads the outputs the next frame will use.
 * Line k lives in group k % 7, lane k / 7, and the coefficients, lengths and memory offsets must
 * all agree on that.
 */
#include "dsp/reverbs/FDN28Reverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {
namespace {

struct Preset {
    const char* name;
    float basstrapCornerSpread, basstrapDepthSpread;
    float dampCorner, dampCornerSpread, dampDepthOffset, dampDepthRange, dampDepthSpread;
    // Loop gain at size 0 and what size 1 adds. The two sum to less than 1 in every row (0.985 at
    // most, in General), which is what lets the tail die away when freeze is off.
    float decayBase, decayRange;
    float coupling;
    float wetScale;
    float lfoHz, lfoDepthSeconds;
    int pattern;
    float lineMs[FDN28Reverb::kLines];
};

// clang-format off
constexpr Preset kPresetTable[FDN28Reverb::kPresets] = {
    {"General", 0.5f, 0.5f, 16736.0f, 0.5f, 0.0f, -14.0f, 0.5f, 0.285f, 0.7f, 1.0f, 4.0f, 0.36f, 0.00018f, 0,
     {13.0842f, 13.8606f, 14.6055f, 15.5411f, 16.0758f, 16.7545f, 17.5163f, 18.0505f, 18.5845f, 19.3592f, 19.9122f,
      20.4882f, 20.9642f, 21.4150f, 21.9709f, 22.2154f, 22.7752f, 23.5330f, 24.0641f, 25.1876f, 25.8498f, 26.3927f,
      27.0204f, 27.4460f, 27.8674f, 28.2199f, 28.3895f, 28.8907f}},
    {"Bright", 0.5f, 0.5f, 9846.21f, 1.0f, -0.2f, -3.2f, 0.46f, 0.285f, 0.698f, 1.0f, 4.1f, 0.36f, 0.00018f, 2,
     {15.1086f, 16.0060f, 16.8711f, 17.9636f, 18.5908f, 19.3902f, 20.2917f, 20.9264f, 21.5632f, 22.4909f, 23.1560f,
      23.8512f, 24.4278f, 24.9755f, 25.6532f, 25.9520f, 26.6380f, 27.5707f, 28.4246f, 28.8907f, 28.8907f, 28.8907f,
      28.8907f, 28.8907f, 28.8907f, 28.8907f, 28.8907f, 28.8907f}},
    {"Guitar", 0.0f, 0.0f, 7744.04f, 0.51f, 0.0f, -6.0f, 1.0f, 0.478f, 0.371f, 1.0f, 5.15f, 0.36f, 0.00018f, 2,
     {16.5404f, 17.0978f, 19.8741f, 23.4682f, 24.3458f, 20.6963f, 19.6378f, 20.3592f, 24.2131f, 28.6819f, 26.0704f,
      23.9691f, 19.7157f, 25.1630f, 24.4803f, 23.7154f, 23.7154f, 26.4316f, 22.2285f, 27.0075f, 21.4276f, 21.8251f,
      18.3112f, 21.5253f, 18.1032f, 17.8554f, 17.6166f, 17.3861f}},
    {"Shatter", 0.4f, 0.29f, 6809.63f, 0.48f, 0.0f, -7.6f, 0.37f, 0.684f, 0.215f, 1.0f, 5.3f, 0.36f, 0.00018f, 1,
     {14.6418f, 15.4714f, 21.3330f, 16.8940f, 20.4532f, 20.1285f, 19.1239f, 18.2452f, 17.8532f, 16.7083f, 16.9724f,
      18.7707f, 19.0503f, 19.3863f, 16.1992f, 19.9652f, 17.1206f, 21.4918f, 18.1620f, 15.9006f, 21.9944f, 19.1239f,
      17.8452f, 16.8976f, 18.2955f, 17.7817f, 22.5949f, 23.1200f}},
    {"Later", 0.5f, 0.5f, 2884.92f, 0.62f, -0.2f, -3.2f, 0.44f, 0.285f, 0.698f, 1.0f, 4.0f, 0.36f, 0.00018f, 2,
     {61.0000f, 58.0563f, 58.0563f, 58.0563f, 58.0563f, 57.3509f, 57.3509f, 56.6666f, 56.6666f, 55.4338f, 54.1892f,
      53.0110f, 51.3569f, 49.8869f, 48.0073f, 45.9430f, 44.0915f, 43.3859f, 40.8702f, 39.2272f, 37.9606f, 36.1742f,
      34.4162f, 31.8158f, 29.7160f, 28.3951f, 27.4146f, 27.1371f}},
    {"Concrete Room", 0.41f, 0.48f, 4486.41f, 0.51f, 0.0f, -7.9f, 0.5f, 0.52f, 0.449f, 1.0f, 6.15f, 0.22f, 0.00024f, 1,
     {20.8316f, 21.1308f, 22.3113f, 22.8285f, 23.4153f, 24.1578f, 24.8303f, 25.4996f, 26.1532f, 26.7303f, 27.2003f,
      27.7620f, 28.2830f, 28.8210f, 29.2927f, 29.9150f, 30.3471f, 30.7740f, 31.4265f, 31.8740f, 32.3720f, 32.6638f,
      32.9630f, 33.0747f, 22.6890f, 22.4767f, 22.2090f, 21.7515f}},
    {"Strange Localization", 0.5f, 0.5f, 4522.7f, 0.22f, -0.5f, -2.8f, 0.85f, 0.638f, 0.297f, 1.0f, 4.1f, 0.03f,
     0.00024f, 2,
     {64.8800f, 61.5853f, 54.2009f, 50.7053f, 47.9033f, 45.9580f, 44.0309f, 41.9482f, 40.3717f, 39.1678f, 38.2900f,
      31.9208f, 37.5597f, 37.7393f, 38.1660f, 38.6515f, 39.2994f, 40.1450f, 41.6632f, 42.7301f, 44.0309f, 46.7244f,
      49.1506f, 51.4185f, 54.4735f, 57.9186f, 61.6526f, 64.3087f}},
    {"Flutter", 0.5f, 0.54f, 821.062f, 0.67f, 0.0f, -6.0f, 0.36f, 0.478f, 0.371f, 1.0f, 4.4f, 0.18f, 0.00036f, 0,
     {50.9648f, 41.9459f, 40.6390f, 39.6207f, 39.1679f, 39.1679f, 40.5488f, 62.4475f, 74.0198f, 42.9789f, 41.1659f,
      39.6207f, 39.0153f, 38.5720f, 38.2880f, 37.8947f, 37.7619f, 79.3041f, 59.0217f, 48.7115f, 39.3230f, 26.4369f,
      35.6979f, 35.4085f, 35.4085f, 35.9058f, 37.3752f, 74.0198f}},
};
// clang-format on

constexpr float kPatterns[3][4] = {{1.0f, -1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, -1.0f, -1.0f}, {1.0f, 0.5f, -0.5f, -1.0f}};
// Loss compensation of the wet level by loop gain, 21 points over 0..1 in steps of 1/19.
constexpr float kLevelTable[21] = {1.0f,     1.0f,     1.0f,     1.0f,     1.0f,     1.0f,     1.0f,
                                   1.0f,     1.0f,     1.0f,     0.98413f, 0.96825f, 0.95238f, 0.88889f,
                                   0.82540f, 0.73016f, 0.65079f, 0.50794f, 0.36508f, 0.23810f, 0.23810f};
// The shelves are kept below this fraction of the rate, so that they stay stable at the lowest rates; at 44.1 kHz
// and above no preset reaches it.
constexpr float kHighestCorner = 0.45f;

// Indices into gains and gainTargets. DoReset, LoadBlock, StoreBlock and Process loop over three
// entries, so another gain needs those loops and the arrays widened too.
enum Gain : int { kInput = 0, kDry = 1, kWet = 2 };

// Coefficients of a one-pole filter whose low-pass and high-pass parts add up to the input
// exactly. A shelf is therefore the input plus (gain - 1) times one of the parts, and a gain of 1
// leaves the signal unchanged.
struct ShelfCoefficients {
    float tm1, inv, t, gainMinusOne;
};

ShelfCoefficients Shelf(float corner, float gain, float rate) {
    const float f = std::clamp(corner, 1.0f, kHighestCorner * rate);
    // The tangent makes up for the frequency warping of the bilinear transform, so the pole lands
    // on f itself. It grows without limit towards half the rate, hence the clamp on f above.
    const float t = std::tan(std::numbers::pi_v<float> * f / rate);
    return {t - 1.0f, 1.0f / (t + 1.0f), t, gain - 1.0f};
}

// p less its nearest integer (ties to even), for |p| < 2^22: adding and taking away 1.5 * 2^23 rounds to the
// integer in the current rounding mode exactly as nearbyint does, without the library call.
float Wrap(float p) {
    constexpr float kRoundingOffset = 12582912.0f;
    return p - ((p + kRoundingOffset) - kRoundingOffset);
}

} // namespace

const char* FDN28Reverb::PresetName(int index) {
    return kPresetTable[std::clamp(index, 0, kPresets - 1)].name;
}

float FDN28Reverb::LineMs(int p, int line) {
    return kPresetTable[std::clamp(p, 0, kPresets - 1)].lineMs[std::clamp(line, 0, kLines - 1)];
}

bool FDN28Reverb::DoInit() {
    ramp.Reset();
    return true;
}

void FDN28Reverb::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    // Countdown lengths for freeze, in frames: at 44.1 kHz 100 ms is 4410.
    fiveMs = static_cast<int>(std::lround(0.005f * sampleRate));
    hundredMs = static_cast<int>(std::lround(0.1f * sampleRate));
    // Room for the longest line of any preset plus the widest sweep, so that a preset change never reallocates.
    float longestMs = 0.0f, deepest = 0.0f;
    for (const Preset& p : kPresetTable) {
        deepest = std::max(deepest, p.lfoDepthSeconds);
        for (float ms : p.lineMs)
            longestMs = std::max(longestMs, ms);
    }
    // This is also the upper limit of the read distance in ReadLine. The line is made at least 8
    // frames longer and a power of two, so that positions wrap with a mask.
    const float maxDistance = sampleRate * (longestMs * 0.001f + deepest) * 1.001f + 4.0f;
    lineLength = static_cast<int>(PowerOfTwoAbove(maxDistance + 8.0f));
    lineStride = lineLength + kRingPad;
    lineMemory = std::make_unique<float[]>(static_cast<std::size_t>(lineStride) * kLines);
    for (auto& g : longest)
        g = Float4(maxDistance);
    // ln 2 over the frames in 20 ms, close to the exact one-pole coefficient for that half-life
    // because it is so small: 0.693147 / 882 = 0.000786 at 44.1 kHz.
    gainCoefficient = 0.693147f / std::max(1.0f, 0.02f * sampleRate);
    // The setters are called with their own stored values to rebuild what depends on the rate or
    // on the preset. Since freeze does not change here, no countdown is started.
    setFreeze(freeze);
    selectPreset(preset);
    UpdateOutputShelf();
    setDryWet(dryWet);
    setSource(source);
    UpdateInputTarget();
}

// Lines and filters start empty. The lines are cleared over their whole length: nothing of earlier audio can be
// read back, whatever the sweep.
void FDN28Reverb::DoReset() {
    // A reset skips the countdown, so the input starts out already closed if freeze is on. The
    // latch has to be set before UpdateInputTarget, which reads it.
    latchedFreeze = freeze;
    outputMemory = Float4(0.0f);
    lfoPhase = 0.0f;
    freezeCountdown = 0;
    for (int g = 0; g < kGroups; ++g) {
        lastOut[g] = lowMemory[g] = highMemory[g] = Float4(0.0f);
    }
    std::fill_n(lineMemory.get(), static_cast<std::size_t>(lineStride) * kLines, 0.0f);
    write = 0;
    UpdateInputTarget();
    for (int k = 0; k < 3; ++k)
        gains[k] = gainTargets[k];
}

void FDN28Reverb::DoSwitchOn(bool smooth) {
    ramp.Request(0, 1.0f, !smooth);
}

void FDN28Reverb::DoSwitchOff(bool smooth) {
    ramp.Request(0, 0.0f, !smooth);
}

// While the effect is off a new gain applies at once; while it runs it glides (about 20 ms half-life).
void FDN28Reverb::SetGain(int which, float target) {
    gainTargets[which] = target;
    if (IsOff()) gains[which] = target;
}

void FDN28Reverb::UpdateInputTarget() {
    // Uses the latched freeze and not the requested one, so that a mute change during the
    // countdown does not close or open the input early.
    SetGain(kInput, mute || latchedFreeze ? 0.0f : 1.0f);
}

void FDN28Reverb::setSize(float x) {
    size = x;
    const Preset& p = kPresetTable[preset];
    // Bends the control so that the decay rises quickly at first and flattens towards 1. For size
    // 0.5, c = 0.5 * 1.15 = 0.575 and c * (2 - c) = 0.819, which in General gives a loop gain of
    // 0.285 + 0.7 * 0.819 = 0.859.
    const float c = x * (1.3f - 0.3f * std::fabs(x));
    decayGain = p.decayBase + p.decayRange * c * (2.0f - c);
    UpdateWetLevel();
}

void FDN28Reverb::UpdateWetLevel() {
    // The coupling scales with the loop gain, so that the feedback matrix is the loop gain times an orthogonal
    // reflection: with freeze on it is lossless and the tail holds.
    const float a = freeze ? 1.0f : decayGain;
    loopGain = Float4(a);
    // A Householder reflection over N lines takes 2 / N of the sum from each, and 2 / 28 is 1 /
    // 14. If all 28 outputs are 1, the sum is 28 and each line gets a - 2a = -a, so the energy
    // changes only by the loop gain.
    coupling = -kPresetTable[preset].coupling * a / 14.0f;
    const float position = std::clamp(a, 0.0f, 1.0f) * 19.0f;
    // A gain of 1 gives position 19, so i + 1 reaches the last entry, index 20, and stays inside
    // the table. For a gain of 0.5 the position is 9.5 and the result lies halfway between 1.0 and
    // 0.98413.
    const int i = std::min(static_cast<int>(position), 19);
    const float compensation =
        kLevelTable[i] + (position - static_cast<float>(i)) * (kLevelTable[i + 1] - kLevelTable[i]);
    wetFactor = compensation * wetLevel * kPresetTable[preset].wetScale * 2.0f / 27.0f;
    SetGain(kWet, wetFactor * wetShare);
}

void FDN28Reverb::setBasstrap(float x) {
    basstrap = x;
    UpdateLowShelves();
}

void FDN28Reverb::setDamp(float x) {
    damp = x;
    UpdateHighShelves();
}

void FDN28Reverb::UpdateLowShelves() {
    const Preset& p = kPresetTable[preset];
    // The corner is set as a note number, 53 down to 20 as basstrap goes from 0 to 1, or about 175
    // Hz down to 26 Hz.
    const float base = 8.175799f * std::exp2((20.0f + 33.0f * (1.0f - basstrap)) / 12.0f);
    for (int k = 0; k < kLines; ++k) {
        const float spread = static_cast<float>(k) / 27.0f;
        const float corner = base * (1.0f + p.basstrapCornerSpread * spread);
        // At basstrap 1 the depth is 0 dB on every line and the shelf does nothing. Lower values
        // cut bass on each pass round the loop, so low notes decay faster than the rest.
        const float depth = -5.0f * (1.0f - basstrap) * (1.0f + p.basstrapDepthSpread * spread);
        const float a = std::pow(10.0f, depth / 40.0f);
        // a is the square root of the shelf's gain. With the pole at corner / a, the zero falls
        // near corner * a, so about half the depth in dB is reached at the corner whatever the
        // depth.
        const ShelfCoefficients c = Shelf(corner / a, a * a, sampleRate);
        Shelf4& s = lowShelf[k % kGroups];
        const int lane = k / kGroups;
        s.tm1.Set(lane, c.tm1);
        s.inv.Set(lane, c.inv);
        s.t.Set(lane, c.t);
        s.gainMinusOne.Set(lane, c.gainMinusOne);
    }
}

void FDN28Reverb::UpdateHighShelves() {
    const Preset& p = kPresetTable[preset];
    for (int k = 0; k < kLines; ++k) {
        const float spread = static_cast<float>(k) / 27.0f;
        const float corner = p.dampCorner * (1.0f - 0.5f * p.dampCornerSpread * spread);
        const float depth =
            (p.dampDepthRange * damp * damp + p.dampDepthOffset) * (1.0f + 2.0f * p.dampDepthSpread * spread);
        const float a = std::pow(10.0f, depth / 40.0f);
        // For a high shelf the pole goes to corner * a and the zero near corner / a, the mirror of
        // the low shelf, which again keeps the corner in the middle of the slope.
        const ShelfCoefficients c = Shelf(corner * a, a * a, sampleRate);
        Shelf4& s = highShelf[k % kGroups];
        const int lane = k / kGroups;
        s.tm1.Set(lane, c.tm1);
        s.inv.Set(lane, c.inv);
        s.t.Set(lane, c.t);
        s.gainMinusOne.Set(lane, c.gainMinusOne);
    }
}

// Tilt: up to +8 dB of treble above about 2 to 3 kHz, or down to -12 dB of bass below about 400 to 800 Hz.
void FDN28Reverb::UpdateOutputShelf() {
    // At eq 0.5 this is 0 and the shelf has gain 1, so the output passes unchanged and the switch
    // between high and low shelf falls where neither does anything.
    const float e = 2.0f * eq - 1.0f;
    const float db = e >= 0.0f ? 8.0f * e : 12.0f * e;
    const float a = std::pow(10.0f, db / 40.0f);
    outputShelfIsHigh = e >= 0.0f;
    const ShelfCoefficients c = Shelf((outputShelfIsHigh ? 2000.0f : 800.0f) * a, a * a, sampleRate);
    outputShelf = {Float4(c.tm1), Float4(c.inv), Float4(c.t), Float4(c.gainMinusOne)};
}

void FDN28Reverb::setEq(float x) {
    eq = x;
    UpdateOutputShelf();
}

void FDN28Reverb::UpdateTaps() {
    // Runs from -1 to 1. At width 0.5 it is 0 and both sides take every lane at 0.75, so the wet
    // signal is mono; below that the sides trade places.
    const float w = 2.0f * width - 1.0f;
    alignas(16) float l[4], r[4];
    for (int lane = 0; lane < 4; ++lane) {
        const float f = std::clamp(w * pattern[lane], -1.0f, 1.0f);
        // A pan law for each lane: f = 1 gives left 0 and right 1, f = -1 the reverse, and f = 0.5
        // gives 0.4375 and 0.9375.
        l[lane] = (3.0f + f) * (1.0f - f) / 4.0f;
        r[lane] = (3.0f - f) * (1.0f + f) / 4.0f;
    }
    leftTaps = Float4::Load(l);
    rightTaps = Float4::Load(r);
}

void FDN28Reverb::setWidth(float x) {
    width = x;
    UpdateTaps();
}

void FDN28Reverb::setDryWet(float x) {
    dryWet = x;
    // Dry and wet are both at full level at 0.5, and each half of the range fades only one of
    // them: 0.75 gives dry 0.5 and wet 1.
    SetGain(kDry, std::min(1.0f, 2.0f * (1.0f - x)));
    wetShare = std::min(1.0f, 2.0f * x);
    SetGain(kWet, wetShare * wetFactor);
}

void FDN28Reverb::setWetLevel(float x) {
    wetLevel = x;
    UpdateWetLevel();
}

void FDN28Reverb::setSource(float x) {
    source = x;
    const float s = 2.0f * x - 1.0f;
    // Balances the dry signal only; the network's input does not use these factors. At 0.5 both
    // are 1, at 0 the right side is silent and at 1 the left.
    balanceLeft = 1.0f - std::max(s, 0.0f);
    balanceRight = 1.0f + std::min(s, 0.0f);
}

void FDN28Reverb::setMute(bool on) {
    mute = on;
    UpdateInputTarget();
}

// The loop holds at once; the input follows 100 ms later, or comes back 5 ms after freeze ends.
void FDN28Reverb::setFreeze(bool on) {
    // Only a real change restarts the countdown; setting the same value again, as DoSetup does,
    // leaves a running one alone.
    if (on != freeze) freezeCountdown = on ? hundredMs : fiveMs;
    freeze = on;
    if (IsOff()) {
        latchedFreeze = on;
        UpdateInputTarget();
    }
    UpdateWetLevel();
}

void FDN28Reverb::selectPreset(int index) {
    preset = std::clamp(index, 0, kPresets - 1);
    const Preset& p = kPresetTable[preset];
    lfoDepth = p.lfoDepthSeconds * sampleRate;
    lfoStep = p.lfoHz / sampleRate;
    // The lengths change at once while the audio in the lines stays, so the next block reads the
    // old tail at the new distances.
    for (int k = 0; k < kLines; ++k)
        length[k % kGroups].Set(k / kGroups, p.lineMs[k] * 0.001f * sampleRate);
    for (int lane = 0; lane < 4; ++lane)
        pattern[lane] = kPatterns[std::clamp(p.pattern, 0, 2)][lane];
    UpdateLowShelves();
    UpdateHighShelves();
    // The decay range belongs to the preset, so the loop gain has to be worked out again from the
    // stored size.
    setSize(size);
    UpdateWetLevel();
    UpdateTaps();
}

[[gnu::always_inline]] inline FDN28Reverb::Block FDN28Reverb::LoadBlock() {
    Block b;
    b.switchGain = ramp.current[0];
    b.switchStep = ramp.step[0];
    b.phase = lfoPhase;
    b.depth = lfoDepth;
    b.step = lfoStep;
    b.countdown = freezeCountdown;
    b.frozen = latchedFreeze;
    for (int k = 0; k < 3; ++k) {
        b.g[k] = gains[k];
        b.targets[k] = gainTargets[k];
    }
    b.c = gainCoefficient;
    b.dryLeft = balanceLeft;
    b.dryRight = balanceRight;
    b.a = loopGain;
    b.couplingGain = Float4(coupling);
    b.tapsL = leftTaps;
    b.tapsR = rightTaps;
    b.tilt = outputShelf;
    b.tiltIsHigh = outputShelfIsHigh;
    b.outMemory = outputMemory;
    b.w = write;
    b.mask = lineLength - 1;
    b.memory = lineMemory.get();
    b.ringLength = lineLength;
    const int stride = lineStride;
    for (int k = 0; k < kGroups; ++k) {
        b.lowGain[k] = lowShelf[k].gainMinusOne * lowShelf[k].t;
        alignas(16) const std::int32_t start[4] = {k * stride, (kGroups + k) * stride, (2 * kGroups + k) * stride,
                                                   (3 * kGroups + k) * stride};
        b.lineStart[k] = Int4::Load(start);
        for (int lane = 0; lane < 4; ++lane)
            b.lines[k][lane] = b.memory + start[lane];
        b.last[k] = lastOut[k];
        b.lowState[k] = lowMemory[k];
        b.highState[k] = highMemory[k];
        b.lengths[k] = length[k];
        b.longestRead[k] = longest[k];
        b.lows[k] = lowShelf[k];
        b.highs[k] = highShelf[k];
    }
    return b;
}

// Writes back only what the frame loop changes. FollowFreeze updates its two members itself, and
// the rest of the Block is read-only during a block.
[[gnu::always_inline]] inline void FDN28Reverb::StoreBlock(const Block& b) {
    ramp.current[0] = b.switchGain;
    lfoPhase = b.phase;
    freezeCountdown = b.countdown;
    for (int k = 0; k < 3; ++k)
        gains[k] = b.g[k];
    for (int k = 0; k < kGroups; ++k) {
        lastOut[k] = b.last[k];
        lowMemory[k] = b.lowState[k];
        highMemory[k] = b.highState[k];
    }
    outputMemory = b.outMemory;
    write = b.w;
}

// A freeze or its release takes hold when its countdown ends: the input closes or opens.
[[gnu::always_inline]] inline void FDN28Reverb::FollowFreeze(Block& b) {
    if (b.countdown == 0) {
        b.frozen = latchedFreeze = freeze;
        b.targets[kInput] = gainTargets[kInput] = mute || b.frozen ? 0.0f : 1.0f;
    }
    // Runs on to -1 after taking hold, which stops Process from calling this again until setFreeze
    // or DoReset sets a new count.
    --b.countdown;
}

// Quadrature LFO: lanes 0 and 2 on one phase, 1 and 3 a quarter cycle later; 0 to twice the depth.
[[gnu::always_inline]] inline Float4 FDN28Reverb::Sweep(Block& b) {
    b.phase = Wrap(b.phase + b.step);
    const float phase2 = Wrap(b.phase + 0.25f);
    // A parabola pair in place of a sine: phase 0.25 gives (8 - 4) * 0.25 + 1 = 2, phase -0.25
    // gives 0. In General at 44.1 kHz the depth is 7.9 frames, so the sweep only lengthens a line,
    // by up to 15.9 frames.
    const float sweepA = b.depth * ((8.0f - 16.0f * std::fabs(b.phase)) * b.phase + 1.0f);
    const float sweepB = b.depth * ((8.0f - 16.0f * std::fabs(phase2)) * phase2 + 1.0f);
    return Float4(sweepA, sweepB, sweepA, sweepB);
}

// Each line's last output through its low and high shelf, into y; returns their sum per lane.
[[gnu::always_inline]] inline Float4 FDN28Reverb::Shelves(Block& b, Float4* y) {
    Float4 sums;
    for (int k = 0; k < kGroups; ++k) {
        const Shelf4& lo = b.lows[k];
        // z is the filter's new state and lowState still holds the previous one. t * (z + state)
        // is the low-passed part, with t already folded into lowGain, so the state may be replaced
        // only after v is computed.
        Float4 z = (b.last[k] - lo.tm1 * b.lowState[k]) * lo.inv;
        Float4 v = b.last[k] + b.lowGain[k] * (z + b.lowState[k]);
        b.lowState[k] = z;
        const Shelf4& hi = b.highs[k];
        z = (v - hi.tm1 * b.highState[k]) * hi.inv;
        // The difference of the two states is the high-passed part, so no factor t is needed here.
        v = v + hi.gainMinusOne * (z - b.highState[k]);
        b.highState[k] = z;
        y[k] = v;
        sums += v;
    }
    return sums;
}

// The wet signals (lanes 0 and 1) through the output tilt.
[[gnu::always_inline]] inline Float4 FDN28Reverb::OutputTilt(Block& b, Float4 sums) {
    const float wetL = HorizontalSum(b.tapsL * sums), wetR = HorizontalSum(b.tapsR * sums);
    const Float4 wetIn(wetL, wetR, 0.0f, 0.0f);
    const Float4 z = (wetIn - b.tilt.tm1 * b.outMemory) * b.tilt.inv;
    const Float4 part = b.tiltIsHigh ? z - b.outMemory : b.tilt.t * (z + b.outMemory);
    b.outMemory = z;
    return wetIn + b.tilt.gainMinusOne * part;
}

// The first frames are kept again past the end of each line (at `copy`, else -1), so that a read of four never
// wraps.
[[gnu::always_inline]] inline void FDN28Reverb::WriteLine(Block& b, int k, Float4 input, int copy) {
    alignas(16) float v[4];
    input.Store(v);
    for (int lane = 0; lane < 4; ++lane)
        b.lines[k][lane][b.w] = v[lane];
    if (copy >= 0) [[unlikely]] {
        for (int lane = 0; lane < 4; ++lane)
            b.lines[k][lane][copy] = v[lane];
    }
}

// The value written length + sweep frames ago, by a Catmull-Rom cubic over four neighbours.
[[gnu::always_inline]] inline Float4 FDN28Reverb::ReadLine(const Block& b, int k, Float4 sweep, Int4 nextFrame) {
    // The 3 makes up for the position of the four frames read. The lower limit of 4 keeps the
    // newest of them at the frame just written, never ahead of it; the upper limit keeps the
    // oldest inside the ring.
    const Float4 d = Clamp(b.lengths[k] + sweep + Float4(3.0f), Float4(4.0f), b.longestRead[k]);
    const Int4 whole = Truncate(d);
    const Float4 frac = d - ToFloat(whole);
    // Index of the oldest of the four frames in each lane. For length + sweep = 100.25, d is
    // 103.25 and the load covers 102 to 99 frames before the current one, with the wanted point
    // between b1 (101) and b2 (100).
    alignas(16) std::int32_t i[4];
    (((nextFrame - whole) & Int4(b.mask)) + b.lineStart[k]).Store(i);
    Float4 b0 = Float4::LoadUnaligned(b.memory + i[0]);
    Float4 b1 = Float4::LoadUnaligned(b.memory + i[1]);
    Float4 b2 = Float4::LoadUnaligned(b.memory + i[2]);
    Float4 b3 = Float4::LoadUnaligned(b.memory + i[3]);
    // Turns one load per line into one vector per age, oldest in b0, so that the four lines are
    // interpolated together.
    Transpose(b0, b1, b2, b3);
    const Float4 f2 = frac * frac, f3 = f2 * frac;
    // The weights add up to 1 for every frac. At 0 only b2 counts and at 1 only b1, so the result
    // stays continuous as the sweep crosses a whole frame.
    const Float4 w0 = Float4(1.5f) * f3 - Float4(2.5f) * f2 + Float4(1.0f);
    const Float4 wm1 = Float4(-1.5f) * f3 + Float4(2.0f) * f2 + Float4(0.5f) * frac;
    const Float4 wm2 = Float4(0.5f) * f3 - Float4(0.5f) * f2;
    const Float4 w1 = Float4(-0.5f) * f3 + f2 - Float4(0.5f) * frac;
    return w1 * b3 + w0 * b2 + wm1 * b1 + wm2 * b0;
}

int FDN28Reverb::Process(const float* const* in, float* const* out, int frames) {
    Block b = LoadBlock();
    for (int n = 0; n < frames; ++n) {
        b.switchGain += b.switchStep;
        const float on = b.switchGain.First();
        if (b.countdown >= 0) [[unlikely]]
            FollowFreeze(b);

        const Float4 sweep = Sweep(b);
        Float4 y[kGroups];
        const Float4 sums = Shelves(b, y);
        const Float4 wet = OutputTilt(b, sums);

        for (int k = 0; k < 3; ++k)
            b.g[k] += (b.targets[k] - b.g[k]) * b.c;
        // Both inputs are read before either output is written, which is what allows in-place
        // buffers.
        const float xL = in[0][n], xR = in[1][n];
        const float uL = b.g[kInput] * xL, uR = b.g[kInput] * xR;
        // Once a freeze has taken hold the dry signal goes through the input gain too and fades
        // with it. A mute alone closes only the way into the network and leaves the dry signal
        // audible.
        const float dL = b.frozen ? uL : xL, dR = b.frozen ? uR : xR;
        out[0][n] = xL + on * (b.g[kDry] * b.dryLeft * dL + b.g[kWet] * wet.Get<0>() - xL);
        out[1][n] = xR + on * (b.g[kDry] * b.dryRight * dR + b.g[kWet] * wet.Get<1>() - xR);

        // Householder coupling: every line gets its own output times the loop gain minus a share of the sum.
        const Float4 q = b.couplingGain * Float4(HorizontalSum(sums));
        const Float4 evenOdd(uL, uR, uL, uR), oddEven(uR, uL, uR, uL);
        const int next = (b.w + 1) & b.mask;
        // A read can start at the last frame of the ring and run three further, so frames 0 to 2
        // are the only ones that need a copy.
        const int copy = b.w < 3 ? b.w + b.ringLength : -1;
        for (int k = 0; k < kGroups; ++k) {
            // The write comes before the read because at the shortest distance the read includes
            // this very frame.
            WriteLine(b, k, b.a * y[k] + q + ((k & 1) ? oddEven : evenOdd), copy);
            b.last[k] = ReadLine(b, k, sweep, Int4(next));
        }
        b.w = next;
    }
    StoreBlock(b);
    return frames;
}

} // namespace MV::DSP
