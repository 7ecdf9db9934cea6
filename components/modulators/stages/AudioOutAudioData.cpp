#include "components/modulators/stages/AudioOutAudioData.h"

#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/base/ParamRamp.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr float kLawScale = 44.1697f; // decibels per unit of the knob
constexpr float kLawOffset = -38.1697f;
constexpr float kLawFloor = 0.012345679f; // 10^(-38.1697 / 20): the law's value at 0, taken off
constexpr float kLawNorm = 1.0062261f;
constexpr double kUnityBeforeFloor = 1.0061581825685961; // the law's power term at unity gain
constexpr float kMinimumStepSquared = 1e-15f;
// The unity point lies between two float knob values; a gain this close to it (0.00001 dB) is unity.
constexpr double kUnitySnap = 1e-6;
} // namespace

namespace {
// in + click into out, four frames at a time, each read before it is written: in and out may be the same buffers.
// Returns the peak magnitude of the sums. Silent: the click is +0 throughout and is not read.
template <bool Silent>
float AddClick(const float* const* in, const float* const* click, float* const* out, int frames) {
    const auto clickAt = [click](int channel, int n) {
        if constexpr (Silent)
            return DSP::Float4(0.0f);
        else
            return DSP::Float4::LoadUnaligned(click[channel] + n);
    };
    int n = 0;
    DSP::Float4 peak(0.0f);
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 l = DSP::Float4::LoadUnaligned(in[0] + n) + clickAt(0, n);
        const DSP::Float4 r = DSP::Float4::LoadUnaligned(in[1] + n) + clickAt(1, n);
        l.StoreUnaligned(out[0] + n);
        r.StoreUnaligned(out[1] + n);
        // Max takes its second argument when the first is NaN: a NaN sample is passed over.
        peak = DSP::Max(DSP::Max(DSP::Abs(l), DSP::Abs(r)), peak);
    }
    float sumPeak = std::max(std::max(peak.Get<0>(), peak.Get<1>()), std::max(peak.Get<2>(), peak.Get<3>()));
    for (; n < frames; ++n) {
        out[0][n] = in[0][n] + (Silent ? 0.0f : click[0][n]);
        out[1][n] = in[1][n] + (Silent ? 0.0f : click[1][n]);
        sumPeak = std::max(sumPeak, std::max(std::fabs(out[0][n]), std::fabs(out[1][n])));
    }
    return sumPeak;
}

// AddClick on the wide unit, eight frames at a time: the same sums, and the same peak (the largest of the same
// magnitudes, whichever lanes they were found in).
template <bool Silent>
[[gnu::target("avx2"), gnu::flatten]] float AddClickWide(const float* const* in, const float* const* click,
                                                         float* const* out, int frames) {
    const auto clickAt = [click](int channel, int n) {
        if constexpr (Silent)
            return DSP::Float8(0.0f);
        else
            return DSP::Float8::LoadUnaligned(click[channel] + n);
    };
    int n = 0;
    DSP::Float8 peak(0.0f);
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float8 l = DSP::Float8::LoadUnaligned(in[0] + n) + clickAt(0, n);
        const DSP::Float8 r = DSP::Float8::LoadUnaligned(in[1] + n) + clickAt(1, n);
        l.StoreUnaligned(out[0] + n);
        r.StoreUnaligned(out[1] + n);
        peak = DSP::Max(DSP::Max(DSP::Abs(l), DSP::Abs(r)), peak);
    }
    float sumPeak = DSP::MaxOfLanes(peak);
    for (; n < frames; ++n) {
        out[0][n] = in[0][n] + (Silent ? 0.0f : click[0][n]);
        out[1][n] = in[1][n] + (Silent ? 0.0f : click[1][n]);
        sumPeak = std::max(sumPeak, std::max(std::fabs(out[0][n]), std::fabs(out[1][n])));
    }
    return sumPeak;
}
} // namespace

// The law is computed exactly rather than through the gain table, so that the default passes the signal unchanged.
float AudioOutAudioData::MasterGain(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    const double power = std::pow(10.0, (static_cast<double>(kLawScale) * x + kLawOffset) / 20.0);
    const double gain = std::max(0.0, (power - kLawFloor) * kLawNorm);
    return std::fabs(gain - 1.0) < kUnitySnap ? 1.0f : static_cast<float>(gain);
}

float AudioOutAudioData::UnityMasterVolume() {
    return static_cast<float>((20.0 * std::log10(kUnityBeforeFloor) - kLawOffset) / kLawScale);
}

bool AudioOutAudioData::DoInit() {
    current = target = 1.0f;
    step = 0.0f;
    countdown = 0;
    changePending = false;
    limiterOn = true;
    return limiter.Initialize();
}

void AudioOutAudioData::DoSetup() {
    rampBlocks = DSP::RampBlockCount(sampleRate, blockSize);
    rampFactor = 1.0f / (static_cast<float>(blockSize) * static_cast<float>(rampBlocks));
    limiter.Prepare(sampleRate, blockSize);
}

void AudioOutAudioData::DoSwitchOn(bool) {
    limiter.setParamLimit(kLimit);
    limiter.setParamHold(kLimiterHold);
    limiter.setParamRelease(kLimiterRelease);
    if (limiterOn) limiter.SwitchOn(false);
    SnapGain();
}

void AudioOutAudioData::DoSwitchOff(bool smooth) {
    limiter.SwitchOff(smooth);
    SetOnOff(DSP::OnOff::Off);
}

void AudioOutAudioData::SnapGain() {
    current = target;
    step = 0.0f;
    countdown = 0;
    changePending = false;
}

void AudioOutAudioData::setMasterAmp(float x) {
    target = MasterGain(x);
    changePending = true;
}

void AudioOutAudioData::setLimiterOnOff(bool on) {
    if (on == limiterOn) return;
    limiterOn = on;
    if (on) {
        limiter.Reset();
        limiter.SwitchOn(false);
    } else {
        limiter.SwitchOff(false);
    }
}

void AudioOutAudioData::Process(const float* const* in, float* const* out, int frames) {
    float* left = out[0];
    float* right = out[1];
    const float* inLeft = in[0];
    const float* inRight = in[1];
    const float* clickLeft = click != nullptr ? click[0] : nullptr;
    const float* clickRight = click != nullptr ? click[1] : nullptr;
    // The peak magnitude of the sums, found while they are written, for the limiter when the gain leaves them as
    // they are; negative while unknown.
    float sumPeak = -1.0f;
    if (clickLeft != nullptr && clickRight != nullptr) {
        // A silent click is +0 added all the same, which gives -0 as +0 as the click's own zeros do.
        const float* pair[2] = {inLeft, inRight};
        const float* clickPair[2] = {clickLeft, clickRight};
        if (DSP::ActiveVectorUnit() == DSP::VectorUnit::Wide)
            sumPeak = clickSilent ? AddClickWide<true>(pair, clickPair, out, frames)
                                  : AddClickWide<false>(pair, clickPair, out, frames);
        else
            sumPeak = clickSilent ? AddClick<true>(pair, clickPair, out, frames)
                                  : AddClick<false>(pair, clickPair, out, frames);
        inLeft = left;
        inRight = right;
    }
    if (step != 0.0f) {
        sumPeak = -1.0f;
        float g = current;
        for (int n = 0; n < frames; ++n) {
            left[n] = inLeft[n] * g;
            right[n] = inRight[n] * g;
            g += step;
        }
        current += step * static_cast<float>(frames);
    } else if (current != 1.0f || inLeft != left || inRight != right) {
        sumPeak = -1.0f;
        const float g = current;
        for (int n = 0; n < frames; ++n) {
            left[n] = inLeft[n] * g;
            right[n] = inRight[n] * g;
        }
    }
    if (limiterOn && !limiter.IsOff()) {
        const float* pair[2] = {left, right};
        if (sumPeak >= 0.0f)
            limiter.Process(pair, out, frames, sumPeak);
        else
            limiter.Process(pair, out, frames);
    }
}

void AudioOutAudioData::ProcessControl() {
    if (changePending) {
        changePending = false;
        step = (target - current) * rampFactor;
        if (step * step < kMinimumStepSquared) {
            current = target;
            step = 0.0f;
        } else {
            countdown = rampBlocks;
        }
    } else if (countdown > 0 && --countdown == 0) {
        current = target;
        step = 0.0f;
    }
    limiter.ProcessControl();
}

} // namespace MV::TAV::COMP
