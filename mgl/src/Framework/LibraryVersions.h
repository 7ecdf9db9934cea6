#pragma once
// The library versions that a form may be written for (SetTargetLibraryVersion), where a control writes an older
// record than its newest. Zero, the default, writes the newest of everything.

#include <cstdint>

namespace MV::MGL {

constexpr std::uint32_t kLibrary3_0_0 = 0x3000000;
constexpr std::uint32_t kLibrary3_0_4 = 0x3000004;
constexpr std::uint32_t kLibrary3_0_5 = 0x3000005;
constexpr std::uint32_t kLibrary3_4 = 0x3040000;
constexpr std::uint32_t kLibrary3_5 = 0x3050000;
constexpr std::uint32_t kLibrary4 = 0x4000000;
constexpr std::uint32_t kLibrary5 = 0x5000000;

// The three 3.0 versions, whose lists, trees and panes keep their first records.
[[nodiscard]] constexpr bool IsLibrary3_0(std::uint32_t target) noexcept {
    return target == kLibrary3_0_0 || target == kLibrary3_0_4 || target == kLibrary3_0_5;
}

} // namespace MV::MGL
