#pragma once
// Typing into a text field as the window delivers it: the field takes the edit, then each character comes as a
// key press, the character and the key's release.

#include "mgl/src/Controls/TextEditControl.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <string>

namespace MV::TAV::GUI::TEST {

inline void TypeInto(MGL::TextEditControl& field, std::u16string_view text) {
    const GP::Rect r = field.GetBounds();
    if (field.GetEditState() == MGL::TextEditControl::EditState::Idle) {
        (void)field.BeginEditAt({r.left + 2, r.top + 2});
        // Typing goes after the text that is there.
        UIA::KeyEventData end{UIA::Key::End, -1, 1};
        (void)field.HandleEvent(UIA::Event::KeyDown, &end);
    }
    for (char16_t c : text) {
        const auto code = static_cast<std::uint32_t>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
        UIA::KeyEventData key{code, -1, 1};
        (void)field.HandleEvent(UIA::Event::KeyDown, &key);
        UIA::TextInputEventData typed(1, c);
        (void)field.HandleEvent(UIA::Event::Character, &typed);
        (void)field.HandleEvent(UIA::Event::KeyUp, &key);
    }
}

} // namespace MV::TAV::GUI::TEST
