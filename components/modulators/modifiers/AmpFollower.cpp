/*
 * Turns audio into a smoothed level for modulation. Process() takes the larger magnitude of the
 * two channels, applies gain and offset, and runs it through a one-pole filter with one
 * coefficient for rising and another for falling; ProcessControl() then sends the block's last
 * level. Both coefficients depend on sampleRate, so DoSetup() derives them again from the kept
 * knob values. The time texts share FollowerHz() with the setters.
 */
#include "components/modulators/modifiers/AmpFollower.h"

#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr double kStartHz = 20.0;
} // namespace

// A higher knob gives a lower frequency and so a longer time. With the attack shift of 36, knob 0
// gives about 988 Hz (1 ms) and knob 1 about 1.02 Hz (978 ms).
float AmpFollowerAudioData::FollowerHz(float knob, float shift) {
    return 440.0f * std::exp2(((1.0f - knob) * kTimeSpan - shift - 69.0f) / 12.0f);
}

double AmpFollowerAudioData::CoefficientFor(double hz) const {
    // The floor keeps the pole positive when hz nears half the sample rate, and the cap below 1
    // keeps the level moving. At 48000 Hz, 20 Hz gives 0.99917, squared 0.99833.
    const double a = std::max(1.0 - 2.0 * hz / sampleRate, 0.01);
    return std::min(a * a, 0.999999);
}

bool AmpFollowerAudioData::DoInit() {
    level = 0.0;
    published = lastLevel = 0.0f;
    coefficient = CoefficientFor(kStartHz);
    return true;
}

void AmpFollowerAudioData::DoSetup() {
    coefficient = CoefficientFor(kStartHz);
    setAttack(attackKnob);
    setDecay(decayKnob);
}

void AmpFollowerAudioData::setVolume(float x) {
    gain = DSP::DbGain(kMaximumGainDb * x);
}

void AmpFollowerAudioData::setAttack(float x) {
    attackKnob = x;
    riseCoefficient = CoefficientFor(FollowerHz(x, kAttackShift));
}

void AmpFollowerAudioData::setDecay(float x) {
    decayKnob = x;
    fallCoefficient = CoefficientFor(FollowerHz(x, kDecayShift));
}

void AmpFollowerAudioData::Process(const float* const* in, float* const*, int frames) {
    const float* left = in[0];
    const float* right = in[1];
    for (int n = 0; n < frames; ++n) {
        // The louder channel, whichever its sign.
        const float s = std::max(std::fabs(left[n]), std::fabs(right[n]));
        const float v = std::clamp(gain * s + offset, -1.0f, 1.0f);
        const bool up = v >= lastLevel;
        if (up != rising) {
            rising = up;
            // The coefficient is swapped only when the direction flips, so a new attack or decay
            // value is heard from the next flip on.
            coefficient = up ? riseCoefficient : fallCoefficient;
        }
        level = v * (1.0 - coefficient) + coefficient * level;
        lastLevel = static_cast<float>(level);
    }
    published = static_cast<float>(level);
}

void FollowerGainText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%3.1f dB", AmpFollowerAudioData::kMaximumGainDb * normalised);
}

void FollowerAttackText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(
        u"%5.0f ms", 1000.0f / AmpFollowerAudioData::FollowerHz(normalised, AmpFollowerAudioData::kAttackShift));
}

void FollowerDecayText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(
        u"%5.0f ms", 1000.0f / AmpFollowerAudioData::FollowerHz(normalised, AmpFollowerAudioData::kDecayShift));
}

} // namespace MV::TAV::COMP
