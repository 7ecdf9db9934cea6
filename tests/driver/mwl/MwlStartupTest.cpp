/*
 * Checks that the widget library can be started, ended and started again in one process, and that
 * a wrong version or build, or a second start while it runs, ends the process with a numbered
 * message.
 */
#include "MwlTestSupport.h"

#include "gp/system/Version.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

TEST(MwlStartupTest, StartsAgainAfterExitWithANewStore) {
    {
        Support::MwlLibrary library;
        EXPECT_TRUE(IsMWLInitialised());
        EXPECT_NE(GetWidgetResources(), nullptr);
    }
    EXPECT_FALSE(IsMWLInitialised());
    EXPECT_EQ(GetWidgetResources(), nullptr);
    Support::MwlLibrary again;
    EXPECT_NE(GetWidgetResources(), nullptr);
    EXPECT_EQ(GetStyleSheetRegistry().GetSheetCount(), 1u);
}

TEST(MwlStartupDeathTest, WrongCallersEndInTheFatalErrorBox) {
    // The threadsafe style runs the test program anew for each death test, so the child does not
    // inherit threads or library state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::uint32_t version, build;
        const char* box;
    };
    const Case cases[] = {
        {0x10000, 0x80012, "Error Init_MWL:110"},
        {0x10000, 0x70013, "Error Init_MWL:107"},
        {0x10001, 0x70012, "Error Init_MWL:104"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(CheckMWLVersion(c.version, c.build), c.box);
    EXPECT_DEATH(
        {
            Support::MwlLibrary library;
            (void)InitMWL(kMWLInterfaceVersion, kMWLBuildNumber);
        },
        "Error Init_MWL:53");
}

} // namespace
} // namespace MV::MWL
