/*
 * Checks that class names are looked up exactly, that ExitMGL empties both registries, and that a
 * wrong version or a second start ends the process.
 */
#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

struct Other : Control {};

TEST(RegistryTest, ExactNamesFirstEntryWinsAndExitEmpties) {
    LibraryScope library;
    // The name is already taken, so the lookup below must still give a Probe and not an Other.
    RegisterControlClass("Probe", &MakeControl<Other>);
    auto probe = CreateControlByClassName("Probe");
    ASSERT_TRUE(probe);
    EXPECT_NE(dynamic_cast<Probe*>(probe.get()), nullptr);
    EXPECT_EQ(probe->GetClassName(), "Probe");
    EXPECT_EQ(CreateControlByClassName("Probe "), nullptr);
    EXPECT_EQ(CreateControlByClassName("probe"), nullptr);
    EXPECT_NE(CreateControlByClassName("Generic"), nullptr);
    RegisterFormClass("Rack", &MakeForm<Form>);
    EXPECT_NE(CreateFormByClassName("Rack"), nullptr);
    EXPECT_EQ(CheckMGLVersion(kMGLVersion, kMGLBuild), 1);
    ExitMGL();
    EXPECT_EQ(CreateControlByClassName("Generic"), nullptr);
    EXPECT_EQ(CreateFormByClassName("Rack"), nullptr);
    EXPECT_TRUE(InitMGL(kMGLVersion, kMGLBuild)); // for the scope's own ExitMGL
}

TEST(RegistryDeathTest, WrongVersionsAndASecondStartEndTheProcess) {
    EXPECT_DEATH((void)CheckMGLVersion(kMGLVersion, 0x70002), "Error");
    EXPECT_DEATH((void)CheckMGLVersion(0x4010001, kMGLBuild), "Error");
    EXPECT_DEATH((void)CheckMGLVersion(kMGLVersion, 0x80001), "Error");
    // The library is started only now, and the next call passes the right version, so the second
    // start alone is what ends the process.
    LibraryScope library;
    EXPECT_DEATH((void)InitMGL(kMGLVersion, kMGLBuild), "Error");
}

} // namespace
} // namespace MV::MGL::TEST
