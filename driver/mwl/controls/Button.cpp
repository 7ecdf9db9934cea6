/*
 * Turns widget events, timer ticks and key presses into calls of the owner's functions, each
 * skipped when not set. One timer serves both the delayed hover and the auto-repeat, and
 * hoverPending_ tells OnTimer which of the two it is running for. A press therefore settles a
 * waiting hover before it starts the repeat. doubleFlag_ carries the second press of a double
 * click over to the click that ends it.
 */
#include "driver/mwl/controls/Button.h"

#include "driver/mwl/widgets/WidgetEvents.h"

#include "uia/keys/KeyCodes.h"

namespace MV::MWL {

namespace {
// Drops bits 24 to 31, where ButtonEvent finds the modifiers, so Tab with Shift held still reaches
// the Tab case.
constexpr std::uint32_t kKeyMask = 0x1FFFF;
constexpr std::uint32_t kLeft = UIA::MouseButtonBit::Left;

template <class W>
void PaintPanelAndCaption(W& widget) {
    // The function holds the widget by reference and is stored in that same widget, which must
    // therefore stay at its address.
    widget.paintFunction = [&widget](const W& w, PaintContext& context) {
        widget.drawer.Draw(w, context);
        widget.drawer.DrawCaption(w, w.GetText(), context);
    };
}
} // namespace

Button::~Button() {
    onHoldRepeat = nullptr;
    onTab = nullptr;
    onRightClicked = nullptr;
    onHover = nullptr;
    onDoubleClicked = nullptr;
    onClicked = nullptr;
    onPressed = nullptr;
}

Button& Button::Init(std::u16string_view caption, const char* styleClass) {
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    SetFlags(WidgetFlag::TracksDownOutside);
    PaintPanelAndCaption(*this);
    MarkDirty();
    SetStyleName(styleClass);
    SetText(caption);
    return *this;
}

void Button::SettleHover(std::int32_t ticks) {
    if (hoverPending_) {
        // Cleared before the call, so a hover function that leads back here is not called twice.
        hoverPending_ = false;
        if (onHover) onHover();
    }
    SetTimer(ticks);
}

void Button::Press(const UIA::MouseButtonEventData& data) {
    SettleHover(GetRepeatDelay());
    if (onPressed) onPressed(ButtonEvent(data, false), data);
}

void Button::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    static const UIA::MouseButtonEventData kNoData{};
    const UIA::MouseButtonEventData& d = data != nullptr ? *data : kNoData;
    switch (code) {
    case WidgetEvent::Enter:
        if (hoverDelay > 0) {
            hoverPending_ = true;
            SetTimer(hoverDelay);
        } else if (onHover) {
            onHover();
        }
        break;
    case WidgetEvent::Leave:
        doubleFlag_ = false;
        // Only a waiting hover stops the timer here; a running auto-repeat is left alone when the
        // pointer leaves.
        if (hoverPending_) {
            hoverPending_ = false;
            SetTimer(0);
        }
        break;
    case WidgetEvent::Press + kLeft:
        doubleFlag_ = false;
        Press(d);
        break;
    case WidgetEvent::ReleaseOutside + kLeft:
        SettleHover(0);
        doubleFlag_ = false;
        break;
    case WidgetEvent::Click + kLeft: {
        SettleHover(0);
        // A double click runs as press, click with isDouble false, second press with
        // onDoubleClicked, then click with isDouble true. Leaving the button in between clears the
        // flag, and the last click counts as single.
        const ButtonEvent event(d, doubleFlag_);
        doubleFlag_ = false;
        if (onClicked) onClicked(event);
        break;
    }
    case WidgetEvent::Click + UIA::MouseButtonBit::Right:
        if (onRightClicked) onRightClicked(d);
        break;
    case WidgetEvent::DoubleClick + kLeft:
        doubleFlag_ = true;
        Press(d);
        if (onDoubleClicked) onDoubleClicked(ButtonEvent(d, false));
        break;
    default:
        break;
    }
}

void Button::OnTimer() {
    if (hoverPending_) {
        hoverPending_ = false;
        if (onHover) onHover();
        return;
    }
    if (onHoldRepeat) onHoldRepeat();
    // Set after the call, so onHoldRepeat must not destroy the button.
    SetTimer(GetRepeatInterval());
}

bool Button::OnKey(std::uint32_t code, void* data) {
    if (code != UIA::Event::KeyDown || data == nullptr) return false;
    const auto& key = *static_cast<const UIA::KeyEventData*>(data);
    switch (key.key & kKeyMask) {
    case UIA::Key::Tab:
        if (onTab) onTab((key.key & UIA::Modifier::Shift) != 0);
        return true;
    case UIA::Key::Enter: {
        const ButtonEvent event(key);
        // Enter is consumed even under ReturnAction::None. Holding the key calls the function
        // again with first false.
        if (returnAction == ReturnAction::Click && onClicked)
            onClicked(event);
        else if (returnAction == ReturnAction::DoubleClick && onDoubleClicked)
            onDoubleClicked(event);
        return true;
    }
    default:
        return false;
    }
}

// Sets no input flags, unlike Button::Init.
Label& Label::Init(std::u16string_view text, const char* styleClass) {
    PaintPanelAndCaption(*this);
    MarkDirty();
    SetText(text);
    SetStyleName(styleClass);
    return *this;
}

} // namespace MV::MWL
