#include "dsp/dynamics/Air.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {
constexpr float kLongestSeconds = 0.04501862f; // B4, 15 ms * 1.17^7
constexpr float kFirstTapSeconds = 0.015f;
constexpr float kTapRatio = 1.17f;
} // namespace

bool Air::DoInit() {
    amount = 0.5f;
    ramp.Reset();
    ramp.SetCurrent(1, 1.0f);
    ramp.SetTarget(1, 1.0f);
    ramp.SetCurrent(3, 1.0f);
    ramp.SetTarget(3, 1.0f);
    ramp.SetTarget(kWetLeft, kWetScale * amount);
    ramp.SetTarget(kWetRight, kWetScale * amount);
    writePosition = 0;
    return true;
}

void Air::DoRelease() {
    ringA = {};
    ringB = {};
}

void Air::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    // The power of two above the longest tap; at least two samples, for a rate not known yet.
    const float longest = std::max(1.0f, sampleRate * kLongestSeconds);
    const int size = 1 << (static_cast<int>(std::floor(std::log2(longest))) + 1);
    mask = size - 1;
    ringA.assign(static_cast<std::size_t>(size), 0.0f);
    ringB.assign(static_cast<std::size_t>(size), 0.0f);
    writePosition = 0;
    float t = sampleRate * kFirstTapSeconds;
    for (int k = 0; k < kTaps; ++k) {
        tapsA[k] = static_cast<int>(t);
        tapsB[k] = static_cast<int>(kTapRatio * t);
        t = t * kTapRatio * kTapRatio;
    }
    // Four frames at a time need every tap at least three frames long and inside the ring.
    fourFramesAhead = true;
    for (int k = 0; k < kTaps; ++k)
        for (const int tap : {tapsA[k], tapsB[k]})
            fourFramesAhead = fourFramesAhead && tap >= 3 && tap <= mask;
    const float omega0 = kTwoPiApprox / sampleRate;
    lowCut = OnePoleCoefficient(omega0, NoteHz(60.0f));
    highCut = OnePoleCoefficient(omega0, NoteHz(85.0f));
}

void Air::DoReset() {
    std::fill(ringA.begin(), ringA.end(), 0.0f);
    std::fill(ringB.begin(), ringB.end(), 0.0f);
    lowState[0] = lowState[1] = bandState[0] = bandState[1] = 0.0f;
}

void Air::DoSwitchOn(bool smooth) {
    ramp.Request(kWetLeft, kWetScale * amount);
    ramp.Request(kWetRight, kWetScale * amount);
    if (!smooth) ramp.JumpToTarget();
}

void Air::DoSwitchOff(bool smooth) {
    ramp.Request(kWetLeft, 0.0f);
    ramp.Request(kWetRight, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void Air::SetAmount(float x) {
    amount = x;
    ramp.Request(kWetLeft, kWetScale * x, IsOff());
    ramp.Request(kWetRight, kWetScale * x, IsOff());
}

namespace {
// Four frames' reads of one tap, the latest frame's in lane 0: the ring runs backwards in time, so they are the four
// floats up to `index` (the earliest frame's read), here round the end of the ring.
Float4 FourReadsRound(const float* ring, int index, int mask) {
    return Float4(ring[(index - 3) & mask], ring[(index - 2) & mask], ring[(index - 1) & mask], ring[index]);
}

// Four frames' writes in the same order, the latest frame's at `index`, round the end of the ring.
void FourWritesRound(float* ring, int index, int mask, Float4 values) {
    for (int j = 0; j < 4; ++j)
        ring[(index + j) & mask] = values[j];
}

Float4 Reversed(Float4 x) {
    return x.Shuffle<3, 2, 1, 0>();
}

// Frames in groups of four, from `from` to `frames`, for which neither a tap's reads nor the writes cross the end of
// the ring: none when the next group crosses it.
int GroupsInOneSweep(int from, int frames, int writePosition, const int* readPositions, int reads) {
    int groups = std::min((frames - from) >> 2, writePosition >= 4 ? ((writePosition - 4) >> 2) + 1 : 0);
    for (int k = 0; k < reads; ++k)
        groups = std::min(groups, readPositions[k] >= 3 ? ((readPositions[k] - 3) >> 2) + 1 : 0);
    return groups;
}
} // namespace

void Air::Process(const float* const* in, float* const* out, int frames) {
    if (!ramp.running && amount == 0.0f) {
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::copy_n(in[c], frames, out[c]);
        return;
    }
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void Air::Run(const float* const* in, float* const* out, int frames) {
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    float* a = ringA.data();
    float* b = ringB.data();
    const int m = mask;
    int w = writePosition;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    int n = 0;
    // A tap reads what the lines took in more than three frames before, so four frames' taps, their feedback and
    // their outputs are known before any of the four runs its filters. Only the filters go frame by frame, both
    // channels side by side in lanes 0 and 1 (2 and 3 repeat them). Lane j of the other vectors belongs to frame
    // n + 3 - j.
    if (fourFramesAhead) {
        const Float4 gains[kTaps] = {kTapGains[0], kTapGains[1], kTapGains[2], kTapGains[3]};
        const Float4 low(lowCut), high(highCut);
        Float4 lowPass(lowState[0], lowState[1], lowState[0], lowState[1]);
        Float4 bandPass(bandState[0], bandState[1], bandState[0], bandState[1]);
        const auto filter = [&](Float4 v) __attribute__((always_inline)) {
            const Float4 u = v - lowPass;
            lowPass += low * u;
            bandPass += high * (u - bandPass);
            return bandPass;
        };
        // Frames n .. n + 3 from their taps' sums: the outputs, and the lines' new samples.
        const auto fourFrames = [&](Float4 sumA, Float4 sumB, Float4 & newA, Float4 & newB)
            __attribute__((always_inline)) {
            const Float4 feedback = Float4(kFeedback) * (sumA + sumB);
            const Float4 xL = Reversed(Float4::LoadUnaligned(inL + n));
            const Float4 xR = Reversed(Float4::LoadUnaligned(inR + n));
            // Each frame's (left, right) input to the filters, a frame to a vector.
            Float4 v3 = xL + feedback, v2 = xR + feedback, v1 = v3, v0 = v2;
            Transpose(v3, v2, v1, v0);
            Float4 y0 = filter(v0), y1 = filter(v1), y2 = filter(v2), y3 = filter(v3);
            Transpose(y3, y2, y1, y0);
            newA = y3;
            newB = y2;
            // The wet gains frame by frame, as the ramp moves.
            Float4 wet0 = lanes + steps, wet1 = wet0 + steps, wet2 = wet1 + steps, wet3 = wet2 + steps;
            lanes = wet3;
            Transpose(wet3, wet2, wet1, wet0); // wet3: lane kWetLeft of the four frames, wet1: lane kWetRight
            Reversed(xL + wet3 * sumA).StoreUnaligned(outL + n);
            Reversed(xR + wet1 * sumB).StoreUnaligned(outR + n);
        };
        while (n + 4 <= frames) {
            int readA[kTaps], readB[kTaps];
            for (int k = 0; k < kTaps; ++k) {
                readA[k] = (w + tapsA[k]) & m;
                readB[k] = (w + tapsB[k]) & m;
            }
            const int groups =
                std::min(GroupsInOneSweep(n, frames, w, readA, kTaps), GroupsInOneSweep(n, frames, w, readB, kTaps));
            Float4 newA, newB;
            if (groups == 0) { // a group that crosses the end of the ring
                Float4 sumA(0.0f), sumB(0.0f);
                for (int k = 0; k < kTaps; ++k) {
                    sumA += gains[k] * FourReadsRound(a, readA[k], m);
                    sumB += gains[k] * FourReadsRound(b, readB[k], m);
                }
                fourFrames(sumA, sumB, newA, newB);
                FourWritesRound(a, (w - 4) & m, m, newA);
                FourWritesRound(b, (w - 4) & m, m, newB);
                w = (w - 4) & m;
                n += 4;
                continue;
            }
            // Within one sweep every read stays at the same distance from the write position.
            int offsetA[kTaps], offsetB[kTaps];
            for (int k = 0; k < kTaps; ++k) {
                offsetA[k] = readA[k] - 3 - w;
                offsetB[k] = readB[k] - 3 - w;
            }
            for (int g = 0; g < groups; ++g) {
                Float4 sumA(0.0f), sumB(0.0f);
#pragma GCC unroll 4
                for (int k = 0; k < kTaps; ++k) {
                    sumA += gains[k] * Float4::LoadUnaligned(a + w + offsetA[k]);
                    sumB += gains[k] * Float4::LoadUnaligned(b + w + offsetB[k]);
                }
                fourFrames(sumA, sumB, newA, newB);
                newA.StoreUnaligned(a + w - 4);
                newB.StoreUnaligned(b + w - 4);
                w -= 4;
                n += 4;
            }
            w &= m;
        }
        lowState[0] = lowPass.Get<0>(), lowState[1] = lowPass.Get<1>();
        bandState[0] = bandPass.Get<0>(), bandState[1] = bandPass.Get<1>();
    }
    float lowL = lowState[0], lowR = lowState[1], bandL = bandState[0], bandR = bandState[1];
    for (; n < frames; ++n) {
        lanes += steps;
        float sumA = 0.0f, sumB = 0.0f;
        for (int k = 0; k < kTaps; ++k) {
            sumA += kTapGains[k] * a[(w + tapsA[k]) & m];
            sumB += kTapGains[k] * b[(w + tapsB[k]) & m];
        }
        w = (w - 1) & m;
        const float xL = inL[n], xR = inR[n];
        const float feedback = kFeedback * (sumA + sumB);
        // Both lines take the taps of both as feedback, with the lows removed and the highs rolled off.
        const float uL = xL + feedback - lowL;
        lowL += lowCut * uL;
        bandL += highCut * (uL - bandL);
        const float uR = xR + feedback - lowR;
        lowR += lowCut * uR;
        bandR += highCut * (uR - bandR);
        a[w] = bandL;
        b[w] = bandR;
        outL[n] = xL + lanes.Get<kWetLeft>() * sumA;
        outR[n] = xR + lanes.Get<kWetRight>() * sumB;
    }
    ramp.current[0] = lanes;
    writePosition = w;
    lowState[0] = lowL, lowState[1] = lowR, bandState[0] = bandL, bandState[1] = bandR;
}

} // namespace MV::DSP
