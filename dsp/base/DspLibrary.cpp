/*
 * Checks versions and builds first and only then counts a user, under a mutex; the library counts
 * as started while that count is above zero.
 */
#include "dsp/base/DspLibrary.h"

#include "gp/system/FatalError.h"
#include "gp/system/Version.h"

#include <mutex>

namespace MV::DSP {
namespace {
std::mutex gLock;
int gUsers = 0;
} // namespace

std::uint32_t VerifyDSPLibraryVersion(std::uint32_t version, std::uint32_t build) {
    if (version != kDSPLibraryVersion) GP_FATAL_ERROR("The DSP library's interface version does not match.");
    // The build packs two values: 0x00030012 splits into number 0x0012 and series 0x00030000,
    // which is compared without shifting.
    if ((build & 0xFFFF) != GP::GetDeliverableBuildNumber())
        GP_FATAL_ERROR("The DSP library was built for another deliverable.");
    if ((build & 0xFFFF0000) != GP::kBuildSeries) GP_FATAL_ERROR("The DSP library belongs to another build series.");
    return build & 0xFFFF;
}

bool InitDSPLibrary(std::uint32_t version, std::uint32_t build) {
    (void)GP::VerifyGPLibraryVersion(GP::kGPLibraryVersion, GP::kBuildSeries | GP::GetDeliverableBuildNumber());
    (void)VerifyDSPLibraryVersion(version, build);
    std::lock_guard guard(gLock);
    ++gUsers;
    return true;
}

void ExitDSPLibrary() {
    std::lock_guard guard(gLock);
    // A surplus exit is ignored, so the count cannot go negative and swallow a later start.
    if (gUsers > 0) --gUsers;
}

bool IsDSPLibraryStarted() {
    std::lock_guard guard(gLock);
    return gUsers > 0;
}

} // namespace MV::DSP
