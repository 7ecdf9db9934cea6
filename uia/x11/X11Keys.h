#pragma once
// X11 keys to the layer's key codes: the key code follows the keysym the key gives without modifiers (the active
// layout), the physical code follows the key's position (the PC scan code is the X key code minus 8).

#include <X11/Xlib.h>

#include <cstdint>

namespace MV::UIA::X11 {

struct TranslatedKey {
    std::uint32_t key = 0; // without modifier bits
    std::int32_t physical = -1;
};

TranslatedKey TranslateKey(Display* display, unsigned int keycode, unsigned int state);
std::uint32_t ModifiersFromState(unsigned int state);
// Unicode of a keysym, 0 when it has none.
char32_t KeysymToUnicode(unsigned long keysym);

} // namespace MV::UIA::X11
