/*
 * Produces one LFO value per control step. ProcessControl() checks the input trigger, advances the
 * phase helper by a block, turns the phase into a waveform value with Wave(), then adds the offset
 * and scales before publishing. The setters and OnTimeInfo() mostly feed the helper, which holds
 * rate, sync and phase. Restart() is shared by the trigger switch and the input trigger, both of
 * which act on the rising edge.
 */
#include "components/modulators/modifiers/LFOAudioData.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

namespace MV::TAV::COMP {

LFOAudioData::LFOAudioData() {
    helper.SetRanges(0.0f, kFreeMinimumHz, std::numeric_limits<float>::max(), kFreeMaximumHz);
    helper.SetCurve(DSP::SyncHelper::kPitchPower, 0.5f);
    (void)helper.SetNoteRange(kFirstNote, kLastNote);
}

bool LFOAudioData::DoInit() {
    // Seeding from the clock gives the random waveform a different sequence from one start to the
    // next.
    random.seed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return true;
}

void LFOAudioData::DoSetup() {
    helper.SetSampleRate(sampleRate, blockSize);
    // The knob position is read back and set again after the sample rate and block size are known.
    helper.SetNormalised(helper.GetValue(DSP::SyncHelper::kPosition));
}

void LFOAudioData::setAmplitudeOffset(float x) {
    amplitudeOffset = std::clamp(2.0f * x - 1.0f, -1.0f, 1.0f);
    // The scale keeps the shifted wave within -1 to 1. Knob 0.75 gives offset 0.5 and scale 2/3,
    // so a full wave covers -1/3 to 1.
    scale = 1.0f / (1.0f + std::fabs(amplitudeOffset));
}

void LFOAudioData::Restart() {
    helper.SetPhase(0.0);
    // The lock stays on until DoRestart() clears it.
    helper.positionLock = true;
}

void LFOAudioData::setTrigger(bool on) {
    if (on && !triggerState) Restart();
    triggerState = on;
}

void LFOAudioData::OnTimeInfo(const DSP::TransportInfo* t) {
    // The negated comparison also rejects NaN, which a plain "tempo <= 0" would let through. A
    // rejected tempo leaves the helper as it was. A tempo of 120 is passed on as 2 per second.
    if (t == nullptr || !(t->tempo > 0.0f) || !std::isfinite(t->tempo)) return;
    helper.OnTransport(t->tempo / 60.0f, static_cast<float>(t->position), t->Playing());
}

float LFOAudioData::Wave(double f) {
    switch (waveform) {
    case kSine:
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * f));
    case kTriangle:
        return static_cast<float>(f < 0.25 ? 4.0 * f : f < 0.75 ? 2.0 - 4.0 * f : 4.0 * f - 4.0);
    case kSquare:
        return f < 0.5 ? 1.0f : -1.0f;
    case kSawUp:
        return static_cast<float>(f < 0.5 ? 2.0 * f : 2.0 * f - 2.0);
    case kSawDown:
        return static_cast<float>(f < 0.5 ? -2.0 * f : 2.0 - 2.0 * f);
    case kRandom:
        // A phase lower than the last one marks a new cycle, and only then is a value drawn,
        // scaled to -1 to 1. Until the next wrap, current is held. lastPhase must therefore be
        // updated after Wave(), not before.
        if (lastPhase > f) {
            constexpr float kScale = 2.0f / static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
            current = static_cast<float>(random() - std::minstd_rand::min()) * kScale - 1.0f;
        }
        return current;
    default:
        return current; // an unknown waveform holds its last value
    }
}

void LFOAudioData::ProcessControl() {
    if (autoTrigger && HasTriggerSource()) {
        const bool high = TriggerHigh();
        if (high && !autoTriggerState) Restart();
        autoTriggerState = high;
    }
    const double c = helper.AdvancePhase(blockSize);
    // Shifts the helper's phase by half a cycle and wraps it. A value of 0.5 gives d = 1.25 and f
    // = 0.25, the peak of the sine; -0.5 gives 0.75, its trough.
    const double d = (c + 1.0) * 0.5 + 0.5;
    const double f = d > 1.0 ? d - 1.0 : d;
    current = Wave(f);
    lastPhase = f;
    Publish((current + amplitudeOffset) * scale);
}

} // namespace MV::TAV::COMP
