#pragma once
// Start and stop of the widget library: the version check, the shared region-node pool and the built-in control
// classes. The application registers its own classes after InitMGL and calls ExitMGL when its module closes.

#include <cstdint>

namespace MV::MGL {

constexpr std::uint32_t kMGLVersion = 0x4010000;
constexpr std::uint32_t kMGLBuild = 0x70001;

// A second start, or a version or build this library was not made for, is a fatal error. False (after a clean
// ExitMGL) when the region pool cannot be had.
[[nodiscard]] bool InitMGL(std::uint32_t version, std::uint32_t build);
void ExitMGL();
[[nodiscard]] bool IsMGLInitialised();
// Fatal error unless the version is 0x4010000 and the build id 0x7xxxx with low half 1; returns the low half.
std::uint16_t CheckMGLVersion(std::uint32_t version, std::uint32_t build);

} // namespace MV::MGL
