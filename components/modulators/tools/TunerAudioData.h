#pragma once
// The tuner's signal path: pitch detection on the sum of both channels, a strobe phase that turns while the
// detected pitch is off its nearest semitone, a reference tone played into the rack's click block so that it
// reaches the output without the effects, and a silent mode that mutes the chain behind the tuner.
//
// Threads: the setters come through the framework's pending writes; the detected frequency, the strobe phase, the
// display style and the transpose are written by the audio thread and read by the displays as single words.

#include "dsp/analysis/TunerPitchDetector.h"
#include "dsp/base/EffectBase.h"

#include <atomic>

namespace MV::TAV::COMP {

class TunerAudioData final : public DSP::EffectBase {
public:
    static constexpr float kMaximumToneIncrement = 1.99f;
    static constexpr float kStandardPitch = 440.0f;

    void setPitch(int note);
    void setReference(int hz);
    void setDropTune(int semitones) { dropTune.store(-semitones, std::memory_order_relaxed); }
    void setGenTone(bool on) { fork = on; }
    // Whether Process adds the reference tone into the click channels it is given.
    [[nodiscard]] bool PlaysTone() const { return fork; }
    void setStrobeOn(bool on) { strobeOn.store(on, std::memory_order_relaxed); }
    void setSilent(bool on) { silent = on; }
    // Hz on the 440 Hz grid of the displays; 0 while no pitch is heard.
    [[nodiscard]] float getFrequency() const { return frequency.load(std::memory_order_relaxed); }
    // -1 .. 1.
    [[nodiscard]] float getStrobeSignal() const { return strobe.load(std::memory_order_relaxed); }
    [[nodiscard]] bool isStrobeOn() const { return strobeOn.load(std::memory_order_relaxed); }
    // Semitones the displays add to the detected note: the negated "Transpose".
    [[nodiscard]] int getDropTune() const { return dropTune.load(std::memory_order_relaxed); }
    [[nodiscard]] bool IsSilent() const { return silent; }

    // Audio thread. io: the chain's pair, muted in silent mode; click: the rack's click pair, or null.
    void Process(float* const* io, float* const* click, int frames);
    void Process(const float* const*, float* const*, int) {}
    // The strobe turns only while it is shown; otherwise the step finds nothing to do without a call.
    void ProcessControl() {
        if (strobeOn.load(std::memory_order_relaxed)) TurnStrobe();
    }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override { detector.Reset(); }
    void DoSwitchOn(bool) override { detector.Reset(); }
    void DoSwitchOff(bool) override {}

private:
    // ProcessControl while the strobe is shown: it turns by the detected pitch's offset from the nearest note.
    void TurnStrobe();
    void UpdateTone();

    DSP::TunerPitchDetector detector;
    float toneIncrement = 0.0f;
    float tonePhase = 0.0f;
    float polarity = 0.0f;
    float offsetHz = 0.0f;
    int note = 60;
    float ratio = 1.0f;
    float toneFactor = 4.0f / 44100.0f;
    float strobeFactor = 128.0f / (4.0f * 44100.0f);
    bool fork = false;
    std::atomic<bool> strobeOn{false};
    bool silent = false;
    std::atomic<int> dropTune{0};
    std::atomic<float> frequency{0.0f};
    std::atomic<float> strobe{-1.0f};
};

} // namespace MV::TAV::COMP
