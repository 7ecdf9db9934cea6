#pragma once
// The two step sequencers' control-rate generators over one step clock: up to 16 steps at 1, 2, 4 or 8 steps per
// beat of the host's tempo, locked to the song position while the host plays and running on the last tempo while
// it is stopped. The Step Sequencer plays on/off steps as a shaped gate; the Analog Sequencer plays a value per
// step and glides between them.

#include "components/modulators/modifiers/ModulatorAudio.h"

#include <atomic>
#include <cstdint>

namespace MV::TAV::COMP {

class StepClockAudioData : public ModulatorAudioData {
public:
    static constexpr int kMaxSteps = 16;

    void setNumSteps(int n) { numSteps = std::clamp(n, 1, kMaxSteps); }
    [[nodiscard]] int getNumSteps() const { return numSteps; }
    // 1, 2, 4 or 8 steps per beat.
    void setNoteLength(int n);
    [[nodiscard]] int getNoteLength() const { return static_cast<int>(stepsPerBeat); }

    int GetTimeInfoFlags() override { return kWantsTransport; }
    void OnTimeInfo(const DSP::TransportInfo* transport) override;

    // Any thread (the views): the step playing now, 0-based, as the audio thread published it; -1 before the
    // first step.
    [[nodiscard]] int GetShownStep() const { return shownStep.load(std::memory_order_relaxed); }
    [[nodiscard]] int GetBlocksPerStep() const { return blocksPerStep; }

    // One-pole coefficient for a time that follows the step rate: knob 0 fastest, 1 slowest.
    [[nodiscard]] double Coefficient(float knob, float span, float shift) const;

protected:
    void DoSetup() override { Recompute(); }
    virtual void Recompute();
    // Starts the next step when the current one is over; true when it did.
    bool AdvanceStep();

    int blocksRemaining = 0;
    int blocksPerStep = 1;
    int currentStep = -1;
    std::atomic<int> shownStep{-1}; // currentStep, for the views
    float noteNumber = 69.0f;
    float stepsPerBeat = 1.0f;
    float tempo = 120.0f;
    int numSteps = kMaxSteps;
};

class StepSequencerAudioData final : public StepClockAudioData {
public:
    template <int K>
    void setStep(bool on) {
        static_assert(K >= 0 && K < kMaxSteps);
        stepMask = on ? stepMask | (1u << K) : stepMask & ~(1u << K);
    }
    // 2 % .. 98 % of the step.
    void setWidth(float x);
    void setAttack(float x);
    void setDecay(float x);
    void setBias(float x) { offset = x - 1.0f; }
    void setCont(bool on) { legato = on; }

    void ProcessControl();

protected:
    void DoSetup() override;
    void Recompute() override;

private:
    std::uint32_t stepMask = 0;
    int gateBlocksRemaining = 0;
    int gateLength = 0;
    bool lastGate = false;
    bool legato = false;
    double attackCoefficient = 0.0;
    double decayCoefficient = 0.0;
    float attackKnob = 0.5f;
    float decayKnob = 0.5f;
    float offset = -0.5f;
    float width = 0.5f;
    double coefficient = 0.0;
    double level = 0.0;
};

class StepSequencer2AudioData final : public StepClockAudioData {
public:
    template <int K>
    void setStep(float x) {
        static_assert(K >= 0 && K < kMaxSteps);
        steps[K] = 2.0f * x - 1.0f;
    }
    void setAttack(float x);

    void ProcessControl();

protected:
    void Recompute() override;

private:
    float steps[kMaxSteps] = {};
    float glideKnob = 0.5f;
    double glideCoefficient = 0.0;
    double level = 0.0;
    float lastOutput = 0.0f;
};

} // namespace MV::TAV::COMP
