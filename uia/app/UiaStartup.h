#pragma once
// Bringing the whole layer up and down. Starting needs no display: the window system connects when the first window
// opens. The layer and its users check each other's interface versions at start-up.

#include <cstdint>

namespace MV::UIA {

constexpr std::uint32_t kUIAInterfaceVersion = 0x3020000;

// Ends the process through the fatal-error box unless the version is the layer's, the low 16 bits of the build are
// the deliverable's build number and the build lies in the series. Returns the low 16 bits of the build.
std::uint32_t CheckUIAVersion(std::uint32_t version, std::uint32_t build);

// Checks the versions, then sets up the key tables, the glyph cache with the default font and the posted-event
// facility. False, with nothing left set up, when a step fails.
[[nodiscard]] bool InitUIA(std::uint32_t version, std::uint32_t build);
// Ends running nested loops, closes the window-system connection and takes every part down. Safe to call twice.
void ExitUIA();

} // namespace MV::UIA
