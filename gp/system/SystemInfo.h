#pragma once
// What the library finds out about the machine at start-up: the operating system and the processor's SIMD
// features. The GUI layer picks its picture fills by the features; the about box shows them.

#include <cstdint>
#include <string>

namespace MV::GP {

// Processor feature bits.
enum CpuFeature : std::uint32_t {
    kCpuMMX = 1,
    kCpuSSE = 2,
    kCpuAMD3DNowExt = 4, // only reported for AMD processors
    kCpuSSE2 = 8,
    kCpuSSE3 = 16,
};

// The operating-system code: 0 until detected.
constexpr std::uint32_t kOperatingSystemUnknown = 0;
constexpr std::uint32_t kOperatingSystemLinux = 10;

// The processor's answers that the features are read from.
struct CpuidLeaves {
    std::uint32_t highestLeaf = 0;
    char vendor[13] = {}; // leaf 0: EBX, EDX, ECX
    std::uint32_t leaf1Ecx = 0;
    std::uint32_t leaf1Edx = 0;
    std::uint32_t highestExtendedLeaf = 0;
    std::uint32_t extended1Edx = 0; // leaf 0x80000001, when it exists
};

// Reads the leaves with the cpuid instruction.
[[nodiscard]] CpuidLeaves ReadCpuidLeaves();
// The feature bits of those answers. Leaf 1: EDX bit 23 MMX, bit 25 SSE, bit 26 SSE2, ECX bit 0 SSE3; for the
// vendor "AuthenticAMD", extended leaf 1 EDX bit 30 the extended 3DNow!. When the system does not save the SSE
// registers (the processor's FXSR bit, EDX bit 24, is clear, so the system cannot have enabled them) the SSE bits
// are cleared and MMX and the AMD bit stay.
[[nodiscard]] std::uint32_t CpuFeaturesFromLeaves(const CpuidLeaves& leaves);

// Fills the operating-system code, the kernel's name and release, and the processor features. False, leaving the
// code 0, when the system does not say what it is; the features are detected all the same.
bool DetectSystemInfo();
void DetectCpuFeatures();

// The features found (detected on first use when start-up has not run).
[[nodiscard]] std::uint32_t DetectCpu();
[[nodiscard]] std::uint32_t GetOperatingSystemCode();
// For example "Linux 6.1.0"; empty until detected.
[[nodiscard]] std::u16string GetOperatingSystemName();

} // namespace MV::GP
