#pragma once
// The host's transport for one audio block: play state, musical position, tempo and meter. Positions are kept both
// as beats and as whole beats with ticks, 240000 ticks to the beat.

#include <cstdint>

namespace MV::DSP {

struct TransportInfo {
    static constexpr std::int32_t kTicksPerBeat = 240000;

    enum Flags : std::uint32_t {
        kPlaying = 0x002,
        kTempoValid = 0x800,
        kPositionValid = 0x1000,
        kMeterValid = 0x2000,
    };

    std::uint32_t flags = 0;
    std::int32_t positionBeats = 0; // whole beats of `position`
    std::int32_t positionTicks = 0; // 0 .. kTicksPerBeat-1
    double position = 0.0;          // song position in beats (quarter notes)
    float tempo = 120.0f;           // beats per minute
    std::int32_t barStartBeats = 0;
    std::int32_t barStartTicks = 0;
    double barStart = 0.0; // position of the last bar start in beats
    std::int32_t loopStartBeats = 0;
    std::int32_t loopStartTicks = 0;
    double loopStart = 0.0;
    std::int32_t loopEndBeats = 0;
    std::int32_t loopEndTicks = 0;
    double loopEnd = 0.0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t samplePosition = 0;
    std::int32_t playSpeed = 1;

    bool Playing() const { return (flags & kPlaying) != 0; }

    // Sets `position` and its beat-and-tick form together.
    void SetPosition(double beats) {
        position = beats;
        SplitBeats(beats, positionBeats, positionTicks);
    }
    void SetBarStart(double beats) {
        barStart = beats;
        SplitBeats(beats, barStartBeats, barStartTicks);
    }

    static void SplitBeats(double beats, std::int32_t& whole, std::int32_t& ticks);
};

} // namespace MV::DSP
