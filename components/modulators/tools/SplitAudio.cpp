/*
 * Opens a second stereo pair for a group and later folds both pairs back into the first. A head's
 * Process fills io[2] and io[3] with lane A, as a copy or as the low band, and leaves lane B in
 * io[0] and io[1]; SplitMixData then sums the lanes with four ramped gains. The head follows its
 * mixer through an atomic settings pointer and runs without it while that is null.
 */
#include "components/modulators/tools/SplitAudio.h"

#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MV::TAV::COMP {

namespace {
constexpr float kCentre = 0.5f;
constexpr std::int32_t kInvertPhaseStamp[5] = {5, 3, 2, 16, 52};
constexpr std::int32_t kCrossOverMixStamp[5] = {5, 3, 16, 9, 24};
} // namespace

void SplitAAudioData::Process(const float* const*, float* const* io, int frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    const SplitLaneSettings* s = settings.load(std::memory_order_acquire);
    if (s != nullptr && s->dualMono.load(std::memory_order_relaxed)) {
        // Lane A carries the left channel on both sides, lane B the right.
        std::memcpy(io[2], io[0], bytes);
        std::memcpy(io[3], io[0], bytes);
        // Has to come last: io[0] is the source of both copies above. io[1] already holds the
        // right channel.
        std::memcpy(io[0], io[1], bytes);
        return;
    }
    std::memcpy(io[2], io[0], bytes);
    std::memcpy(io[3], io[1], bytes);
}

void CrossOverAAudioData::SetFrequency(float k) {
    knob = k;
    // At 48000 Hz, a corner of 800 Hz gives 6.283 * 800 / 48000 = 0.105, while 8000 Hz would give
    // 1.047 and is capped just below 1. The filter loop becomes unstable from about 1.24.
    coefficient = std::min(kTwoPi * KnobFrequency(k) / sampleRate, kMaxCoefficient);
}

void CrossOverAAudioData::DoSetup() {
    // The coefficient depends on the sample rate, so the knob is applied again.
    SetFrequency(knob);
}

void CrossOverAAudioData::DoReset() {
    std::fill(std::begin(band), std::end(band), 0.0f);
    std::fill(std::begin(low), std::end(low), 0.0f);
}

void CrossOverAAudioData::ProcessControl() {
    const SplitLaneSettings* s = settings.load(std::memory_order_acquire);
    if (s == nullptr) return;
    const float k = s->crossoverKnob.load(std::memory_order_relaxed);
    if (k != knob) SetFrequency(k);
}

void CrossOverAAudioData::Process(const float* const*, float* const* io, int frames) {
    const float f = coefficient;
    for (int c = 0; c < 2; ++c) {
        float* x = io[c];
        float* lane = io[c + 2];
        float b = band[c];
        float l = low[c];
        for (int n = 0; n < frames; ++n) {
            // The order matters: l builds on the b just updated, and x[n] is read before the high
            // band replaces it.
            b += (x[n] - (b * kDamping + l)) * f;
            l += f * b;
            lane[n] = l;
            x[n] -= l;
        }
        band[c] = b;
        low[c] = l;
    }
}

template <int LaneScale>
bool SplitMixData<LaneScale>::DoInit() {
    panA = panB = crossfade = kCentre;
    sign = 1.0f;
    for (int lane = 0; lane < 4; ++lane)
        gains.Request(lane, kCentre, true);
    return true;
}

// At the centre a = 0.5 * 2 = 1 for the split, so each side gets 0.5 and two equal lanes add up to
// 1; with scale 4 each side gets 1. The pans are linear: pan A at 1 puts lane A's whole share on
// the right. With the phase inverted, equal centred lanes cancel.
template <int LaneScale>
void SplitMixData<LaneScale>::UpdateTargets(bool jump) {
    constexpr auto scale = static_cast<float>(LaneScale);
    const float a = (1.0f - crossfade) * scale;
    const float b = crossfade * sign * scale;
    gains.Request(kALeft, a * (1.0f - panA), jump);
    gains.Request(kARight, a * panA, jump);
    gains.Request(kBLeft, b * (1.0f - panB), jump);
    gains.Request(kBRight, b * panB, jump);
}

template <int LaneScale>
void SplitMixData<LaneScale>::setPanA(float v) {
    panA = v;
    // While switched off nothing is mixed, so the gains can jump; otherwise they ramp.
    UpdateTargets(IsOff());
}

template <int LaneScale>
void SplitMixData<LaneScale>::setPanB(float v) {
    panB = v;
    UpdateTargets(IsOff());
}

template <int LaneScale>
void SplitMixData<LaneScale>::setMix(float v) {
    crossfade = v;
    UpdateTargets(IsOff());
}

template <int LaneScale>
void SplitMixData<LaneScale>::invertPhase(bool on) {
    sign = on ? -1.0f : 1.0f;
    UpdateTargets(IsOff());
}

template <int LaneScale>
void SplitMixData<LaneScale>::Process(const float* const*, float* const* io, int frames) {
    float* left = io[0];
    float* right = io[1];
    const float* laneALeft = io[2];
    const float* laneARight = io[3];
    for (int n = 0; n < frames; ++n) {
        gains.Advance();
        const DSP::Float4 g = gains.current[0];
        left[n] = g[kALeft] * laneALeft[n] + g[kBLeft] * left[n];
        right[n] = g[kARight] * laneARight[n] + g[kBRight] * right[n];
    }
}

template class SplitMixData<2>;
template class SplitMixData<4>;

void SplitMixAudio::CreateParameters() {
    SplitMixAudioBase::CreateParameters();
    if (ParameterBase* p = FindParameterById(u"iP")) {
        const auto& s = kInvertPhaseStamp;
        // Packs the five numbers into decimal fields: 5, 3, 2, 16, 52 becomes 503021652. The last
        // four must stay below 100 to keep to their fields.
        p->SetVersionStamp(s[0] * 100000000 + s[1] * 1000000 + s[2] * 10000 + s[3] * 100 + s[4]);
    }
}

void CrossOverMixAudio::CreateParameters() {
    SplitMixAudioBase::CreateParameters();
    const auto& s = kCrossOverMixStamp;
    StampParameters(s[0], s[1], s[2], s[3], s[4]);
}

// Shows the distance from the centre in percent: 0.25 reads as 50 Left, 0.75 as 50 Right. The
// centre and the ends are caught first, as they show no number.
void LanePanText(float v, std::u16string& out, const Component*) {
    if (v == kCentre)
        out = u"Center";
    else if (v <= 0.0f)
        out = u"Left";
    else if (v >= 1.0f)
        out = u"Right";
    else
        out = GP::FormatWideValue(u"%3.0f ", std::fabs(200.0f * v - 100.0f)) + (v < kCentre ? u"Left" : u"Right");
}

// Lane A's share comes first: 0.3 reads as 70:30.
void LaneCrossfadeText(float v, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%1.0f:", (1.0f - v) * 100.0f) + GP::FormatWideValue(u"%1.0f", v * 100.0f);
}

void CrossoverFrequencyText(float v, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%4.0f Hz", CrossOverAAudioData::KnobFrequency(v));
}

} // namespace MV::TAV::COMP
