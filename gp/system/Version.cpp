/*
 * Holds the deliverable's build number and checks a caller's version and build against it, ending
 * the process on a mismatch.
 */
#include "gp/system/Version.h"

#include "gp/system/FatalError.h"

#include <atomic>

namespace MV::GP {

namespace {
std::atomic<std::uint16_t> gBuildNumber{kPlugInBuildNumber};
}

void SetDeliverableBuildNumber(std::uint16_t number) {
    gBuildNumber.store(number, std::memory_order_relaxed);
}

std::uint16_t GetDeliverableBuildNumber() {
    return gBuildNumber.load(std::memory_order_relaxed);
}

std::uint32_t VerifyGPLibraryVersion(std::uint32_t version, std::uint32_t build) {
    if (version != kGPLibraryVersion) GP_FATAL_ERROR("The foundation library's interface version does not match.");
    // The build packs two numbers: 0x70001 has build number 1 in its low half and series 0x70000,
    // which is the value returned.
    if ((build & 0xFFFF) != GetDeliverableBuildNumber())
        GP_FATAL_ERROR("The foundation library was built for another deliverable.");
    if ((build & 0xFFFF0000) != kBuildSeries) GP_FATAL_ERROR("The foundation library belongs to another build series.");
    return build & 0xFFFF0000;
}

} // namespace MV::GP
