#pragma once
// The start-up check by which every library of a deliverable makes sure it was built against this foundation
// library. Each deliverable has one build number; the plug-in module uses kPlugInBuildNumber, another deliverable
// sets its own once, before any library starts.

#include <cstdint>

namespace MV::GP {

constexpr std::uint32_t kGPLibraryVersion = 0x2010000;
constexpr std::uint32_t kBuildSeries = 0x70000; // the high 16 bits of every build of this series
constexpr std::uint16_t kPlugInBuildNumber = 1;

void SetDeliverableBuildNumber(std::uint16_t number);
[[nodiscard]] std::uint16_t GetDeliverableBuildNumber();

// Ends the process through FatalError when the version is not kGPLibraryVersion, when the low 16 bits of the build
// are not the deliverable's build number, or when the build lies outside the series. Otherwise returns the build
// with its low 16 bits cleared.
std::uint32_t VerifyGPLibraryVersion(std::uint32_t version, std::uint32_t build);

} // namespace MV::GP
