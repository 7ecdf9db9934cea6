/*
 * Turns an X key code into the layer's key code and a physical code. TranslateKey takes the keysym
 * of the unshifted level and looks it up among the named keys; failing that, it uses the character
 * the keysym stands for, or a dead key's accent, in upper case. Modifier state affects this only
 * through Num Lock on the keypad; the modifiers themselves are composed apart, by
 * ModifiersFromState.
 */
#include "uia/x11/X11Keys.h"

#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include "gp/text/Case.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace MV::UIA::X11 {

namespace {

// Linux key codes of the keys that a PC keyboard sends with the extended prefix, and the scan code they share
// with their keypad twins.
struct ExtendedKey {
    unsigned int evdev;
    std::int32_t scan;
};
// X key code 110, for example, is 102 after the offset and takes scan code 71 from the first pair.
// Keys not listed keep their Linux code as the scan code.
constexpr ExtendedKey kExtended[] = {
    {102, 71}, {103, 72}, {104, 73}, {105, 75}, {106, 77}, {107, 79},
    {108, 80}, {109, 81}, {110, 82}, {111, 83}, {96, 28},  {98, 53},
};
// X key codes start at 8, so Linux codes are shifted up by that much.
constexpr unsigned int kEvdevOffset = 8;

// A dead key stands for the accent it puts on the next letter; its key code is that accent's spacing character, as
// the keyboard would type it alone.
char32_t DeadKeySpacingCharacter(KeySym s) {
    switch (s) {
    case XK_dead_grave:
        return U'`';
    case XK_dead_acute:
        return 0xB4;
    case XK_dead_circumflex:
        return U'^';
    case XK_dead_tilde:
        return U'~';
    case XK_dead_macron:
        return 0xAF;
    case XK_dead_breve:
        return 0x2D8;
    case XK_dead_abovedot:
        return 0x2D9;
    case XK_dead_diaeresis:
        return 0xA8;
    case XK_dead_abovering:
        return 0x2DA;
    case XK_dead_doubleacute:
        return 0x2DD;
    case XK_dead_caron:
        return 0x2C7;
    case XK_dead_cedilla:
        return 0xB8;
    case XK_dead_ogonek:
        return 0x2DB;
    default:
        return 0;
    }
}

// The range holds the keypad's digits and operators as well as its navigation keysyms, so the
// answer is the same with Num Lock on or off.
bool IsKeypadKeysym(KeySym s) {
    return s >= XK_KP_Space && s <= XK_KP_9;
}

// Zero means that the key has no name here and the caller should try its character.
std::uint32_t SpecialKey(KeySym s) {
    switch (s) {
    case XK_Escape:
        return Key::Escape;
    case XK_BackSpace:
        return Key::Backspace;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return Key::Tab;
    case XK_Caps_Lock:
        return Key::CapsLock;
    case XK_Return:
        return Key::Enter;
    case XK_KP_Enter:
        return Key::Enter | Key::KeypadBit;
    case XK_Shift_L:
    case XK_Shift_R:
        return Key::Shift;
    case XK_Control_L:
    case XK_Control_R:
        return Key::Ctrl;
    case XK_Insert:
        return Key::Insert;
    case XK_Delete:
        return Key::Delete;
    case XK_Home:
        return Key::Home;
    case XK_End:
        return Key::End;
    case XK_Prior:
        return Key::PageUp;
    case XK_Next:
        return Key::PageDown;
    case XK_Up:
        return Key::Up;
    case XK_Down:
        return Key::Down;
    case XK_Left:
        return Key::Left;
    case XK_Right:
        return Key::Right;
    case XK_Num_Lock:
        return Key::NumLock;
    case XK_space:
        return Key::Space;
    case XK_KP_Insert:
        return Key::Insert | Key::KeypadBit;
    case XK_KP_Delete:
        return Key::Delete | Key::KeypadBit;
    case XK_KP_Home:
        return Key::Home | Key::KeypadBit;
    case XK_KP_End:
        return Key::End | Key::KeypadBit;
    case XK_KP_Prior:
        return Key::PageUp | Key::KeypadBit;
    case XK_KP_Next:
        return Key::PageDown | Key::KeypadBit;
    case XK_KP_Up:
        return Key::Up | Key::KeypadBit;
    case XK_KP_Down:
        return Key::Down | Key::KeypadBit;
    case XK_KP_Left:
        return Key::Left | Key::KeypadBit;
    case XK_KP_Right:
        return Key::Right | Key::KeypadBit;
    case XK_KP_Multiply:
        return Key::KeypadBit | '*';
    case XK_KP_Add:
        return Key::KeypadBit | '+';
    case XK_KP_Subtract:
        return Key::KeypadBit | '-';
    case XK_KP_Divide:
        return Key::KeypadBit | '/';
    // Both keysyms give one code, so the key stays the same whichever separator the layout types.
    case XK_KP_Decimal:
    case XK_KP_Separator:
        return Key::KeypadBit | ',';
    default:
        break;
    }
    // The function keysyms are consecutive, as are the keypad digits below: XK_F5 gives Key::F1 +
    // 4, and XK_KP_7 gives '7' with the keypad bit.
    if (s >= XK_F1 && s <= XK_F12) return Key::F1 + static_cast<std::uint32_t>(s - XK_F1);
    if (s >= XK_KP_0 && s <= XK_KP_9) return Key::KeypadBit | static_cast<std::uint32_t>('0' + (s - XK_KP_0));
    return 0;
}

} // namespace

// Latin-1 keysyms equal their code points, and the others accepted here are the code point plus
// 0x01000000: 0x010020AC gives U+20AC. Control codes are left out of the first range.
char32_t KeysymToUnicode(unsigned long s) {
    if ((s >= 0x20 && s <= 0x7E) || (s >= 0xA0 && s <= 0xFF)) return static_cast<char32_t>(s);
    if (s >= 0x01000100 && s <= 0x0110FFFF) return static_cast<char32_t>(s - 0x01000000);
    return 0;
}

// By convention Mod1 is Alt and Mod4 is the Super key.
std::uint32_t ModifiersFromState(unsigned int state) {
    return ComposeModifiers(state & ShiftMask, state & ControlMask, state & Mod1Mask, state & Mod4Mask);
}

TranslatedKey TranslateKey(Display* display, unsigned int keycode, unsigned int state) {
    TranslatedKey result;
    // Level 0 ignores Shift, so a key keeps one code whether or not Shift is held.
    const KeySym base = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    KeySym sym = base;
    const bool keypad = IsKeypadKeysym(base);
    // Mod2 is by convention Num Lock. A key with XK_KP_Home at level 0 and XK_KP_7 at level 1 thus
    // becomes the digit; a second level outside the keypad range is not used.
    if (keypad && (state & Mod2Mask)) {
        // Num Lock selects the keypad's digit level.
        const KeySym shifted = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 1);
        if (IsKeypadKeysym(shifted)) sym = shifted;
    }
    std::uint32_t key = SpecialKey(sym);
    if (key == 0) {
        char32_t c = KeysymToUnicode(sym);
        if (c == 0) c = DeadKeySpacingCharacter(sym);
        // The key code is built from one UTF-16 unit, so a character above U+FFFF leaves it 0.
        if (c != 0 && c <= 0xFFFF) {
            std::u16string text(1, static_cast<char16_t>(c));
            GP::ToUpperWString(text);
            key = text[0];
        }
    }
    std::int32_t scan = static_cast<std::int32_t>(keycode) - static_cast<std::int32_t>(kEvdevOffset);
    // Unsigned arithmetic: a key code below 8 wraps to a huge number and matches no entry.
    for (const ExtendedKey& e : kExtended)
        if (keycode - kEvdevOffset == e.evdev) scan = e.scan;
    if (base == XK_Num_Lock) scan |= Key::ScanKeypad;
    // Either sign is enough, so a keypad key whose keysym has no code of its own still gets the
    // bit, and its scan code is kept apart from its extended twin's.
    if (keypad || (key & Key::KeypadBit)) {
        key |= Key::KeypadBit;
        scan |= Key::ScanKeypad;
    }
    result.key = key;
    // A scan code outside 0 to 255 has no physical code and gives -1.
    result.physical = (scan >= 0 && scan < 256) ? PhysicalKeyCode(scan) : -1;
    return result;
}

} // namespace MV::UIA::X11
