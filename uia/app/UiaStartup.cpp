/*
 * Checks versions, then brings the layer's parts up in sequence and takes them down again. A
 * version mismatch is fatal, while a failed or throwing step leads to ExitUIA and a false result.
 */
#include "uia/app/UiaStartup.h"

#include "uia/app/AsyncEventTarget.h"
#include "uia/app/UiLoop.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"
#include "uia/platform/WindowSystem.h"

#include "gp/system/FatalError.h"
#include "gp/system/Version.h"

namespace MV::UIA {

std::uint32_t CheckUIAVersion(std::uint32_t version, std::uint32_t build) {
    if (version != kUIAInterfaceVersion) GP_FATAL_ERROR();
    if ((build & 0xFFFFu) != GP::GetDeliverableBuildNumber()) GP_FATAL_ERROR();
    if ((build & 0xFFFF0000u) != GP::kBuildSeries) GP_FATAL_ERROR();
    return build & 0xFFFFu;
}

bool InitUIA(std::uint32_t version, std::uint32_t build) {
    (void)GP::VerifyGPLibraryVersion(GP::kGPLibraryVersion, (build & 0xFFFF0000u) | GP::GetDeliverableBuildNumber());
    (void)CheckUIAVersion(version, build);
    try {
        // The chain stops at the first step that fails, so ExitUIA must cope with parts that were
        // not set up.
        if (InitKeyTables() && CreateDefaultGuiFont() && AsyncEvents::CreateFacility()) return true;
    } catch (...) {
    }
    ExitUIA();
    return false;
}

void ExitUIA() {
    // Cancelled first, so that a nested loop still on the stack returns instead of pumping parts
    // that are gone.
    CancelNestedLoops();
    AsyncEvents::DestroyFacility();
    ReleaseWindowSystem();
    ReleaseDefaultGuiFont();
    ShutDownDefaultFontCache();
}

} // namespace MV::UIA
