/*
 * Translates keys in two independent ways. A 256-entry table, filled on first use, maps scan-code
 * indexes to key codes for a fixed layout. Display text is built from a code by appending the
 * names of its modifier bits and then the key's name or character, with the names passed through
 * the shared translation table.
 */
#include "uia/keys/KeyCodes.h"

#include "uia/events/Events.h"

#include <array>

namespace MV::UIA {

namespace {

struct KeyName {
    std::uint32_t code;
    const char* name;
};

// Both name lists end at code 0, which is free as a terminator because KeyCodeToText rejects a key
// part of 0 before searching.
constexpr KeyName kKeyNames[] = {
    {Key::Escape, "Esc"},    {Key::Backspace, "BkSp"},  {Key::Tab, "Tab"},     {Key::CapsLock, "CapsLock"},
    {Key::Enter, "Enter"},   {Key::Shift, "Shift"},     {Key::Ctrl, "Ctrl"},   {Key::Insert, "Ins"},
    {Key::Delete, "Del"},    {Key::Home, "Home"},       {Key::End, "End"},     {Key::PageUp, "PgUp"},
    {Key::PageDown, "PgDn"}, {Key::Up, "Up"},           {Key::Down, "Down"},   {Key::Left, "Left"},
    {Key::Right, "Right"},   {Key::NumLock, "NumLock"}, {Key::Space, "Space"}, {0x10001, "F1"},
    {0x10002, "F2"},         {0x10003, "F3"},           {0x10004, "F4"},       {0x10005, "F5"},
    {0x10006, "F6"},         {0x10007, "F7"},           {0x10008, "F8"},       {0x10009, "F9"},
    {0x1000A, "F10"},        {0x1000B, "F11"},          {0x1000C, "F12"},      {0, nullptr},
};

// List order is display order, whatever the bit values. Each name carries its own separator, so
// the key name can follow directly.
constexpr KeyName kModifierNames[] = {
    {Modifier::Ctrl, "Ctrl+"}, {Modifier::Alt, "Alt+"},  {Modifier::Shift, "Shift+"},
    {Modifier::Win, "Win+"},   {Key::KeypadBit, "Num "}, {0, nullptr},
};

std::array<std::int32_t, 256> gPhysical;
bool gReady = false;

void BuildPhysicalTable() {
    // Entries not set below keep -1, the answer for an index without a key.
    gPhysical.fill(-1);
    auto set = [](int index, std::int32_t code) { gPhysical[static_cast<std::size_t>(index)] = code; };
    set(1, Key::Escape);
    set(14, Key::Backspace);
    set(15, Key::Tab);
    set(28, Key::Enter);
    set(82, Key::Insert);
    set(83, Key::Delete);
    set(71, Key::Home);
    set(79, Key::End);
    set(73, Key::PageUp);
    set(81, Key::PageDown);
    set(72, Key::Up);
    set(80, Key::Down);
    set(75, Key::Left);
    set(77, Key::Right);
    set(0x45 + Key::ScanKeypad, Key::NumLock);
    set(57, Key::Space);
    // F1 to F10 fill indexes 59 to 68 in a row; F11 and F12 lie apart and are set singly.
    for (int i = 0; i < 10; ++i)
        set(59 + i, static_cast<std::int32_t>(Key::F1) + i);
    set(87, 0x1000B);
    set(88, 0x1000C);
    // Each string lists a run of neighbouring keys, so its length must match the loop bound. Here
    // '1' lands at 2 and '=' at 13, just before Backspace at 14.
    const char* digits = "1234567890-=";
    for (int i = 0; i < 12; ++i)
        set(2 + i, digits[i]);
    const char* row1 = "QWERTYUIOP[]";
    for (int i = 0; i < 12; ++i)
        set(16 + i, row1[i]);
    const char* row2 = "ASDFGHJKL;\"~";
    for (int i = 0; i < 12; ++i)
        set(30 + i, row2[i]);
    set(43, '\\');
    const char* row3 = "ZXCVBNM,./";
    for (int i = 0; i < 10; ++i)
        set(44 + i, row3[i]);
    const std::int32_t kp = static_cast<std::int32_t>(Key::KeypadBit);
    set(0xB5, kp | '/');
    set(0xB7, kp | '*');
    set(0xCA, kp | '-');
    set(0xCE, kp | '+');
    // The indexes already include the 0x80 offset, which keeps keypad 7 (0xC7) apart from Home
    // (71, or 0x47). For i = 1 the three rows give 8, 5 and 2.
    for (int i = 0; i < 3; ++i) {
        set(0xC7 + i, kp | ('7' + i));
        set(0xCB + i, kp | ('4' + i));
        set(0xCF + i, kp | ('1' + i));
    }
    set(0xD2, kp | '0');
    set(0xD3, kp | ',');
}

} // namespace

bool InitKeyTables() {
    if (gReady) return true;
    BuildPhysicalTable();
    gReady = true;
    return true;
}

// Builds the table if nobody has yet, so callers needn't call InitKeyTables first.
std::int32_t PhysicalKeyCode(std::int32_t index) {
    if (!gReady) InitKeyTables();
    if (index < 0 || index > 255) return -1;
    return gPhysical[static_cast<std::size_t>(index)];
}

GP::TranslationTable& GetKeysTranslationTable() {
    static GP::TranslationTable table("keys");
    return table;
}

// Text already in the output is kept. For KeypadBit | '5' the mask leaves '5', the modifier loop
// adds the "Num " name, and the character itself follows.
bool KeyCodeToText(std::u16string& out, std::uint32_t code) {
    const std::uint32_t key = code & Key::KeyMask;
    if (key == 0) return false;
    GP::TranslationTable& table = GetKeysTranslationTable();
    for (const KeyName* m = kModifierNames; m->code != 0; ++m)
        if (code & m->code) out += table.TranslateW(m->name);
    for (const KeyName* k = kKeyNames; k->code != 0; ++k) {
        if (k->code == key) {
            out += table.TranslateW(k->name);
            return true;
        }
    }
    // Keys without a name are characters of the layout and go out untranslated.
    out.push_back(static_cast<char16_t>(key));
    return true;
}

} // namespace MV::UIA
