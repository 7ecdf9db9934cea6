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
// in + click into out, eight frames a step in two runs of four, each read before it is written: in and out may be the
// same buffers. Returns the peak magnitude of the sums, in two running peaks that do not wait on each other (the
// largest magnitude is the same whichever order it is found in). Silent: the click is +0 throughout and is not read.
template <bool Silent>
[[gnu::noinline]] float AddClick(const float* inLeft, const float* inRight, const float* clickLeft,
                                 const float* clickRight, float* left, float* right, int frames) {
    const auto sum = [](const float* samples, const float* clicks, int n) {
        if constexpr (Silent)
            return DSP::Float4::LoadUnaligned(samples + n) + DSP::Float4(0.0f);
        else
            return DSP::Float4::LoadUnaligned(samples + n) + DSP::Float4::LoadUnaligned(clicks + n);
    };
    int n = 0;
    DSP::Float4 peak0(0.0f), peak1(0.0f);
    // Max takes its second argument when the first is NaN: a NaN sample is passed over.
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float4 l0 = sum(inLeft, clickLeft, n), r0 = sum(inRight, clickRight, n);
        const DSP::Float4 l1 = sum(inLeft, clickLeft, n + 4), r1 = sum(inRight, clickRight, n + 4);
        l0.StoreUnaligned(left + n);
        r0.StoreUnaligned(right + n);
        l1.StoreUnaligned(left + n + 4);
        r1.StoreUnaligned(right + n + 4);
        peak0 = DSP::Max(DSP::Max(DSP::Abs(l0), DSP::Abs(r0)), peak0);
        peak1 = DSP::Max(DSP::Max(DSP::Abs(l1), DSP::Abs(r1)), peak1);
    }
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 l = sum(inLeft, clickLeft, n), r = sum(inRight, clickRight, n);
        l.StoreUnaligned(left + n);
        r.StoreUnaligned(right + n);
        peak0 = DSP::Max(DSP::Max(DSP::Abs(l), DSP::Abs(r)), peak0);
    }
    const DSP::Float4 peak = DSP::Max(peak0, peak1);
    float sumPeak = std::max(std::max(peak.Get<0>(), peak.Get<1>()), std::max(peak.Get<2>(), peak.Get<3>()));
    for (; n < frames; ++n) {
        left[n] = inLeft[n] + (Silent ? 0.0f : clickLeft[n]);
        right[n] = inRight[n] + (Silent ? 0.0f : clickRight[n]);
        sumPeak = std::max(sumPeak, std::max(std::fabs(left[n]), std::fabs(right[n])));
    }
    return sumPeak;
}

// AddClick on the wide unit, sixteen frames a step in two runs of eight: the same sums, and the same peak (the
// largest of the same magnitudes, whichever lanes they were found in).
template <bool Silent>
[[gnu::target("avx2"), gnu::flatten]] float AddClickWide(const float* inLeft, const float* inRight,
                                                         const float* clickLeft, const float* clickRight, float* left,
                                                         float* right, int frames) {
    const auto sum = [](const float* samples, const float* clicks, int n) {
        if constexpr (Silent)
            return DSP::Float8::LoadUnaligned(samples + n) + DSP::Float8(0.0f);
        else
            return DSP::Float8::LoadUnaligned(samples + n) + DSP::Float8::LoadUnaligned(clicks + n);
    };
    int n = 0;
    DSP::Float8 peak0(0.0f), peak1(0.0f);
    for (; n + 16 <= frames; n += 16) {
        const DSP::Float8 l0 = sum(inLeft, clickLeft, n), r0 = sum(inRight, clickRight, n);
        const DSP::Float8 l1 = sum(inLeft, clickLeft, n + 8), r1 = sum(inRight, clickRight, n + 8);
        l0.StoreUnaligned(left + n);
        r0.StoreUnaligned(right + n);
        l1.StoreUnaligned(left + n + 8);
        r1.StoreUnaligned(right + n + 8);
        peak0 = DSP::Max(DSP::Max(DSP::Abs(l0), DSP::Abs(r0)), peak0);
        peak1 = DSP::Max(DSP::Max(DSP::Abs(l1), DSP::Abs(r1)), peak1);
    }
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float8 l = sum(inLeft, clickLeft, n), r = sum(inRight, clickRight, n);
        l.StoreUnaligned(left + n);
        r.StoreUnaligned(right + n);
        peak0 = DSP::Max(DSP::Max(DSP::Abs(l), DSP::Abs(r)), peak0);
    }
    float sumPeak = DSP::MaxOfLanes(DSP::Max(peak0, peak1));
    for (; n < frames; ++n) {
        left[n] = inLeft[n] + (Silent ? 0.0f : clickLeft[n]);
        right[n] = inRight[n] + (Silent ? 0.0f : clickRight[n]);
        sumPeak = std::max(sumPeak, std::max(std::fabs(left[n]), std::fabs(right[n])));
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
        if (DSP::ActiveVectorUnit() == DSP::VectorUnit::Wide)
            sumPeak = clickSilent ? AddClickWide<true>(inLeft, inRight, nullptr, nullptr, left, right, frames)
                                  : AddClickWide<false>(inLeft, inRight, clickLeft, clickRight, left, right, frames);
        else
            sumPeak = clickSilent ? AddClick<true>(inLeft, inRight, nullptr, nullptr, left, right, frames)
                                  : AddClick<false>(inLeft, inRight, clickLeft, clickRight, left, right, frames);
        inLeft = left;
        inRight = right;
    }
    if (step != 0.0f || current != 1.0f || inLeft != left || inRight != right) {
        sumPeak = -1.0f;
        ApplyGain(inLeft, inRight, left, right, frames);
    }
    if (limiterOn && !limiter.IsOff()) {
        // The limiter works in place here: a block it would leave as it is, known from the peak of the sums, needs
        // no call.
        if (sumPeak >= 0.0f && limiter.LeavesUnchanged(sumPeak)) return;
        const float* pair[2] = {left, right};
        if (sumPeak >= 0.0f)
            limiter.Process(pair, out, frames, sumPeak);
        else
            limiter.Process(pair, out, frames);
    }
}

void AudioOutAudioData::ApplyGain(const float* inLeft, const float* inRight, float* left, float* right, int frames) {
    if (step != 0.0f) {
        float g = current;
        for (int n = 0; n < frames; ++n) {
            left[n] = inLeft[n] * g;
            right[n] = inRight[n] * g;
            g += step;
        }
        current += step * static_cast<float>(frames);
        return;
    }
    const float g = current;
    for (int n = 0; n < frames; ++n) {
        left[n] = inLeft[n] * g;
        right[n] = inRight[n] * g;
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
