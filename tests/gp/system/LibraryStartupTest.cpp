/*
 * Starts and ends the library in nested pairs and checks that its services exist exactly while a
 * user remains. The first start-up sets the application code, main thread object and standard file
 * types, later ones only add a user, and the last exit takes the state down so that the next round
 * can begin afresh. Feature detection is tested apart from the real processor by feeding hand-made
 * CPUID answers to the function that evaluates them, then once on the machine itself.
 */
#include "gp/system/LibraryStartup.h"

#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/system/SystemInfo.h"
#include "gp/system/Version.h"
#include "gp/threads/MainThread.h"

#include <gtest/gtest.h>

using namespace MV::GP;

namespace {
constexpr std::uint32_t kBuild = kBuildSeries | kPlugInBuildNumber;
}

TEST(LibraryStartup, StartsAndEndsRepeatedlyAndCountsItsUsers) {
    ExitGPLibrary(); // without a start-up: nothing
    EXPECT_FALSE(IsGPLibraryInitialised());
    constexpr std::uint32_t kCode = MakeApplicationCode("TOLV");
    // The first letter goes into the top byte: T is 0x54, O 0x4F, L 0x4C and V 0x56.
    static_assert(kCode == 0x544F4C56);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(InitGPLibrary(kCode, u"Tolvar 4", kGPLibraryVersion, kBuild));
        // A second start-up succeeds but must not replace the code of the first, which the next
        // check proves.
        ASSERT_TRUE(InitGPLibrary(MakeApplicationCode("OTHR"), u"", kGPLibraryVersion, kBuild));
        EXPECT_EQ(GetApplicationCode(), kCode);
        EXPECT_NE(MainThread::Get(), nullptr);
        ASSERT_NE(GetStandardFileType(StandardFileType::Wav), nullptr);
        FilePath take(u"/songs/take.wav");
        EXPECT_TRUE(take.AssignFileTypeFromExtension());
        EXPECT_EQ(take.GetFileType(), GetStandardFileType(StandardFileType::Wav));

        ExitGPLibrary();
        EXPECT_TRUE(IsGPLibraryInitialised()); // one user remains
        EXPECT_NE(GetStandardFileType(StandardFileType::Wav), nullptr);
        ExitGPLibrary();
        EXPECT_FALSE(IsGPLibraryInitialised());
        EXPECT_EQ(GetStandardFileType(StandardFileType::Wav), nullptr);
        EXPECT_EQ(GetApplicationCode(), 0u);
    }
    // The count is already zero here; a surplus exit must not take it below that, or a later
    // start-up would be miscounted.
    ExitGPLibrary();
    EXPECT_FALSE(IsGPLibraryInitialised());
}

TEST(LibraryStartup, AVersionMismatchIsFatal) {
    EXPECT_EXIT((void)InitGPLibrary(0, u"x", 0x2000000, kBuild), testing::ExitedWithCode(1), "interface version");
}

TEST(SystemInfo, FeatureBitsFromTheProcessorsAnswers) {
    constexpr std::uint32_t kMMX = 1u << 23, kFXSR = 1u << 24, kSSE = 1u << 25, kSSE2 = 1u << 26;
    auto leaves = [](const char* vendor, std::uint32_t edx, std::uint32_t ecx, std::uint32_t extendedEdx) {
        CpuidLeaves l;
        l.highestLeaf = 1;
        // The vendor text is exactly twelve characters, as CPUID delivers it, so no terminator is
        // copied.
        std::copy(vendor, vendor + 12, l.vendor);
        l.leaf1Edx = edx;
        l.leaf1Ecx = ecx;
        l.highestExtendedLeaf = 0x80000001;
        l.extended1Edx = extendedEdx;
        return l;
    };
    struct Case {
        CpuidLeaves leaves;
        std::uint32_t features;
    };
    // Bit 30 of the extended answer counts only for AuthenticAMD, so the Intel and Cyrix rows set
    // it and still expect no AMD feature. SSE and SSE2 need the FXSR bit as well as their own, and
    // bit 0 of ecx stands for SSE3.
    const Case cases[] = {
        {leaves("GenuineIntel", kMMX | kFXSR | kSSE | kSSE2, 1, 1u << 30), kCpuMMX | kCpuSSE | kCpuSSE2 | kCpuSSE3},
        {leaves("AuthenticAMD", kMMX | kFXSR | kSSE, 0, 1u << 30), kCpuMMX | kCpuSSE | kCpuAMD3DNowExt},
        {leaves("AuthenticAMD", kMMX | kFXSR, 0, 0), kCpuMMX},
        // SSE reported, but the system cannot save its registers: only MMX and the AMD bit stay.
        {leaves("AuthenticAMD", kMMX | kSSE | kSSE2, 1, 1u << 30), kCpuMMX | kCpuAMD3DNowExt},
        {leaves("CyrixInstead", kMMX | kFXSR | kSSE, 0, 1u << 30), kCpuMMX | kCpuSSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuFeaturesFromLeaves(c.leaves), c.features) << c.leaves.vendor;
    CpuidLeaves none;
    EXPECT_EQ(CpuFeaturesFromLeaves(none), 0u);

    // Every x86-64 processor has SSE2, and Linux saves its registers.
    EXPECT_EQ(DetectCpu() & (kCpuMMX | kCpuSSE | kCpuSSE2), kCpuMMX | kCpuSSE | kCpuSSE2);
    EXPECT_TRUE(DetectSystemInfo());
    EXPECT_EQ(GetOperatingSystemCode(), kOperatingSystemLinux);
    EXPECT_TRUE(GetOperatingSystemName().starts_with(u"Linux "));
}
