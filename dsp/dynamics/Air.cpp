#include "dsp/dynamics/Air.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"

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

void Air::Process(const float* const* in, float* const* out, int frames) {
    if (!ramp.running && amount == 0.0f) {
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c]) std::copy_n(in[c], frames, out[c]);
        return;
    }
    Float4 lanes = ramp.current[0];
    const Float4 steps = ramp.step[0];
    float* a = ringA.data();
    float* b = ringB.data();
    const int m = mask;
    int w = writePosition;
    float lowL = lowState[0], lowR = lowState[1], bandL = bandState[0], bandR = bandState[1];
    for (int n = 0; n < frames; ++n) {
        lanes += steps;
        float sumA = 0.0f, sumB = 0.0f;
        for (int k = 0; k < kTaps; ++k) {
            sumA += kTapGains[k] * a[(w + tapsA[k]) & m];
            sumB += kTapGains[k] * b[(w + tapsB[k]) & m];
        }
        w = (w - 1) & m;
        const float xL = in[0][n], xR = in[1][n];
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
        out[0][n] = xL + lanes.Get<kWetLeft>() * sumA;
        out[1][n] = xR + lanes.Get<kWetRight>() * sumB;
    }
    ramp.current[0] = lanes;
    writePosition = w;
    lowState[0] = lowL, lowState[1] = lowR, bandState[0] = bandL, bandState[1] = bandR;
}

} // namespace MV::DSP
