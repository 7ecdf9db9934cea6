#pragma once
// Starting and stopping the driver's widget library. The module that uses it calls InitMWL after the foundation
// library and the UI layer are up, and ExitMWL before they go down; the two may repeat. Start-up checks the caller's
// interface and build, takes the region-node pool the widgets' regions use and creates the one resource store.
// Widgets, Panes and stylesheets exist only while the library is started. Neither needs a display.

#include <cstdint>

namespace MV::MWL {

class WidgetResources;

constexpr std::uint32_t kMWLInterfaceVersion = 0x10000;
// The driver's build number: series 7, deliverable 18.
constexpr std::uint32_t kMWLBuildNumber = 0x70012;
constexpr std::uint16_t kDriverBuildNumber = 18;

[[nodiscard]] constexpr std::uint32_t GetMWLInterfaceVersion() {
    return kMWLInterfaceVersion;
}
[[nodiscard]] constexpr std::uint32_t GetMWLBuildNumber() {
    return kMWLBuildNumber;
}

// A second start without ExitMWL, or a caller built for another interface or build, ends the process through the
// fatal-error box ("Init_MWL" with the line of the failed check). Otherwise true.
bool InitMWL(std::uint32_t interfaceVersion, std::uint32_t build);
void ExitMWL();
// The version checks alone.
void CheckMWLVersion(std::uint32_t interfaceVersion, std::uint32_t build);
[[nodiscard]] bool IsMWLInitialised();

// The resource store; null while the library is not started.
[[nodiscard]] WidgetResources* GetWidgetResources();

// Design mode: skins are read from the skin folder beside the module before the module's resources.
void SetDesignModeFlag(bool on);
[[nodiscard]] bool GetDesignModeFlag();

} // namespace MV::MWL
