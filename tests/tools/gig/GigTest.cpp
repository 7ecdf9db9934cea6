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

// A 110 Hz tone (the A string) at half scale, cut to silence at `at` (a fade of `fadeFrames`, or none), as the audio
// thread's figures of its blocks.
std::vector<BlockFigures> ToneCutAt(std::int64_t blocks, std::int64_t at, int fadeFrames) {
    std::vector<BlockFigures> figures(static_cast<std::size_t>(blocks));
    float last = 0.0f;
    for (std::int64_t b = 0; b < blocks; ++b) {
        BlockFigures& f = figures[static_cast<std::size_t>(b)];
        for (int n = 0; n < kBlock; ++n) {
            const std::int64_t t = b * kBlock + n;
            float gain = 1.0f;
            if (t >= at * kBlock)
                gain =
                    fadeFrames > 0 ? std::max(0.0f, 1.0f - static_cast<float>(t - at * kBlock + 1) / fadeFrames) : 0.0f;
            const float y =
                gain * 0.5f *
                static_cast<float>(std::sin(2.0 * std::numbers::pi * 110.0 * static_cast<double>(t) / 48000.0));
            f.step = std::max(f.step, std::fabs(y - last));
            f.peak = std::max(f.peak, std::fabs(y));
            last = y;
        }
    }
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
    // How many edits fit in the run depends on how fast the machine renders; a handful is enough to judge.
    EXPECT_GT(report.inserts + report.removals + report.moves, 5) << Describe(report, options);
    EXPECT_GT(report.loads + report.undos, 0) << Describe(report, options);
}
