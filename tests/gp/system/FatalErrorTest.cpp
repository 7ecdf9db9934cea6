/*
 * Checks that a fatal error prints its source, line and text to stderr and ends the process with
 * code 1, and that the version check ends the same way for a library or build number it refuses.
 * EXPECT_EXIT runs each such call in a child process, so the test itself goes on.
 */
#include "gp/system/FatalError.h"
#include "gp/system/Version.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using namespace MV::GP;

TEST(FatalError, ShowsSourceAndLineAndEndsWithCodeOne) {
    EXPECT_EXIT(FatalError("src/gp/Reader.cpp", 42, "Unknown record version."), testing::ExitedWithCode(1),
                "Error Reader:42\n\nUnknown record version.");
    // The $ pins the end of the output: without a text, nothing may follow the first line break.
    EXPECT_EXIT(FatalError("Reader.cpp", 7), testing::ExitedWithCode(1), "Error Reader:7\n$");
}

// Only compile-time texts reach the box: nothing built at run time from a file, a setting or a peer.
static_assert(!std::is_constructible_v<FatalText, std::string>);
static_assert(!std::is_constructible_v<FatalText, std::string_view>);

TEST(FatalError, SourceNameDropsFoldersAndExtension) {
    constexpr FatalSource source("gp\\system/Init.h");
    EXPECT_EQ(std::string_view(source.data(), source.size()), "Init");
}

TEST(Version, AcceptsTheSeriesOfThisDeliverable) {
    EXPECT_EQ(VerifyGPLibraryVersion(kGPLibraryVersion, 0x70001), 0x70000u);
    EXPECT_EXIT(VerifyGPLibraryVersion(0x2000000, 0x70001), testing::ExitedWithCode(1), "interface version");
    EXPECT_EXIT(VerifyGPLibraryVersion(kGPLibraryVersion, 0x70002), testing::ExitedWithCode(1), "deliverable");
    EXPECT_EXIT(VerifyGPLibraryVersion(kGPLibraryVersion, 0x80001), testing::ExitedWithCode(1), "series");

    // 0x70012 is series 0x70000 plus build 0x12, which is 18, so build 1 is now refused.
    SetDeliverableBuildNumber(18);
    EXPECT_EQ(VerifyGPLibraryVersion(kGPLibraryVersion, 0x70012), 0x70000u);
    EXPECT_EXIT(VerifyGPLibraryVersion(kGPLibraryVersion, 0x70001), testing::ExitedWithCode(1), "deliverable");
    // The build number outlives this test, so it is put back.
    SetDeliverableBuildNumber(kPlugInBuildNumber);
}
