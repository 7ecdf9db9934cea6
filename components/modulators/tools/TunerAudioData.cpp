/*
 * Feeds the sum of both channels to the pitch detector sample by sample, adds the reference tone
 * to the click pair and publishes the frequency once per call. ProcessControl turns the strobe
 * from the detector's latest result. Pitch, reference and sample rate all meet in UpdateTone,
 * which has to run after each change of them.
 */
#include "components/modulators/tools/TunerAudioData.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
// The strobe's speed without a pitch, in its units of cents x 0.2.
constexpr float kNoPitchDrift = -3.0f;
constexpr float kCentsToStrobe = 20.0f / 100.0f;
} // namespace

bool TunerAudioData::DoInit() {
    detector.Init();
    detector.SetSampleRate(44100.0);
    UpdateTone();
    return true;
}

void TunerAudioData::DoSetup() {
    detector.SetSampleRate(sampleRate);
    detector.Reset();
    // The phase spans 2 per half period, thus 4 per period: 440 Hz at 44100 Hz advances about 0.04
    // a sample.
    toneFactor = 4.0f / sampleRate;
    strobeFactor = static_cast<float>(blockSize) / (4.0f * sampleRate);
    UpdateTone();
}

void TunerAudioData::UpdateTone() {
    const float hz = kStandardPitch * std::exp2((static_cast<float>(note) - 69.0f) / 12.0f) + offsetHz;
    // The cap stays below 2, so Process needs just one subtraction to wrap the phase.
    toneIncrement = std::min(hz * toneFactor, kMaximumToneIncrement);
}

void TunerAudioData::setPitch(int n) {
    note = n;
    UpdateTone();
}

void TunerAudioData::setReference(int hz) {
    offsetHz = hz != 0 ? static_cast<float>(hz) - kStandardPitch : 0.0f;
    // With a reference of 430 Hz, a detected 430 Hz is published as 440.
    ratio = hz > 0 ? kStandardPitch / static_cast<float>(hz) : 1.0f;
    UpdateTone();
}

void TunerAudioData::Process(float* const* io, float* const* click, int frames) {
    float* left = io[0];
    float* right = io[1];
    const bool tone = fork && click != nullptr;
    for (int n = 0; n < frames; ++n) {
        detector.input = left[n] + right[n];
        detector.ProcessSample();
        if (tone) {
            // A parabolic half-wave per half period, its height proportional to the frequency.
            tonePhase += toneIncrement;
            if (tonePhase > 1.0f) {
                tonePhase -= 2.0f;
                polarity = polarity > 0.0f ? -1.0f : 1.0f;
            }
            const float y = (tonePhase * tonePhase - 1.0f) * polarity * toneIncrement * 2.0f;
            click[0][n] += y;
            click[1][n] += y;
        }
    }
    const bool present = detector.signalPresent > 0.0f;
    frequency.store(present ? detector.frequency * ratio : 0.0f, std::memory_order_relaxed);
    // Muting waits until the detector has read the input.
    if (silent)
        for (int n = 0; n < frames; ++n)
            left[n] = right[n] = 0.0f;
}

void TunerAudioData::TurnStrobe() {
    float a = kNoPitchDrift;
    if (detector.signalPresent > 0.0f && detector.frequency > 0.0f) {
        const float n = 12.0f * std::log2(detector.frequency / kStandardPitch) + 69.0f;
        const float cents = std::round((n - std::round(n)) * 100.0f);
        // At 445 Hz the offset rounds to 20 cents, giving a = 4; in tune it is 0 and the strobe
        // stands still.
        a = cents * kCentsToStrobe;
    }
    float phase = strobe.load(std::memory_order_relaxed) + std::clamp(a * strobeFactor, -1.0f, 1.0f);
    if (phase > 1.0f) phase -= 2.0f;
    if (phase < -1.0f) phase += 2.0f;
    strobe.store(phase, std::memory_order_relaxed);
}

} // namespace MV::TAV::COMP
