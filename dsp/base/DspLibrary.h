#pragma once
// Start-up of the DSP library: checks that it and the foundation were built for this deliverable. Counted, so that
// any number of plug-in instances may start and stop it.

#include <cstdint>

namespace MV::DSP {

constexpr std::uint32_t kDSPLibraryVersion = 0x2000000;

// Ends the process through the fatal-error box when the version or the build does not match; returns true.
bool InitDSPLibrary(std::uint32_t version, std::uint32_t build);
void ExitDSPLibrary();
std::uint32_t VerifyDSPLibraryVersion(std::uint32_t version, std::uint32_t build);
bool IsDSPLibraryStarted();

} // namespace MV::DSP
