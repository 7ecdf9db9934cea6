/*
 * Pins down a counted start: two successful starts need two exits before the library reports
 * itself stopped, and a mismatched version or build ends the process.
 */
#include "dsp/base/DspLibrary.h"

#include "gp/system/Version.h"

#include <gtest/gtest.h>

using namespace MV::DSP;

TEST(DspLibrary, StartsForEveryInstanceAndRefusesAForeignBuild) {
    const std::uint32_t build = MV::GP::kBuildSeries | MV::GP::GetDeliverableBuildNumber();
    EXPECT_TRUE(InitDSPLibrary(kDSPLibraryVersion, build));
    EXPECT_TRUE(InitDSPLibrary(kDSPLibraryVersion, build));
    ExitDSPLibrary();
    EXPECT_TRUE(IsDSPLibraryStarted());
    ExitDSPLibrary();
    EXPECT_FALSE(IsDSPLibraryStarted());
    // gtest runs each of these statements in a child process, so the exit does not end the test
    // run.
    EXPECT_EXIT(InitDSPLibrary(kDSPLibraryVersion + 1, build), ::testing::ExitedWithCode(1), "Error DspLibrary");
    EXPECT_EXIT(InitDSPLibrary(kDSPLibraryVersion, build + 1), ::testing::ExitedWithCode(1), "Error DspLibrary");
    EXPECT_EXIT(InitDSPLibrary(kDSPLibraryVersion, (build & 0xFFFF) | 0x80000), ::testing::ExitedWithCode(1), "");
}
