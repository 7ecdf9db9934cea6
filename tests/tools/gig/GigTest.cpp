// A short gig, six minutes of audio with the same checks as the long one; and the judge of clicks, shown a cut and a
// fade of the same signal.

#include "tools/gig/ClickJudge.h"
#include "tools/gig/GigRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

using namespace MV::GIG;

namespace {

constexpr int kBlock = 128;
constexpr int kFade = 480;

// The figures of a 110 Hz tone (the A string) at half scale through a gain of `gain(frame)`, as the audio thread
// keeps them for its blocks.
template <class Gain>
std::vector<BlockFigures> ToneThrough(std::int64_t blocks, Gain gain) {
    std::vector<BlockFigures> figures(static_cast<std::size_t>(blocks));
    float last = 0.0f;
    for (std::int64_t b = 0; b < blocks; ++b) {
        BlockFigures& f = figures[static_cast<std::size_t>(b)];
        for (int n = 0; n < kBlock; ++n) {
            const std::int64_t t = b * kBlock + n;
            const float y =
                gain(t) * 0.5f *
                static_cast<float>(std::sin(2.0 * std::numbers::pi * 110.0 * static_cast<double>(t) / 48000.0));
            f.step = std::max(f.step, std::fabs(y - last));
            f.peak = std::max(f.peak, std::fabs(y));
            last = y;
        }
    }
    return figures;
}

// The tone cut to silence at block `at` (a fade of `fadeFrames`, or none).
std::vector<BlockFigures> ToneCutAt(std::int64_t blocks, std::int64_t at, int fadeFrames) {
    std::vector<BlockFigures> figures = ToneThrough(blocks, [&](std::int64_t t) {
        if (t < at * kBlock) return 1.0f;
        return fadeFrames > 0 ? std::max(0.0f, 1.0f - static_cast<float>(t - at * kBlock + 1) / fadeFrames) : 0.0f;
    });
    figures[static_cast<std::size_t>(at)].events = BlockEvent::kFadeBegun;
    return figures;
}

} // namespace

TEST(ClickJudge, ACutIsAClickAndAFadeIsNot) {
    ClickJudgeOptions options;
    options.blockFrames = kBlock;
    options.fadeFrames = kFade;
    const std::int64_t blocks = 2000, at = 1000;
    const ClickVerdict faded = JudgeChanges(ToneCutAt(blocks, at, kFade), blocks, {}, options);
    EXPECT_EQ(faded.judged, 1);
    EXPECT_EQ(faded.clickCount, 0);
    EXPECT_LE(faded.worstStepRatio, 1.0f);
    // A fade of a millisecond is heard as a click.
    EXPECT_EQ(JudgeChanges(ToneCutAt(blocks, at, 48), blocks, {}, options).clickCount, 1);
    const ClickVerdict cut = JudgeChanges(ToneCutAt(blocks, at, 0), blocks, {}, options);
    ASSERT_EQ(cut.clickCount, 1);
    EXPECT_EQ(cut.clicks[0].block, at);
    // A knob turned just before leaves the change unjudged.
    EXPECT_EQ(JudgeChanges(ToneCutAt(blocks, at, 0), blocks, {at - 10}, options).unjudged, 1);
}

// Two edits in a row, each holding the output silent far longer in audio than in wall-clock time (a render many times
// faster than real time): out at 1000, silent, a moment's fade in and straight out again at 1800, silent, in at 2600.
// The silent stretches belong to the change and are marked so; taken for steady output, they would make the moment
// of tone between them a click.
TEST(ClickJudge, OutputHeldSilentForEditsIsPartOfTheChange) {
    ClickJudgeOptions options;
    options.blockFrames = kBlock;
    options.fadeFrames = kFade;
    const std::int64_t blocks = 4000, fadeOut = 1000, tip = 1800, fadeIn = 2600;
    auto gain = [&](std::int64_t t) {
        const float frame = static_cast<float>(t);
        const auto at = [](std::int64_t block) { return static_cast<float>(block * kBlock); };
        if (t < fadeOut * kBlock) return 1.0f;
        if (t < tip * kBlock) return std::max(0.0f, 1.0f - (frame - at(fadeOut) + 1) / kFade);
        if (t < tip * kBlock + 2 * kFade) return std::min(frame - at(tip) + 1, at(tip) + 2 * kFade - frame) / kFade;
        if (t < fadeIn * kBlock) return 0.0f;
        return std::min(1.0f, (frame - at(fadeIn) + 1) / kFade);
    };
    std::vector<BlockFigures> figures = ToneThrough(blocks, gain);
    for (const std::int64_t begun : {fadeOut, tip, tip + kFade / kBlock, fadeIn})
        figures[static_cast<std::size_t>(begun)].events |= BlockEvent::kFadeBegun;
    std::vector<BlockFigures> marked = figures;
    for (std::int64_t b = fadeOut; b < fadeIn + kFade / kBlock; ++b)
        if (gain((b + 1) * kBlock - 1) < 1.0f) marked[static_cast<std::size_t>(b)].events |= BlockEvent::kFaded;

    const ClickVerdict verdict = JudgeChanges(marked, blocks, {}, options);
    EXPECT_EQ(verdict.judged, 1);
    EXPECT_EQ(verdict.clickCount, 0);
    EXPECT_GT(JudgeChanges(figures, blocks, {}, options).clickCount, 0);
}

// Its name leaves it out of the thread sanitizer's run: that run's own shadow memory and background thread would be
// counted as the instance's; the rack's edits while it plays have threaded tests of their own.
TEST(Gig, SixMinutesOfEditsKeepMemoryTaskAndDescriptorCountsAndGiveNoClick) {
    char pattern[] = "/tmp/tolvar-gig-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME"})
        setenv(name, pattern, 1);
    GigOptions options;
    options.audioSeconds = 360.0;
    options.checkpointSeconds = 30.0;
    options.seed = 1; // a sequence whose first edits hold undos and loads as well as inserts, removals and moves
    const GigReport report = RunGig(options);
    std::filesystem::remove_all(pattern);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator holds freed memory back in quarantine, and finds leaks itself.
    constexpr double kGrowth = INFINITY;
#else
    constexpr double kGrowth = 1024.0 * 1024.0; // bytes per ten minutes
#endif
    EXPECT_EQ(Failures(report, options, kGrowth), "") << Describe(report, options);
    // The player waits at each of the editor's moments, so that a fast machine does not outrun them: the six
    // minutes hold some seventy, of every kind.
    EXPECT_GT(report.inserts + report.removals + report.moves, 5) << Describe(report, options);
    EXPECT_GT(report.loads + report.undos, 0) << Describe(report, options);
}
