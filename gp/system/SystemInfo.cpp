/*
 * Collects facts about the machine and keeps them in process-wide state for the getters. Processor
 * detection runs in two steps, reading raw cpuid answers and then deriving feature bits from them,
 * so the second step depends on nothing but its argument. The codes and features are atomics,
 * while the system's name needs a mutex because it is a string.
 */
#include "gp/system/SystemInfo.h"

#include "gp/text/Convert.h"

#include <atomic>
#include <cpuid.h>
#include <cstring>
#include <mutex>
#include <sys/utsname.h>

namespace MV::GP {

namespace {

constexpr std::uint32_t kLeaf1EdxMMX = 1u << 23;
constexpr std::uint32_t kLeaf1EdxFXSR = 1u << 24;
constexpr std::uint32_t kLeaf1EdxSSE = 1u << 25;
constexpr std::uint32_t kLeaf1EdxSSE2 = 1u << 26;
constexpr std::uint32_t kLeaf1EcxSSE3 = 1u << 0;
constexpr std::uint32_t kExtended1Edx3DNowExt = 1u << 30;
constexpr std::uint32_t kExtendedBase = 0x80000000;

std::atomic<std::uint32_t> gOperatingSystem{kOperatingSystemUnknown};
std::atomic<std::uint32_t> gFeatures{0};
std::atomic<bool> gFeaturesDetected{false};
std::mutex gNameLock;
std::u16string gOperatingSystemName;

} // namespace

CpuidLeaves ReadCpuidLeaves() {
    CpuidLeaves leaves;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    leaves.highestLeaf = eax;
    // The three registers fill bytes 0 to 11; the thirteenth keeps its initial zero and terminates
    // the string.
    std::memcpy(leaves.vendor, &ebx, 4);
    std::memcpy(leaves.vendor + 4, &edx, 4);
    std::memcpy(leaves.vendor + 8, &ecx, 4);
    if (leaves.highestLeaf > 0) {
        __cpuid(1, eax, ebx, ecx, edx);
        leaves.leaf1Ecx = ecx;
        leaves.leaf1Edx = edx;
    }
    __cpuid(kExtendedBase, eax, ebx, ecx, edx);
    leaves.highestExtendedLeaf = eax;
    // The answer is the highest extended leaf, so the next leaf is read only when this one exceeds
    // the base: 0x80000008 allows it, 0x80000000 does not. Otherwise extended1Edx stays 0.
    if (leaves.highestExtendedLeaf > kExtendedBase) {
        __cpuid(kExtendedBase + 1, eax, ebx, ecx, edx);
        leaves.extended1Edx = edx;
    }
    return leaves;
}

std::uint32_t CpuFeaturesFromLeaves(const CpuidLeaves& leaves) {
    std::uint32_t features = 0;
    if (leaves.highestLeaf > 0) {
        if (leaves.leaf1Edx & kLeaf1EdxMMX) features |= kCpuMMX;
        if (leaves.leaf1Edx & kLeaf1EdxSSE) features |= kCpuSSE;
        if (leaves.leaf1Edx & kLeaf1EdxSSE2) features |= kCpuSSE2;
        if (leaves.leaf1Ecx & kLeaf1EcxSSE3) features |= kCpuSSE3;
    }
    if (std::strncmp(leaves.vendor, "AuthenticAMD", 12) == 0 && leaves.highestExtendedLeaf > kExtendedBase &&
        (leaves.extended1Edx & kExtended1Edx3DNowExt))
        features |= kCpuAMD3DNowExt;
    if ((features & (kCpuSSE | kCpuSSE2 | kCpuSSE3)) != 0 && (leaves.leaf1Edx & kLeaf1EdxFXSR) == 0)
        features &= ~(kCpuSSE | kCpuSSE2 | kCpuSSE3);
    return features;
}

void DetectCpuFeatures() {
    // The features are stored before the flag is raised, so a thread in DetectCpu that sees the
    // flag also sees the features.
    gFeatures.store(CpuFeaturesFromLeaves(ReadCpuidLeaves()));
    gFeaturesDetected.store(true);
}

bool DetectSystemInfo() {
    DetectCpuFeatures();
    utsname name{};
    if (::uname(&name) != 0) {
        gOperatingSystem.store(kOperatingSystemUnknown);
        return false;
    }
    {
        // The name is filled before the code is stored below, so a caller that reads the Linux
        // code already finds the name. It is empty if the kernel's strings are not valid UTF-8.
        std::lock_guard guard(gNameLock);
        gOperatingSystemName = Utf8ToWString(std::string(name.sysname) + " " + name.release);
    }
    gOperatingSystem.store(std::strcmp(name.sysname, "Linux") == 0 ? kOperatingSystemLinux : kOperatingSystemUnknown);
    return gOperatingSystem.load() != kOperatingSystemUnknown;
}

std::uint32_t DetectCpu() {
    if (!gFeaturesDetected.load()) DetectCpuFeatures();
    return gFeatures.load();
}

std::uint32_t GetOperatingSystemCode() {
    return gOperatingSystem.load();
}

std::u16string GetOperatingSystemName() {
    std::lock_guard guard(gNameLock);
    return gOperatingSystemName;
}

} // namespace MV::GP
