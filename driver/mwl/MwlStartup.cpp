#include "driver/mwl/MwlStartup.h"

#include "driver/mwl/style/WidgetResources.h"

#include "gp/memory/RegularAllocator.h"
#include "gp/system/FatalError.h"
#include "gp/system/Version.h"

namespace MV::MWL {
namespace {

// The source name and line numbers of the fatal-error box, one line per failed check.
constexpr GP::FatalSource kStartupSource("Init_MWL");
constexpr int kLineStartedTwice = 53;
constexpr int kLineInterface = 104;
constexpr int kLineDeliverable = 107;
constexpr int kLineSeries = 110;

bool gInitialised = false;
bool gRegionPoolTaken = false;
// A plain pointer: a program that never stops the library must not have the store torn down among the static
// objects, after the glyph cache its fonts belong to.
WidgetResources* gResources = nullptr;
bool gDesignMode = false;

} // namespace

void CheckMWLVersion(std::uint32_t interfaceVersion, std::uint32_t build) {
    if (interfaceVersion != kMWLInterfaceVersion) GP::FatalError(kStartupSource, kLineInterface);
    if ((build & 0xFFFF) != (kMWLBuildNumber & 0xFFFF)) GP::FatalError(kStartupSource, kLineDeliverable);
    if ((build >> 16) != (kMWLBuildNumber >> 16)) GP::FatalError(kStartupSource, kLineSeries);
}

bool InitMWL(std::uint32_t interfaceVersion, std::uint32_t build) {
    if (gInitialised) GP::FatalError(kStartupSource, kLineStartedTwice);
    GP::VerifyGPLibraryVersion(GP::kGPLibraryVersion, kMWLBuildNumber);
    CheckMWLVersion(interfaceVersion, build);
    gRegionPoolTaken = GP::AcquireRegionAllocator();
    gResources = new WidgetResources();
    gInitialised = true;
    return true;
}

void ExitMWL() {
    delete gResources;
    gResources = nullptr;
    if (gRegionPoolTaken) GP::ReleaseRegionAllocator();
    gRegionPoolTaken = false;
    gInitialised = false;
}

bool IsMWLInitialised() {
    return gInitialised;
}

WidgetResources* GetWidgetResources() {
    return gResources;
}

void SetDesignModeFlag(bool on) {
    gDesignMode = on;
}
bool GetDesignModeFlag() {
    return gDesignMode;
}

} // namespace MV::MWL
