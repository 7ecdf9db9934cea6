/*
 * Reports typing in two steps: HandleEvent sends an Action notification marked with KeyUp, and the
 * field, which listens to itself, turns that notification into searchTextChanged.
 */
#include "browser/tagbrowser/TV4BrowserQuickSearchTextEdit.h"

#include "uia/keys/KeyCodes.h"

namespace MV::TAV::GUI {

bool TV4BrowserQuickSearchTextEdit::HandleEvent(std::uint32_t code, void* data) {
    const bool handled = MGL::TextEditControl::HandleEvent(code, data);
    if (code != UIA::Event::KeyUp || data == nullptr) return handled;
    const auto* key = static_cast<const UIA::KeyEventData*>(data);
    const bool escape = static_cast<std::uint32_t>(key->physicalKey) == UIA::Key::Escape ||
                        (key->key & UIA::Key::KeyMask) == UIA::Key::Escape;
    // The base class has already handled the key and may have left editing, so Escape is let
    // through even from an idle field.
    if (GetEditState() == EditState::Idle && !escape) return handled;
    MGL::TextEditEventData record{static_cast<std::int32_t>(UIA::Event::KeyUp), data, GetText().c_str()};
    (void)NotifyListeners(MGL::Notify::Action, &record);
    return true;
}

void TV4BrowserQuickSearchTextEdit::SetForm(MGL::Form* form) {
    MGL::TextEditControl::SetForm(form);
    // The check keeps a second SetForm from adding the field to its own listeners again.
    if (!HasListener(this)) AddListener(this);
}

void TV4BrowserQuickSearchTextEdit::DetachFromForm() {
    MGL::TextEditControl::DetachFromForm();
    searchTextChanged.DisconnectAll();
}

bool TV4BrowserQuickSearchTextEdit::OnControlEvent(std::int32_t /*controlId*/, std::uint32_t code, void* data) {
    if (code != MGL::Notify::Action || data == nullptr) return false;
    // Action notifications with another cause do not start a search.
    if (static_cast<const MGL::TextEditEventData*>(data)->cause != static_cast<std::int32_t>(UIA::Event::KeyUp))
        return false;
    searchTextChanged.Emit();
    return true;
}

} // namespace MV::TAV::GUI
