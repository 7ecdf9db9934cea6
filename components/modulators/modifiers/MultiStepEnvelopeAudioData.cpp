/*
 * Turns break points into a level that moves once per control block. HandOver builds a segment set
 * on the editing thread and swaps it into the exchange; on the audio thread TakeHandOver picks it
 * up, StartSegment solves a multiplier and an increment for one segment, and ProcessControl
 * applies them, publishes the level and updates the playhead. Triggers steer the run through
 * nextIndex and blocksRemaining: a count of 0 makes the next control step start segment nextIndex.
 */
#include "components/modulators/modifiers/MultiStepEnvelopeAudioData.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr float kLevelBias = 1e-12f;
constexpr float kReleaseFallReference = 1.05f;
constexpr float kFirstGlideSeconds = 0.005f;
constexpr float kLongFirstSegment = 0.1f;
constexpr float kMaximumCurveLevel = 1000.0f;
constexpr float kNegligibleIncrement = 1e-30f;
} // namespace

float EnvelopeSegment::ShapeOf(float s) {
    if (s == 0.0f || !std::isfinite(s)) s = 0.5f;
    s = std::clamp(s, 0.001f, 0.999f);
    const float l = s <= 0.5f ? 2.0f * s * s : (4.0f - 2.0f * s) * s - 1.0f;
    const float r = 1.0f / l - 1.0f;
    return r * r;
}

EnvelopeSegment EnvelopeSegment::From(const EnvelopeBreakPoint& p, float start) {
    EnvelopeSegment s;
    s.start = start;
    const float seconds = std::isfinite(p.duration) ? p.duration * 0.001f : 0.0f;
    s.duration = std::max(seconds, MultiStepEnvelopeAudioData::kMinimumSeconds);
    // The bias keeps a point at level 0 just above zero, so the h > 0 and g > 0 tests in
    // ReleaseTime still accept it.
    s.level = (std::isfinite(p.level) ? p.level : 0.0f) + kLevelBias;
    s.shape = ShapeOf(p.curve);
    return s;
}

bool MultiStepEnvelopeAudioData::HandOver(const EnvelopeBreakPoint* points, int count, int first, int last) {
    if (points == nullptr || count < 2 || count > kMaxBreakPoints) return false;
    SegmentSet& set = slots[static_cast<std::size_t>(writing)];
    float start = 0.0f;
    for (int i = 0; i < count; ++i) {
        set.segments[static_cast<std::size_t>(i)] = EnvelopeSegment::From(points[i], start);
        start += set.segments[static_cast<std::size_t>(i)].duration;
    }
    set.count = count;
    set.loopEnd = std::clamp(last, -1, count - 1);
    set.loopStart = std::clamp(first, -1, set.loopEnd);
    // The release half of the exchange makes the filled slot visible to the audio thread. The slot
    // that comes back is the writer's next one; if it held a set not yet taken, that set is simply
    // overwritten later.
    writing = waiting.exchange(writing | kFresh, std::memory_order_acq_rel) & kSlotMask;
    return true;
}

void MultiStepEnvelopeAudioData::OnTempo(double bpm) {
    // Durations are relative to 120 beats per minute: 60 gives a factor of 2. An unusable tempo
    // keeps the last factor.
    if (bpm > 0.0 && std::isfinite(bpm)) tempoFactor = static_cast<float>(120.0 / bpm);
}

void MultiStepEnvelopeAudioData::doTrigger(bool on) {
    if (on == gate) return;
    gate = on;
    // A trigger that comes with new points (the first block after a change) runs the new points.
    TakeHandOver();
    const SegmentSet& set = Active();
    if (on) {
        framesSinceTrigger = 0;
        nextIndex = 0;
        blocksRemaining = 0;
        if (set.count > 0) level = set.segments[static_cast<std::size_t>(set.count - 1)].level;
        StartSegment();
    } else if (respectRelease) {
        // The jump happens at the next control step and starts from the current level, wherever in
        // the envelope the gate was let go.
        nextIndex = loopEnd + 1;
        blocksRemaining = 0;
    }
}

void MultiStepEnvelopeAudioData::setRespectRelease(bool on) {
    respectRelease = on;
    // Only a released gate leaves the loop: the same value written again while a note is held (a chain rebuilt,
    // a state reapplied) must not cut the note short.
    if (on && !gate && loopOn && nextIndex >= loopStart + 1 && nextIndex <= loopEnd) {
        nextIndex = loopEnd + 1;
        blocksRemaining = 0;
    }
}

void MultiStepEnvelopeAudioData::TakeHandOver() {
    if ((waiting.load(std::memory_order_acquire) & kFresh) == 0) return;
    const int replacedCount = Active().count;
    reading = waiting.exchange(reading, std::memory_order_acq_rel) & kSlotMask;
    const SegmentSet& set = Active();
    // A segment in progress keeps its multiplier, increment and block count; the new points count
    // from the next StartSegment on.
    loopStart = set.loopStart;
    loopEnd = set.loopEnd;
    if (nextIndex == 0 || nextIndex == replacedCount) {
        // Idle: rest at the new final level.
        framesSinceTrigger = 0;
        nextIndex = set.count;
        blocksRemaining = 0;
        StartSegment();
    }
}

// Shortens the release segment of o seconds to the part still to travel from level h to g. A fall
// is measured against one from 1.05: with g = 0 and h = 0.525 a straight release takes half of o.
// A rise is measured from 0. For w below 1 the logarithm finds where h lies on the curve; with w =
// 0.25 the same fall takes about 0.66 of o.
float MultiStepEnvelopeAudioData::ReleaseTime(float o, float h, float g, float w) const {
    float scaled = o;
    if (h > g && h < kReleaseFallReference && g < kReleaseFallReference) {
        const float r = kReleaseFallReference;
        scaled = w >= 1.0f ? o * (h - g) / (r - g)
                           : o * (1.0f - std::log(1.0f + (w - 1.0f) * (h - r) / (g - r)) / std::log(w));
    } else if (h == g) {
        scaled = 0.0f;
    } else if (h < g && h > 0.0f && g > 0.0f) {
        scaled = w >= 1.0f ? o * (g - h) / g : o * (1.0f - std::log(1.0f + (w - 1.0f) * h / g) / std::log(w));
    }
    return std::isfinite(scaled) ? std::max(scaled, 0.0f) : o;
}

void MultiStepEnvelopeAudioData::StartSegment() {
    const SegmentSet& set = Active();
    const float e = sampleRate / static_cast<float>(blockSize);
    if (nextIndex >= set.count) {
        if (set.count > 0) level = set.segments[static_cast<std::size_t>(set.count - 1)].level;
        multiplier = 1.0f;
        increment = 0.0f;
        currentIndex = nextIndex;
        blocksRemaining = std::max(1, static_cast<int>(e)); // the ended state is entered again every second
        blocksElapsed = 0;
        return;
    }
    int d = nextIndex;
    const bool firstStart = d < 0;
    if (firstStart) d = 0;
    const EnvelopeSegment& segment = set.segments[static_cast<std::size_t>(d)];
    const float h = level;
    float g = segment.level;
    float o = segment.duration * (tempoSync ? tempoFactor : 1.0f);
    float w = segment.shape;
    if (firstStart && o > kLongFirstSegment) {
        g = set.segments[static_cast<std::size_t>(set.count - 1)].level;
        o = kFirstGlideSeconds;
        w = 1.0f;
        d = -1;
    } else if (d == loopEnd + 1 && framesSinceTrigger > 0) {
        // A trigger that starts directly on this segment (loopEnd is -1) has framesSinceTrigger at
        // 0 and keeps the full duration.
        o = ReleaseTime(o, h, g, w);
    }

    const float x = std::max(o * e - carry, 0.0f);
    const float rounded = std::round(x);
    // With segments of 10.4 blocks the counts run 10, 11, 10: the carry is -0.4, then 0.2, then
    // -0.2, so the error never adds up.
    carry = rounded - x;
    const int blocks = std::max(1, static_cast<int>(std::min(rounded, 1e9f)));

    if (w > 0.99999f && w < 1.00001f) {
        multiplier = 1.0f;
        increment = (g - h) / static_cast<float>(blocks);
    } else {
        // A huge w * h would swallow g in float precision. Capping w flattens the curve, but the
        // segment still ends on g.
        if (std::fabs(w * h) > kMaximumCurveLevel) w = kMaximumCurveLevel / std::fabs(h);
        multiplier = std::pow(w, 1.0f / static_cast<float>(blocks));
        // Chosen so that the given number of steps lands on g: h = 0, g = 1, w = 49 over 2 blocks
        // gives multiplier 7 and increment 0.125, hence 0.125 and then 1. The straight case is
        // split off because 1 - w would be zero.
        increment = (g - w * h) / (1.0f - w) * (1.0f - multiplier);
        if (!std::isfinite(increment) || std::fabs(increment) < kNegligibleIncrement) increment = 0.0f;
    }
    blocksRemaining = blocks;
    currentIndex = d;
    // Segment i runs towards point i, so a loop from point 1 to point 3 repeats segments 2 and 3.
    nextIndex = d == loopEnd && loopOn ? loopStart + 1 : d + 1;
    blocksElapsed = 0;
}

void MultiStepEnvelopeAudioData::UpdatePlayhead() {
    const SegmentSet& set = Active();
    if (currentIndex < 0 || currentIndex >= set.count || blocksRemaining < 0) {
        playheadMs.store(0.0f, std::memory_order_relaxed);
        return;
    }
    const bool sustaining = loopOn && gate && loopEnd - loopStart <= 1 && currentIndex == loopEnd;
    // A loop of at most one segment parks the playhead at the loop's end instead of running it
    // over the same stretch again.
    if (sustaining && loopEnd + 1 < set.count) {
        const float end = set.segments[static_cast<std::size_t>(loopEnd + 1)].start;
        if (static_cast<float>(framesSinceTrigger) / sampleRate >= end) {
            playheadMs.store(end * 1000.0f, std::memory_order_relaxed);
            return;
        }
    }
    float seconds = set.segments[static_cast<std::size_t>(currentIndex)].start +
                    static_cast<float>(blocksElapsed) * static_cast<float>(blockSize) / sampleRate;
    if (tempoSync && tempoFactor > 0.0f) seconds /= tempoFactor;
    playheadMs.store(seconds * 1000.0f, std::memory_order_relaxed);
}

void MultiStepEnvelopeAudioData::ProcessControl() {
    if (autoTrigger && HasTriggerSource()) {
        const bool high = TriggerHigh();
        if (high != lastAutoTrigger) {
            lastAutoTrigger = high;
            doTrigger(high);
        }
    }
    TakeHandOver();
    // The initial count of -1 starts nothing, so the level rests until a trigger or a hand-over.
    if (blocksRemaining == 0) StartSegment();
    if (blocksRemaining > 0) --blocksRemaining;
    ++blocksElapsed;
    // Counting stops here so that a very long note cannot overflow the integer.
    if (framesSinceTrigger < 0x40000000) framesSinceTrigger += blockSize;
    level = multiplier * level + increment;
    Publish(level);
    UpdatePlayhead();
}

} // namespace MV::TAV::COMP
