#pragma once
// The controls of the on-screen foot controllers, one table per generation: for each controller of the board (a
// manager control index, its code) the ids of its image switches, lamps, text fields, hover bar, lock mark and
// marker, and the parameters they show. The controllers a board has are the ones its generation's control table
// drives, so a board cannot show a switch the hardware does not have.

#include "hardware/interfaces/ControlTables.h"
#include "hardware/interfaces/StompelManagerLink.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace MV::TAV::COMP {

// A code that names no controller (a pointer outside every controller area, an entry without controller).
inline constexpr int kNoControllerCode = 14;
inline constexpr int kKickDownCode = 8;

struct StompelViewControls {
    int code = kNoControllerCode;
    // The first is the foot switch itself (the hit area of the controller), then the number plate and the state
    // strip; the pedal has the selector instead.
    std::array<std::int32_t, 3> images{};
    std::array<std::int32_t, 2> lamps{};
    std::int32_t title = 0;
    std::int32_t target = 0;
    std::int32_t hover = 0;
    std::int32_t lock = 0;
    std::int32_t marker = 0;
    std::u16string_view imageParameter;
    std::u16string_view lampParameter;
};

struct StompelViewTable {
    const ControlTable& hardware;
    std::span<const StompelViewControls> controls; // in the order of the hit test: switches, kick-down, pedal
    std::int32_t midForm = 0;
    std::int32_t liveForm = 0;
};

// Controls that every board has.
namespace StompelViewId {
constexpr std::int32_t kEditorSwitch = 2;   // shows and sets whether the assignment editor is shown
constexpr std::int32_t kNumber = 3;         // the number display
constexpr std::int32_t kInstanceActive = 5; // this instance owns the hardware
constexpr std::int32_t kPedalArea = 7;      // the pedal's hit area
constexpr std::int32_t kPedal = 26;
constexpr std::int32_t kHidePanel = 42;
constexpr std::int32_t kPreferences = 43;
constexpr std::int32_t kPedalMeter = 50;
// The scribble strip of a controller, the handle by which it is dragged onto a knob.
constexpr std::int32_t kFirstStrip = 9000;
[[nodiscard]] constexpr std::int32_t StripOf(int code) {
    return code == kManagerPedal ? kPedalArea : kFirstStrip + code;
}
} // namespace StompelViewId

// The entry of a controller in the assignment layer's controller list: the pedal first, then the kick-down, then
// the switches in order; the on-screen controls carry it as their controller slot.
[[nodiscard]] constexpr int EntryOfCode(int code) noexcept {
    if (code == kManagerPedal) return 0;
    if (code == kKickDownCode) return 1;
    return code >= 0 && code < kKickDownCode ? code + 2 : -1;
}

// The board's controllers are exactly those its control table drives, and the pedal.
[[nodiscard]] constexpr bool MatchesHardware(const StompelViewTable& t) {
    std::size_t driven = 1;
    for (int control : t.hardware.switches)
        if (control != kNoControl) ++driven;
    if (driven != t.controls.size()) return false;
    for (const StompelViewControls& c : t.controls) {
        bool found = c.code == kManagerPedal;
        for (int control : t.hardware.switches)
            found = found || control == c.code;
        if (!found) return false;
    }
    return true;
}

inline constexpr StompelViewControls kStompel3Controls[] = {
    {0, {99, 89, 110}, {9, 16}, 32, 19, 4, 72, 83, u"Switch 1 Img", u"LED 1"},
    {1, {100, 91, 111}, {29, 17}, 31, 12, 63, 73, 84, u"Switch 2 Img", u"LED 2"},
    {2, {101, 93, 112}, {28, 18}, 45, 13, 64, 75, 85, u"Switch 3 Img", u"LED 3"},
    {3, {102, 90, 113}, {35, 20}, 53, 21, 65, 81, 96, u"Switch 4 Img", u"LED 4"},
    {4, {103, 92, 115}, {34, 27}, 49, 10, 66, 77, 86, u"Switch 5 Img", u"LED 5"},
    {5, {104, 94, 116}, {36, 37}, 51, 11, 67, 76, 87, u"Switch 6 Img", u"LED 6"},
    {6, {106, 107, 117}, {40, 39}, 55, 14, 68, 78, 88, u"Switch 7 Img", u"LED 7"},
    {7, {108, 109, 118}, {44, 41}, 56, 15, 69, 79, 97, u"Switch 8 Img", u"LED 8"},
    {kKickDownCode, {105, 98, 114}, {8, 25}, 54, 33, 70, 80, 95, u"Kick Down Img", u"LED KickDown"},
    {kManagerPedal, {}, {}, 52, 30, 71, 74, 82, u"Pedal Img", {}},
};

inline constexpr StompelViewControls kStompel2Controls[] = {
    {0, {99, 89, 110}, {9, 16}, 32, 19, 46, 4, 64, u"Switch 1 Img", u"LED 1"},
    {1, {100, 91, 111}, {29, 17}, 31, 12, 47, 15, 65, u"Switch 2 Img", u"LED 2"},
    {2, {101, 93, 112}, {28, 18}, 45, 13, 53, 20, 66, u"Switch 3 Img", u"LED 3"},
    {4, {103, 92, 115}, {34, 27}, 49, 10, 56, 21, 63, u"Switch 5 Img", u"LED 5"},
    {5, {104, 94, 116}, {36, 37}, 51, 11, 57, 35, 70, u"Switch 6 Img", u"LED 6"},
    {6, {106, 107, 117}, {40, 39}, 55, 14, 60, 44, 69, u"Switch 7 Img", u"LED 7"},
    {kKickDownCode, {105, 98, 114}, {8, 25}, 54, 33, 59, 41, 68, u"Kick Down Img", u"LED KickDown"},
    {kManagerPedal, {}, {}, 52, 30, 48, 58, 67, u"Pedal Img", {}},
};

inline constexpr StompelViewTable kStompel3View{kStompel3Table, kStompel3Controls, 508, 509};
inline constexpr StompelViewTable kStompel2View{kStompel2Table, kStompel2Controls, 400, 552};
static_assert(MatchesHardware(kStompel3View) && MatchesHardware(kStompel2View));

} // namespace MV::TAV::COMP
