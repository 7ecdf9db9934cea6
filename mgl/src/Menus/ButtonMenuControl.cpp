/*
 * Joins a switch to a popup menu: a press or release opens the menu, and the menu's notifications
 * come back through OnControlEvent to set the value, report the action and end the gesture. The
 * menu carries the button's id, which is how its notifications are recognised. The button listens
 * to its menu from SetForm until DetachFromForm or destruction. While the menu is open, pointer
 * moves that reach the button are passed on to it in window coordinates.
 */
#include "mgl/src/Menus/ButtonMenuControl.h"

#include "mgl/src/Forms/Form.h"

#include "uia/keys/KeyCodes.h"

#include "gp/system/FatalError.h"

namespace MV::MGL {

namespace {

// Looked up at each opening, so a change also affects existing buttons that are set to
// LibraryDefault.
MenuPlacement gDefaultPlacement = MenuPlacement::OverButton;

} // namespace

void SetDefaultButtonMenuPlacement(MenuPlacement placement) {
    gDefaultPlacement = placement;
}

MenuPlacement GetDefaultButtonMenuPlacement() {
    return gDefaultPlacement;
}

ButtonMenuControl::ButtonMenuControl() {
    SetToggle(false);
    SetSilent(true);
    // The menu does not open by itself; HandleEvent decides when, after the listeners have been
    // told.
    menu_.SetOpenTrigger(PopupMenu::OpenTrigger::None);
}

ButtonMenuControl::~ButtonMenuControl() {
    if (menu_.IsOpen()) PopupMenu::CloseAll();
    if (registered_) menu_.RemoveListener(this);
}

void ButtonMenuControl::SetForm(Form* form) {
    SwitchControl::SetForm(form);
    // OnControlEvent ignores notifications with another id, so the menu has to take the button's
    // id here.
    menu_.SetId(GetId());
    // SetForm can run again without a detach between; the flag keeps the button from being added
    // as a listener twice.
    if (!registered_) {
        menu_.AddListener(this);
        registered_ = true;
    }
    UpdateCaption();
}

void ButtonMenuControl::DetachFromForm() {
    // Closed while the button still listens and still has its form; the base detach comes last.
    if (menu_.IsOpen()) PopupMenu::CloseAll();
    if (registered_) {
        menu_.RemoveListener(this);
        registered_ = false;
    }
    SwitchControl::DetachFromForm();
}

void ButtonMenuControl::OpenMenu() {
    MenuPlacement placement = static_cast<MenuPlacement>(placement_);
    if (placement == MenuPlacement::LibraryDefault) placement = gDefaultPlacement;
    const GP::Rect b = GetBounds();
    if (placement == MenuPlacement::OverButton)
        menu_.Open(b.left, b.top, GetForm(), true, false);
    else if (placement == MenuPlacement::BelowButton)
        menu_.Open(b.left, b.bottom, GetForm(), true, false);
}

bool ButtonMenuControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton) {
        auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
        // Mode 0 opens on the press, ReleaseInside on the release; in other modes the mouse button
        // does not open the menu.
        const bool button = !IsLeftButtonOnly() || mouse->button == UIA::MouseButtonBit::Left;
        const bool opens = (mouse->action == UIA::ButtonAction::Pressed && GetMode() == 0) ||
                           (mouse->action == UIA::ButtonAction::Released &&
                            GetMode() == static_cast<std::int32_t>(SwitchMode::ReleaseInside));
        if (button && opens) {
            // Sent before the menu opens and with a pointer to it, so a listener can still change
            // the entries.
            MenuOpeningData opening{static_cast<std::int32_t>(UIA::Event::MouseButton), data, &menu_};
            NotifyListeners(kOpening, &opening, true);
            BeginGesture(static_cast<std::int32_t>(UIA::Event::MouseButton), data);
            OpenMenu();
        }
        const bool answer = SwitchControl::HandleEvent(code, data);
        // Once the click that opened it is over, the open menu takes the pointer, so that a click anywhere else
        // closes it even when the pointer never passed over the button again.
        if (menu_.IsOpen() && mouse->action == UIA::ButtonAction::Released) menu_.SetCapture();
        return answer;
    }
    if (code == UIA::Event::MouseMove && menu_.IsOpen()) {
        // Pressing the button and dragging into the menu: the menu takes over the pointer.
        (void)Release(static_cast<std::int32_t>(UIA::Event::MouseMove), data);
        menu_.SetCapture();
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        // The menu gets a copy in window coordinates, so the caller's record stays as it was. The
        // form does the conversion, which on a scrolled form includes its scroll offset.
        UIA::MouseEventData moved = *mouse;
        GP::Point at{moved.x, moved.y};
        if (Form* form = GetForm()) form->PointToWindow(at);
        moved.x = at.x;
        moved.y = at.y;
        (void)menu_.ProcessEvent(code, &moved);
        return true;
    }
    if (code == UIA::Event::KeyDown && menu_.IsOpen()) {
        const auto* key = static_cast<const UIA::KeyEventData*>(data);
        // The mask takes the key code alone, so Escape closes the menu whatever other bits the key
        // carries.
        if ((key->key & UIA::Key::KeyMask) == UIA::Key::Escape) {
            PopupMenu::CloseAll();
            EndGestureNow(static_cast<std::int32_t>(UIA::Event::KeyDown), data);
            return true;
        }
    }
    return SwitchControl::HandleEvent(code, data);
}

bool ButtonMenuControl::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != GetId()) return false;
    if (code == MenuNotify::Chosen) {
        const auto* choice = static_cast<const MenuChoiceData*>(data);
        // A negative index changes no value and reports no action, but the press, the capture and
        // the gesture below still end.
        if (choice->index >= 0) {
            // Set before the record is built, which reads the value back. Choosing the current
            // entry again is reported too, since nothing compares the old and new index.
            SetValue(static_cast<std::uint32_t>(choice->index));
            SwitchEventData record{static_cast<std::int32_t>(Notify::Action), data, GetValue()};
            NotifyListeners(Notify::Action, &record);
            UpdateCaption();
        }
        if (GetMode() == 0) SetPressed(false);
        ReleaseCapture();
        (void)EndGesture(static_cast<std::int32_t>(MenuNotify::Chosen), data);
    } else if (code == MenuNotify::Closed) {
        if (GetMode() == 0) SetPressed(false);
        ReleaseCapture();
        EndGestureNow(static_cast<std::int32_t>(MenuNotify::Closed), data);
    }
    return true;
}

// Sets the button's value and the menu's chosen entry together, as UpdateCaption reads the menu
// and not the value. No Action notification is sent from here.
void ButtonMenuControl::SetSelectedItem(std::int32_t index) {
    SetValue(static_cast<std::uint32_t>(index));
    menu_.SetChosenIndex(index);
    UpdateCaption();
}

void ButtonMenuControl::SetCaptionFollowsSelection(bool on) {
    if (on == captionFollows_) return;
    captionFollows_ = on;
    UpdateCaption();
    Invalidate();
}

void ButtonMenuControl::UpdateCaption() {
    if (!captionFollows_) return;
    // The chosen entry may belong to a submenu, so the menu holding it is looked up first. Without
    // a chosen entry the caption stays as it is.
    PopupMenu* holder = menu_.FindChosenMenu();
    const PopupMenu::Entry* entry = holder->GetEntry(holder->GetChosenIndex());
    if (entry == nullptr) return;
    // An entry's second text, when present, takes the place of its menu text in the caption.
    SetText(entry->secondText.empty() ? entry->text : entry->secondText);
}

void ButtonMenuControl::SetItemsFromText(std::u16string_view text) {
    menu_.RemoveAllItems();
    // Without this return, empty text would yield one blank entry instead of an empty menu.
    if (text.empty()) return;
    std::int32_t value = 0;
    std::size_t start = 0;
    // Equality lets a trailing comma add a blank last entry. "Red,-,Blue" gives Red the value 0,
    // then a separator, then Blue the value 1, because separators use up no value.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(u',', start), text.size());
        const std::u16string_view piece = text.substr(start, comma - start);
        if (piece == u"-")
            menu_.AppendSeparator();
        else
            menu_.AppendItem(piece, nullptr, value++);
        start = comma + 1;
    }
}

bool ButtonMenuControl::ReadFromStream(GP::Stream& stream) {
    if (!SwitchControl::ReadFromStream(stream)) return false;
    const std::uint32_t version = stream.ReadUInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid ButtonMenu control resource version!");
    // Older records hold no flag, so the current setting stays. The byte has to be consumed before
    // the menu reads its own record.
    if (version >= 2) captionFollows_ = stream.ReadUInt8() != 0;
    return menu_.ReadFromStream(stream);
}

bool ButtonMenuControl::WriteToStream(GP::Stream& stream) {
    if (!SwitchControl::WriteToStream(stream)) return false;
    stream.WriteUInt32(kNewestVersion);
    stream.WriteUInt8(captionFollows_ ? 1 : 0);
    return menu_.WriteToStream(stream);
}

} // namespace MV::MGL
