#pragma once
// Whether the rack's changes are heard as clicks or bursts. The audio thread keeps, per block, the largest
// sample-to-sample step of its output (the step into the block's first sample included), the largest magnitude and
// what the rack did in it: a fade begun, the output faded or held silent for an edit, output cleared because an edit
// held the rack. Afterwards every such block opens a window as long as a fade, and the window is judged against the
// steady output around it.
//
// The bound follows from the fade. While a gain g ramps by at most d per sample over a signal x, the output steps
// by |g[n]x[n] - g[n-1]x[n-1]| <= |x[n] - x[n-1]| + |x[n-1]| d: the signal's own largest step plus its peak times
// the ramp's slope. So in a window no step may exceed the larger of the old and the new signal's largest steps plus
// the larger peak times 1/(fade frames). The signal's own figures are read from the steady stretches before and
// after the window, up to the next window or knob turn; the largest step of the window's signal, which is not seen
// whole, may stand above the stretches' as much as the largest steps of their two halves differ, and so the
// stretches' largest step is taken times that spread. A fade makes nothing louder either, but the references may
// have missed the loudest notes: a burst is a sample beyond the larger reference peak times the input's own swell,
// the most its loudest note stands above any reference-long stretch of it.

#include <cstdint>
#include <string>
#include <vector>

namespace MV::GIG {

struct BlockFigures {
    float step = 0.0f; // the largest |y[n] - y[n-1]| of both channels
    float peak = 0.0f; // the largest |y[n]|, infinite when a sample was not finite
    std::uint8_t events = 0;
};

namespace BlockEvent {
constexpr std::uint8_t kFadeBegun = 1;
constexpr std::uint8_t kCleared = 2;
// The block ended faded or held silent for an edit: part of the change, never the steady output around one.
constexpr std::uint8_t kFaded = 4;
} // namespace BlockEvent

struct ClickJudgeOptions {
    int blockFrames = 128;
    int fadeFrames = 480;       // the rack's fade at the run's rate
    int referenceBlocks = 750;  // the longest steady stretch read on either side
    int minimumReference = 100; // a window with a shorter stretch on either side is not judged
    int knobSettleBlocks = 75;  // after a knob turn the sound is the knob's and is not judged for a while
    // How much louder the signal gets anywhere than within a stretch of minimumReference blocks: a sample in a window
    // louder than the references by more than this is a burst.
    float swell = 1.0f;
};

struct Click {
    std::int64_t block = 0;
    float step = 0.0f, stepBound = 0.0f;
    float peak = 0.0f, peakBound = 0.0f;
    std::uint8_t events = 0;
};

struct ClickVerdict {
    int judged = 0;
    int unjudged = 0;         // too close to a knob turn or to another window
    float worstStepRatio = 0; // the largest step over its bound, of the judged windows
    float worstPeakRatio = 0;
    std::vector<Click> clicks; // the windows beyond a bound, the first 20
    int clickCount = 0;
    bool finite = true;
};

// `knobTurns`: the blocks at which knobs were turned, ascending.
[[nodiscard]] ClickVerdict JudgeChanges(const std::vector<BlockFigures>& blocks, std::int64_t count,
                                        const std::vector<std::int64_t>& knobTurns, const ClickJudgeOptions& options);

[[nodiscard]] std::string DescribeClick(const Click& click, double secondsPerBlock);

} // namespace MV::GIG
