#pragma once
// The break-point envelope's control-rate generator. Each segment runs as level = multiplier x level + increment,
// one step per control block, so a curve costs what a line costs; the rounding of every segment's block count is
// carried into the next so that long chains keep their time. The segments loop between the loop marks while the
// gate is held and play their release part when it is let go.
//
// Threads: the segments come from the editing thread through a three-slot exchange (the writer fills its own slot
// and swaps it in; the audio thread swaps the newest one out at its next control step), so neither side ever
// reads a slot the other is writing and neither waits. Everything else belongs to the audio thread.

#include "components/modulators/modifiers/ModulatorAudio.h"
#include "gui/controls/envelope/EnvelopeData.h"

#include <array>
#include <atomic>

namespace MV::TAV::COMP {

// The points as the editor edits them: duration in milliseconds from the previous point, level, curve, locked.
using EnvelopeBreakPoint = GUI::EnvelopePoint;

struct EnvelopeSegment {
    float start = 0.0f;    // seconds from the first point
    float duration = 0.0f; // seconds, at least 1 ms
    float level = 0.0f;
    float shape = 1.0f; // the curve's ratio over the segment: 1 straight, above 1 slow start, below 1 fast start

    static EnvelopeSegment From(const EnvelopeBreakPoint& point, float start);
    static float ShapeOf(float slope);
};

class MultiStepEnvelopeAudioData final : public ModulatorAudioData {
public:
    // Bounds what a stored state or the editor may hand over.
    static constexpr int kMaxBreakPoints = 1024;
    static constexpr float kMinimumSeconds = 0.001f;

    struct SegmentSet {
        std::array<EnvelopeSegment, kMaxBreakPoints> segments{};
        int count = 0;
        int loopStart = 0;
        int loopEnd = 1;
    };

    void doTrigger(bool on);
    void setLoopOnOff(bool on) { loopOn = on; }
    void setRespectRelease(bool on);
    void setAutoTrigger(bool on) { autoTrigger = on; }
    void setTempoSync(bool on) { tempoSync = on; }

    int GetTimeInfoFlags() override { return kWantsTempo; }
    void OnTempo(double beatsPerMinute) override;

    // Editing thread, the one writer: fills the writer's slot and hands it to the audio thread. Fewer than two
    // points, or more than the maximum, are refused and change nothing.
    [[nodiscard]] bool HandOver(const EnvelopeBreakPoint* points, int count, int loopStart, int loopEnd);

    // Audio thread, once per control step.
    void ProcessControl();

    // Any thread: the playhead in the editor's milliseconds, as of the last control step.
    [[nodiscard]] float GetPlayheadMs() const { return playheadMs.load(std::memory_order_relaxed); }
    // Audio thread (or the writer while no chain runs).
    [[nodiscard]] float Level() const { return level; }

private:
    enum : int { kSlotMask = 3, kFresh = 4 };

    [[nodiscard]] const SegmentSet& Active() const { return slots[static_cast<std::size_t>(reading)]; }
    void TakeHandOver();
    void StartSegment();
    [[nodiscard]] float ReleaseTime(float o, float h, float g, float w) const;
    void UpdatePlayhead();

    std::array<SegmentSet, 3> slots{};
    int writing = 0;             // the writer's slot
    int reading = 1;             // the audio thread's slot
    std::atomic<int> waiting{2}; // the slot in between, with kFresh while it holds news
    std::atomic<float> playheadMs{0.0f};

    float level = 0.0f;
    float multiplier = 1.0f;
    float increment = 0.0f;
    int blocksRemaining = -1;
    int nextIndex = 0;
    int currentIndex = 0;
    float carry = 0.0f;
    int loopStart = 0;
    int loopEnd = 1;
    int blocksElapsed = 0;
    bool loopOn = true;
    bool respectRelease = true;
    bool gate = false;
    bool autoTrigger = false;
    int framesSinceTrigger = 0;
    bool tempoSync = false;
    float tempoFactor = 1.0f;
    bool lastAutoTrigger = false;
};

} // namespace MV::TAV::COMP
