/*
 * Runs both sequencers from one step clock. Recompute turns tempo and note length into a step
 * length and a pitch-like step rate, from which the derived classes compute their smoothing.
 * OnTimeInfo pulls the clock to the song position, and each ProcessControl first lets AdvanceStep
 * begin a due step, then moves the level towards its target through a one-pole filter and
 * publishes it.
 */
#include "components/modulators/modifiers/StepSequencerAudioData.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
// Knob spans and shifts in semitones from the step rate: attack and glide, decay.
constexpr float kAttackSpan = 100.0f, kAttackShift = 40.0f;
constexpr float kDecaySpan = 110.0f, kDecayShift = 50.0f;
constexpr double kStartSmoothingHz = 150.0;

// At 150 Hz and 1500 control steps per second a is 0.8 and the result 0.64. The floor keeps a from
// going negative, where squaring would slow the filter again; the cap below 1 keeps the level
// moving.
double CoefficientFor(double hz, double controlRate) {
    const double a = std::max(1.0 - 2.0 * hz / controlRate, 0.01);
    return std::min(a * a, 0.999999);
}
} // namespace

void StepClockAudioData::setNoteLength(int n) {
    if (n != 1 && n != 2 && n != 4 && n != 8) return;
    stepsPerBeat = static_cast<float>(n);
    Recompute();
}

// noteNumber cancels the 440 and 69, leaving the step rate times a power of two: at 8 steps per
// second an attack knob at 0 gives 256 Hz.
double StepClockAudioData::Coefficient(float knob, float span, float shift) const {
    const double hz = 440.0 * std::exp2(((1.0 - knob) * span - shift + noteNumber - 69.0) / 12.0);
    return CoefficientFor(hz, static_cast<double>(sampleRate) / blockSize);
}

void StepClockAudioData::Recompute() {
    const float stepRate = tempo * stepsPerBeat / 60.0f; // steps per second
    const float blocks = sampleRate / stepRate / static_cast<float>(blockSize);
    // At 120 beats per minute, 4 steps per beat, 48000 Hz and blocks of 32 this is 187.5, cut to
    // 187.
    blocksPerStep = std::isfinite(blocks) ? std::clamp(static_cast<int>(blocks), 1, 1 << 24) : 1;
    noteNumber = 12.0f * std::log2(stepRate / 440.0f) + 69.0f;
}

void StepClockAudioData::OnTimeInfo(const DSP::TransportInfo* t) {
    if (t == nullptr) return;
    // A tempo of 0 or worse would stop the clock for good: the last usable one is kept.
    if (t->tempo > 0.0f && std::isfinite(t->tempo) && t->tempo != tempo) {
        tempo = t->tempo;
        Recompute();
    }
    if (!t->Playing() || !std::isfinite(t->position)) return;
    // Before the song's start the steps count back from the last one, as they would have run up to it.
    const double position = std::floor(static_cast<double>(stepsPerBeat) * t->position);
    if (!(std::fabs(position) < 1e15)) return;
    // The remainder is never negative: 4 steps per beat at beat 5.3 is step 21, hence 5 of 16, and
    // position -0.1 gives 15.
    const int target = static_cast<int>(position - std::floor(position / numSteps) * numSteps);
    if (target != currentStep) {
        blocksRemaining = 0;
        // One step back with no blocks left, so the next AdvanceStep starts the target step afresh
        // and its gate is reloaded.
        currentStep = target - 1;
        shownStep.store(currentStep, std::memory_order_relaxed);
    }
}

bool StepClockAudioData::AdvanceStep() {
    if (blocksRemaining > 0) return false;
    blocksRemaining = blocksPerStep;
    currentStep = (currentStep + 1) % numSteps;
    if (currentStep < 0) currentStep += numSteps;
    shownStep.store(currentStep, std::memory_order_relaxed);
    return true;
}

void StepSequencerAudioData::setWidth(float x) {
    width = x * 0.96f + 0.02f;
    Recompute();
}

void StepSequencerAudioData::setAttack(float x) {
    attackKnob = x;
    attackCoefficient = Coefficient(x, kAttackSpan, kAttackShift);
}

void StepSequencerAudioData::setDecay(float x) {
    decayKnob = x;
    decayCoefficient = Coefficient(x, kDecaySpan, kDecayShift);
}

void StepSequencerAudioData::DoSetup() {
    coefficient = CoefficientFor(kStartSmoothingHz, static_cast<double>(sampleRate) / blockSize);
    Recompute();
}

void StepSequencerAudioData::Recompute() {
    // The base goes first: the lines below need its blocksPerStep and noteNumber.
    StepClockAudioData::Recompute();
    gateLength = static_cast<int>(width * static_cast<float>(blocksPerStep));
    attackCoefficient = Coefficient(attackKnob, kAttackSpan, kAttackShift);
    decayCoefficient = Coefficient(decayKnob, kDecaySpan, kDecayShift);
}

void StepSequencerAudioData::ProcessControl() {
    if (AdvanceStep()) gateBlocksRemaining = gateLength;
    const auto on = [this](int step) { return step < kMaxSteps && (stepMask >> step & 1u) != 0; };
    bool gate = on(currentStep);
    // With legato the gate ignores the width while the next step is on, so the level does not dip
    // between them.
    if (!(legato && on(currentStep + 1))) gate = gate && gateBlocksRemaining > 0;
    // The coefficient changes only on a gate edge, so a turned knob is heard from the next edge.
    if (gate != lastGate) coefficient = gate ? attackCoefficient : decayCoefficient;
    level = (1.0 - coefficient) * (gate ? 1.0 : 0.0) + coefficient * level;
    --gateBlocksRemaining;
    --blocksRemaining;
    lastGate = gate;
    Publish(static_cast<float>(level) + offset);
}

void StepSequencer2AudioData::setAttack(float x) {
    glideKnob = x;
    glideCoefficient = Coefficient(x, kAttackSpan, kAttackShift);
}

void StepSequencer2AudioData::Recompute() {
    StepClockAudioData::Recompute();
    glideCoefficient = Coefficient(glideKnob, kAttackSpan, kAttackShift);
}

void StepSequencer2AudioData::ProcessControl() {
    (void)AdvanceStep();
    // The count may have been lowered during a step, leaving currentStep beyond it until the next
    // advance.
    const float target = steps[currentStep % numSteps];
    level = target * (1.0 - glideCoefficient) + glideCoefficient * level;
    --blocksRemaining;
    lastOutput = static_cast<float>(level);
    Publish(lastOutput);
}

} // namespace MV::TAV::COMP
