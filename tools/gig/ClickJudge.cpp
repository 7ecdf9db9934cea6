#include "tools/gig/ClickJudge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MV::GIG {

namespace {

struct Span {
    std::int64_t first = 0, last = 0; // inclusive
};

// The windows of the blocks where something happened, overlapping ones joined. A block's step takes in the step
// from the block before, so a window starts with its event.
std::vector<Span> Windows(const std::vector<BlockFigures>& blocks, std::int64_t count, std::int64_t reach) {
    std::vector<Span> windows;
    for (std::int64_t b = 0; b < count; ++b) {
        if (blocks[static_cast<std::size_t>(b)].events == 0) continue;
        const Span w{b, std::min(count - 1, b + reach)};
        if (!windows.empty() && w.first <= windows.back().last + 1)
            windows.back().last = std::max(windows.back().last, w.last);
        else
            windows.push_back(w);
    }
    return windows;
}

struct Stretch {
    int length = 0;
    float step = 0.0f, peak = 0.0f;
    float spread = 1.0f; // the larger half's largest step over the smaller's; infinite when one half is silent
};

// The untaken blocks from `from` on in `direction`, at most `most`.
Stretch Steady(const std::vector<BlockFigures>& blocks, const std::vector<std::uint8_t>& taken, std::int64_t from,
               int direction, int most) {
    Stretch s;
    const auto count = static_cast<std::int64_t>(taken.size());
    for (std::int64_t b = from; b >= 0 && b < count && taken[static_cast<std::size_t>(b)] == 0 && s.length < most;
         b += direction)
        ++s.length;
    float halves[2] = {0.0f, 0.0f};
    for (int k = 0; k < s.length; ++k) {
        const BlockFigures& f = blocks[static_cast<std::size_t>(from + direction * k)];
        halves[2 * k / std::max(1, s.length)] = std::max(halves[2 * k / std::max(1, s.length)], f.step);
        s.peak = std::max(s.peak, f.peak);
    }
    s.step = std::max(halves[0], halves[1]);
    const float smaller = std::min(halves[0], halves[1]);
    if (s.step > 0.0f) s.spread = smaller > 0.0f ? s.step / smaller : INFINITY;
    return s;
}

} // namespace

ClickVerdict JudgeChanges(const std::vector<BlockFigures>& blocks, std::int64_t count,
                          const std::vector<std::int64_t>& knobTurns, const ClickJudgeOptions& options) {
    ClickVerdict verdict;
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(blocks.size()));
    for (std::int64_t b = 0; b < count; ++b)
        if (!std::isfinite(blocks[static_cast<std::size_t>(b)].peak)) verdict.finite = false;

    const std::int64_t fadeBlocks = (options.fadeFrames + options.blockFrames - 1) / options.blockFrames;
    const std::vector<Span> windows = Windows(blocks, count, fadeBlocks);
    // 1: inside a window, 2: settling after a knob turn.
    std::vector<std::uint8_t> taken(static_cast<std::size_t>(count), 0);
    for (const Span& w : windows)
        std::fill(taken.begin() + w.first, taken.begin() + w.last + 1, 1);
    for (const std::int64_t k : knobTurns) {
        if (k < 0 || k >= count) continue;
        const std::int64_t end = std::min(count, k + options.knobSettleBlocks + 1);
        for (std::int64_t b = k; b < end; ++b)
            taken[static_cast<std::size_t>(b)] |= 2;
    }

    for (const Span& w : windows) {
        bool nearKnob = false;
        float step = 0.0f, peak = 0.0f;
        std::uint8_t events = 0;
        for (std::int64_t b = w.first; b <= w.last; ++b) {
            const BlockFigures& f = blocks[static_cast<std::size_t>(b)];
            nearKnob = nearKnob || (taken[static_cast<std::size_t>(b)] & 2) != 0;
            step = std::max(step, f.step);
            peak = std::max(peak, f.peak);
            events |= f.events;
        }
        // The steady signal on either side: its largest step and peak, and how much the largest step differs
        // between the two halves of a side, which is how far the largest step of a stretch that was not seen (the
        // window's) may stand above that of one that was.
        const Stretch old = Steady(blocks, taken, w.first - 1, -1, options.referenceBlocks);
        const Stretch young = Steady(blocks, taken, w.last + 1, +1, options.referenceBlocks);
        const int before = old.length, after = young.length;
        const float referenceStep = std::max(old.step, young.step);
        const float referencePeak = std::max(old.peak, young.peak);
        const float spread = std::max(old.spread, young.spread);
        if (nearKnob || before < options.minimumReference || after < options.minimumReference ||
            !std::isfinite(spread)) {
            ++verdict.unjudged;
            continue;
        }
        ++verdict.judged;
        // A float's rounding on top of the derived bounds.
        constexpr float kRounding = 1.0e-6f;
        const float stepBound =
            referenceStep * spread + referencePeak / static_cast<float>(options.fadeFrames) + kRounding;
        const float peakBound = referencePeak * options.swell + kRounding;
        verdict.worstStepRatio = std::max(verdict.worstStepRatio, step / stepBound);
        verdict.worstPeakRatio = std::max(verdict.worstPeakRatio, peak / peakBound);
        if (step > stepBound || peak > peakBound) {
            ++verdict.clickCount;
            if (verdict.clicks.size() < 20)
                verdict.clicks.push_back({w.first, step, stepBound, peak, peakBound, events});
        }
    }
    return verdict;
}

std::string DescribeClick(const Click& click, double secondsPerBlock) {
    char text[256];
    std::snprintf(text, sizeof text, "at %.3f s: step %.5f (bound %.5f), peak %.4f (bound %.4f)%s%s",
                  static_cast<double>(click.block) * secondsPerBlock, static_cast<double>(click.step),
                  static_cast<double>(click.stepBound), static_cast<double>(click.peak),
                  static_cast<double>(click.peakBound), (click.events & BlockEvent::kFadeBegun) ? ", fade" : "",
                  (click.events & BlockEvent::kCleared) ? ", cleared by an edit" : "");
    return text;
}

} // namespace MV::GIG
