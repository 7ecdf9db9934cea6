#pragma once
// A long gig, faster than real time: one instance of the plug-in with every component type of the catalogue plays
// a guitar phrase block by block on an audio thread of its own, while the calling thread, at random moments, inserts,
// removes and moves components of random types, turns their knobs, undoes and redoes, saves the state and loads it
// back, as a guitarist and a host would over a night. At every checkpoint the rack is brought back to one sound with
// an empty undo history and the process is measured; at the end the output around every change of the rack is
// judged (ClickJudge.h).
//
// The caller points HOME and the XDG folders at a scratch folder first: the recorders may write takes there.

#include "tools/gig/ClickJudge.h"
#include "tools/gig/ProcessFigures.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MV::GIG {

struct GigOptions {
    double audioSeconds = 3600.0;
    double sampleRate = 48000.0;
    int blockFrames = 128;
    std::uint32_t seed = 1;
    double warmUpSeconds = 60.0;     // memory is judged from here on
    double checkpointSeconds = 60.0; // audio time between two measurements
    int maxComponents = 6;           // user components; at the limit an insert becomes a removal
    // Audio time between two moments of the editing thread, drawn evenly.
    double shortestGapSeconds = 2.0;
    double longestGapSeconds = 8.0;
    std::function<void(const std::string&)> progress; // a line now and then, or nothing
};

struct Checkpoint {
    double audioSeconds = 0.0;
    ProcessFigures figures;
};

struct GigReport {
    std::string failure; // empty when the run went through
    double wallSeconds = 0.0;
    double audioSeconds = 0.0;
    int inserts = 0, removals = 0, moves = 0, knobTurns = 0, undos = 0, redos = 0, saves = 0, loads = 0;
    std::uint64_t clearedBlocks = 0; // blocks the rack cleared because an edit held its lock
    std::vector<Checkpoint> checkpoints;
    ProcessFigures before; // before the libraries start
    ProcessFigures after;  // once they have stopped
    ClickVerdict clicks;
    float swell = 1.0f; // the phrase's, for the burst bound (ClickJudge.h)

    // Least squares over the checkpoints after the warm-up, in bytes per ten minutes of audio.
    [[nodiscard]] double HeapGrowthPerTenMinutes(double warmUpSeconds) const;
    [[nodiscard]] double ResidentGrowthPerTenMinutes(double warmUpSeconds) const;
};

[[nodiscard]] GigReport RunGig(const GigOptions& options);

// The run's verdict: every reason it fails, one a line; empty when it passes. Memory may grow by less than
// `growthPerTenMinutes` bytes after the warm-up; threads and descriptors come back to their counts.
[[nodiscard]] std::string Failures(const GigReport& report, const GigOptions& options,
                                   double growthPerTenMinutes = 1024.0 * 1024.0);

// The figures as lines for a person to read.
[[nodiscard]] std::string Describe(const GigReport& report, const GigOptions& options);

} // namespace MV::GIG
