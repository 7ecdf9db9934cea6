#pragma once
// The layer's own key codes: the key in the low 17 bits (an upper-cased UTF-16 character of the active layout, a
// special key 1-18 or 32, or a function key 0x10001-0x1000C), the keypad bit and the modifier bits of Events.h.
// Besides it, the physical code names the key by its position on a standard layout, whatever layout is active; it
// is looked up by the PC scan code (0x80 added for keypad keys). Display texts (Ctrl+Shift+F5, Num 5) go through
// the "keys" translation table.

#include "gp/locale/TranslationTable.h"

#include <cstdint>
#include <string>

namespace MV::UIA {

namespace Key {
constexpr std::uint32_t Escape = 1;
constexpr std::uint32_t Backspace = 2;
constexpr std::uint32_t Tab = 3;
constexpr std::uint32_t CapsLock = 4;
constexpr std::uint32_t Enter = 5;
constexpr std::uint32_t Shift = 6;
constexpr std::uint32_t Ctrl = 7;
constexpr std::uint32_t Insert = 8;
constexpr std::uint32_t Delete = 9;
constexpr std::uint32_t Home = 10;
constexpr std::uint32_t End = 11;
constexpr std::uint32_t PageUp = 12;
constexpr std::uint32_t PageDown = 13;
constexpr std::uint32_t Up = 14;
constexpr std::uint32_t Down = 15;
constexpr std::uint32_t Left = 16;
constexpr std::uint32_t Right = 17;
constexpr std::uint32_t NumLock = 18;
constexpr std::uint32_t Space = 32;
constexpr std::uint32_t F1 = 0x10001; // F1 + n - 1 up to F12 = 0x1000C
constexpr std::uint32_t F12 = 0x1000C;
constexpr std::uint32_t KeypadBit = 0x00800000;
constexpr std::uint32_t KeyMask = 0x1FFFF;
constexpr std::int32_t ScanKeypad = 0x80; // added to a keypad key's scan code in the physical table
} // namespace Key

// Builds the tables once; later calls return true at once.
bool InitKeyTables();
// The physical code of a scan-code index (0-255), -1 when none.
[[nodiscard]] std::int32_t PhysicalKeyCode(std::int32_t index);
// Appends the display text of a code; false (nothing appended) for a code whose key part is 0.
bool KeyCodeToText(std::u16string& out, std::uint32_t code);
[[nodiscard]] GP::TranslationTable& GetKeysTranslationTable();

} // namespace MV::UIA
