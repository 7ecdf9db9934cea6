#pragma once
// One table per controller generation: which manager control each hardware event index drives, and so which
// manager lamp value each hardware lamp shows. The interfaces read it, and so will the components and the views.

#include <array>
#include <cstdint>

namespace MV::TAV::COMP {

constexpr int kNoControl = -1;

struct ControlTable {
    std::array<int, 9> switches;   // hardware switch or lamp index → manager control, kNoControl for none
    std::array<int, 3> continuous; // hardware continuous index → manager control

    // kNoControl for an index the hardware should not send: it drives nothing.
    [[nodiscard]] constexpr int Switch(std::uint32_t index) const noexcept {
        return index < switches.size() ? switches[index] : kNoControl;
    }
    [[nodiscard]] constexpr int Continuous(std::uint32_t index) const noexcept {
        return index < continuous.size() ? continuous[index] : kNoControl;
    }
};

// Third generation: eight switches, the kick-down (8), two external pedals (9, 10) and the main pedal (11).
inline constexpr ControlTable kStompel3Table{{4, 5, 6, 7, 0, 1, 2, 3, 8}, {9, 10, 11}};
// Second generation: six switches and the kick-down; its pedal (continuous 2) goes through the pedal smoothing.
inline constexpr ControlTable kStompel2Table{{4, 5, 6, kNoControl, 0, 1, 2, kNoControl, 8}, {9, 10, 11}};

} // namespace MV::TAV::COMP
