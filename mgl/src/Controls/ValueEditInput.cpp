// The value edit's input: dragging the value, selecting and typing its text, and stepping it with keys.

#include "mgl/src/Controls/ValueEditControl.h"

#include "mgl/src/Forms/Form.h"

#include "uia/clipboard/Clipboard.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace MV::MGL {

namespace {

namespace Key = DETAIL::EditKey;

// The keypad's 5 sets a value whose range holds zero to zero.
constexpr std::uint32_t kKeypadFive = Key::KeypadBit | '5';
// A drag with Shift held moves the value this share of the usual amount.
constexpr float kFineDrag = 0.2f;
// An arrow key steps a float by this many pixels' worth of drag; Page Up and Page Down by this many arrow steps,
// and a note by an octave.
constexpr float kKeyStepPerSensitivity = 5.0f;
constexpr float kPageSteps = 10.0f;
constexpr float kSemitonesPerOctave = 12.0f;

} // namespace

// An edit in progress is committed, not dropped; only Escape goes to Cancel. No event stands
// behind this change, so the cause is 0 and the data null.
void ValueEditControl::OnFocusLost() {
    if (state_ != EditState::Idle) Commit(0, nullptr);
}

// A drag is measured from this point and value, not from the previous move, so rounding in single
// steps does not add up. The Shift state belongs to the anchor because one anchor serves one drag
// rate.
void ValueEditControl::ResetAnchor(const UIA::MouseEventData& mouse) {
    dragAnchorX_ = mouse.x;
    dragAnchorY_ = mouse.y;
    dragAnchorValue_ = value_;
    fineDrag_ = (mouse.modifiers & UIA::Modifier::Shift) != 0;
}

void ValueEditControl::DragStep(const UIA::MouseEventData& mouse) {
    // Pressing or releasing Shift during a drag anchors again at the current point and value.
    // Otherwise the new rate would apply to the whole distance already covered and the value would
    // jump: 50 pixels at 0.2 are worth 10, at the fine rate only 2.
    if (((mouse.modifiers & UIA::Modifier::Shift) != 0) != fineDrag_) ResetAnchor(mouse);
    const double step = static_cast<double>(dragSensitivity_) * (fineDrag_ ? kFineDrag : 1.0f);
    const double dy = mouse.y - dragAnchorY_;
    double next = dragAnchorValue_.GetAsDouble();
    const double lo = minimum_.GetAsDouble(), hi = maximum_.GetAsDouble();
    // A logarithmic drag needs a range above zero; any other range drags linearly.
    if (dragMode_ == static_cast<std::int32_t>(ValueDrag::Logarithmic) && lo > 0.0 && hi >= lo) {
        // The drag moves the exponent: with a sensitivity of 0.2, 5 pixels up take 100 to 1000 if
        // the range allows. Starting no lower than the minimum keeps log10 away from zero and
        // negative numbers, and the clamp relies on hi >= lo, tested above.
        const double from = std::max(next, lo);
        const double l = std::clamp(std::log10(from) - dy * step, std::log10(lo), std::log10(hi));
        next = std::pow(10.0, l);
    } else if (dy * step != 0.0) {
        // A smaller y raises the value: going from y 100 to 90 at 0.2 adds 2 to the anchor's
        // value.
        next -= dy * step;
    }
    // An infinite or NaN result falls back to the value the drag was anchored at.
    if (!std::isfinite(next)) next = dragAnchorValue_.GetAsDouble();
    // Steps are reported as not final; the closing notification comes from the release in
    // HandleMouse or from a lost capture.
    SetValue(Value::MakeDouble(next), true, static_cast<std::int32_t>(UIA::Event::MouseMove),
             const_cast<UIA::MouseEventData*>(&mouse), false);
}

// Turns a mouse x into an index in the whole text, although only the part from firstVisible_ on is
// hit-tested. Without a font nothing can be measured and the caret goes to 0.
std::int32_t ValueEditControl::CaretFromX(std::int32_t x) const {
    const Font* font = item_.GetFont();
    if (font == nullptr) return 0;
    const GP::Rect b = GetBounds();
    std::int32_t rel = x - (b.left + item_.GetTextInsetLeft());
    const std::u16string& text = item_.GetText();
    if (item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Centre && firstVisible_ == 0) {
        // Centred text begins half the free width past the inset: a width of 100, insets of 4 and
        // text of 52 leave 40, so 20 pixels are taken off. Scrolled text is taken to begin at the
        // inset itself.
        const std::int32_t free =
            b.Width() - item_.GetTextInsetLeft() - item_.GetTextInsetRight() - font->MeasureText(text);
        rel -= free / 2;
    }
    // substr throws for a start past the end, so a firstVisible_ beyond the text is cut to its
    // length.
    const std::u16string_view visible =
        std::u16string_view(text).substr(std::min<std::size_t>(static_cast<std::size_t>(firstVisible_), text.size()));
    std::int32_t caret = firstVisible_ + font->HitTest(visible, rel, false);
    // A point left of scrolled text gives the hidden character before it, so a selection can be
    // pulled past the left edge.
    if (firstVisible_ > 0 && rel < 0 && caret > 0) --caret;
    return caret;
}

// The data must be the event struct that belongs to the code. Button events are reported as
// handled even where the state ignores them, moves only while dragging or selecting.
bool ValueEditControl::HandleMouse(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseMove) return MouseMoved(*static_cast<UIA::MouseEventData*>(data));
    if (code != UIA::Event::MouseButton) return false;
    const auto& mouse = *static_cast<UIA::MouseButtonEventData*>(data);
    switch (state_) {
    case EditState::Idle:
        ButtonWhileIdle(mouse, data);
        break;
    case EditState::Typing:
        ButtonWhileTyping(mouse);
        break;
    case EditState::Selecting:
        ButtonWhileSelecting(mouse, data);
        break;
    case EditState::Dragging:
        // Releasing any button ends the drag, as the button is not compared. The last DragStep has
        // already set the value; this notification repeats it as final.
        if (mouse.action == UIA::ButtonAction::Released) {
            const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
            Notify(cause, data, true);
            ReleaseCapture();
            state_ = EditState::Idle;
            (void)EndGesture(cause, data);
        }
        break;
    }
    return true;
}

bool ValueEditControl::MouseMoved(const UIA::MouseEventData& mouse) {
    if (state_ == EditState::Dragging) {
        DragStep(mouse);
        return true;
    }
    if (state_ == EditState::Selecting) {
        const std::int32_t before = line_.GetCaret();
        // Extending keeps the anchor where BeginSelecting put the caret. A repaint is needed only
        // when the caret lands on another index.
        line_.MoveTo(CaretFromX(mouse.x), true);
        if (line_.GetCaret() != before) Invalidate();
        return true;
    }
    return false;
}

// Works on the text now shown, which during typing is the unfinished input. The text must go in
// before the caret, since SetCaret clamps to the length of the text the line holds at that moment.
void ValueEditControl::BeginSelecting(const UIA::MouseEventData& mouse) {
    state_ = EditState::Selecting;
    line_.SetText(item_.GetText());
    line_.SetCaret(CaretFromX(mouse.x));
    line_.ClearSelection();
    SetCapture();
    Invalidate();
}

// The drag mode is looked at first: with one set, the press belongs to the drag and text is
// reached by a double click; with none, an editable field selects from the first press. Presses
// count for any button, double clicks only for the left one.
void ValueEditControl::ButtonWhileIdle(const UIA::MouseButtonEventData& mouse, void* data) {
    const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    const bool left = mouse.button == UIA::MouseButtonBit::Left;
    const bool doubleClick = mouse.action == UIA::ButtonAction::DoubleClick;
    const bool press = mouse.action == UIA::ButtonAction::Pressed;
    if (dragMode_ != static_cast<std::int32_t>(ValueDrag::None)) {
        // A draggable edit drags on a press and types after a double click.
        if (left && doubleClick) {
            if (editable_) {
                line_.SetText(item_.GetText());
                line_.SelectAll();
                StartTyping(cause, data);
                Invalidate();
            }
        } else if (press) {
            state_ = EditState::Dragging;
            SetCapture();
            ResetAnchor(mouse);
            // Cleared even if Shift is down at the press: the first move then sees a difference,
            // and DragStep anchors again there and takes the fine rate.
            fineDrag_ = false;
            BeginGesture(cause, data);
        }
    } else if (editable_) {
        if (press) BeginSelecting(mouse);
    } else if (left && doubleClick) {
        // A read-only number around zero goes back to zero on a double click.
        const bool numeric = kind_ == ValueKind::Float || kind_ == ValueKind::Integer || kind_ == ValueKind::Double;
        // Both limits must lie strictly beyond zero, so a range of 0 to 1 is never reset this way.
        if (numeric && minimum_.GetAsDouble() < 0.0 && maximum_.GetAsDouble() > 0.0 && value_.GetAsDouble() != 0.0)
            SetValue(Value::MakeDouble(0.0), true, cause, data, true);
    }
}

void ValueEditControl::ButtonWhileTyping(const UIA::MouseButtonEventData& mouse) {
    if (mouse.button != UIA::MouseButtonBit::Left) return;
    if (mouse.action == UIA::ButtonAction::DoubleClick) {
        line_.SelectAll();
        Invalidate();
    } else if (mouse.action == UIA::ButtonAction::Pressed) {
        // The edit goes back to Selecting, and the release returns it to Typing.
        BeginSelecting(mouse);
    }
}

void ValueEditControl::ButtonWhileSelecting(const UIA::MouseButtonEventData& mouse, void* data) {
    const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    if (mouse.button == UIA::MouseButtonBit::Left && mouse.action == UIA::ButtonAction::DoubleClick) {
        line_.SelectAll();
        // With no gesture open, typing is entered through StartTyping. With one open only the
        // state changes, so the edit is not started a second time within it.
        if (GetGestureDepth() == 0)
            StartTyping(cause, data);
        else
            state_ = EditState::Typing;
        Invalidate();
    } else if (mouse.action == UIA::ButtonAction::Released) {
        const std::int32_t caret = line_.GetCaret();
        ReleaseCapture();
        // The copy brings back the text and the selection made with the mouse, whatever
        // StartTyping does to line_.
        const DETAIL::LineEdit kept = line_;
        if (GetGestureDepth() == 0)
            StartTyping(cause, data);
        else
            state_ = EditState::Typing;
        line_ = kept;
        line_.SetCaret(caret);
    }
}

// Edits change line_ and are then shown through item_; value_ is not touched by them. False means
// the key was not used, and HandleEvent then returns the base class's answer.
bool ValueEditControl::HandleTypingKey(const UIA::KeyEventData& key, void* data) {
    const std::uint32_t code = key.key & Key::KeyMask;
    const bool shift = (key.key & UIA::Modifier::Shift) != 0;
    const auto cause = static_cast<std::int32_t>(UIA::Event::KeyDown);
    auto changed = [&] {
        (void)item_.SetText(line_.GetText());
        Invalidate();
    };
    // The clipboard keys work only in Typing, not while the mouse is still selecting. They count
    // as handled even with no selection or nothing to paste; other Ctrl combinations go on to the
    // switch below.
    if (state_ == EditState::Typing && (key.key & UIA::Modifier::Ctrl) != 0) {
        if (code == Key::Copy || code == Key::Cut) {
            if (line_.HasSelection()) {
                UIA::TextClipBoardFormat clip(line_.SelectedText());
                (void)UIA::PutOnClipboard(clip);
                if (code == Key::Cut && line_.DeleteSelection()) changed();
            }
            return true;
        }
        if (code == Key::Paste) {
            UIA::TextClipBoardFormat clip;
            if (UIA::GetFromClipboard(clip) && !clip.text.empty()) {
                line_.Insert(clip.text);
                changed();
            }
            return true;
        }
    }
    const std::int32_t caret = line_.GetCaret();
    const auto length = static_cast<std::int32_t>(line_.GetText().size());
    switch (code) {
    case Key::Escape:
        Cancel(cause, data);
        return true;
    case Key::Tab:
    case Key::Return:
        Commit(cause, data);
        return true;
    case Key::Backspace:
        if (line_.DeleteBackward()) changed();
        return true;
    case Key::Delete:
        if (line_.DeleteForward()) changed();
        return true;
    case Key::Home:
    case Key::Left:
        // With Shift held at index 0 the key goes to MoveTo instead, which clamps -1 back to 0 and
        // keeps the selection.
        if (caret == 0 && !shift) {
            line_.ClearSelection();
            Invalidate();
            return true;
        }
        line_.MoveTo(code == Key::Home ? 0 : caret - 1, shift);
        Invalidate();
        return true;
    case Key::End:
    case Key::Right:
        if (caret == length) {
            // At the end of the text the key is reported as unused unless it has a selection to
            // drop.
            if (shift || !line_.HasSelection()) return false;
            line_.ClearSelection();
            Invalidate();
            return true;
        }
        line_.MoveTo(code == Key::End ? length : caret + 1, shift);
        Invalidate();
        return true;
    default:
        return false;
    }
}

bool ValueEditControl::HandleSteppingKey(const UIA::KeyEventData& key, void* data) {
    if (!keyboardStepping_ || !IsFocused()) return false;
    float small = 1.0f, large = kPageSteps;
    if (kind_ == ValueKind::Float) {
        // With a sensitivity of 0.2 an arrow moves a float by 1 and a page key by 10. Kinds other
        // than Float and Note keep the steps of 1 and 10 set above.
        small = dragSensitivity_ * kKeyStepPerSensitivity;
        large = small * kPageSteps;
    } else if (kind_ == ValueKind::Note) {
        large = kSemitonesPerOctave;
    }
    const auto current = static_cast<float>(value_.GetAsDouble());
    float next = current;
    switch (key.key & Key::KeyMask) {
    case Key::Home:
        next = static_cast<float>(maximum_.GetAsDouble());
        break;
    case Key::End:
        next = static_cast<float>(minimum_.GetAsDouble());
        break;
    case Key::PageUp:
        next = current + large;
        break;
    case Key::PageDown:
        next = current - large;
        break;
    case Key::Up:
        next = current + small;
        break;
    case Key::Down:
        next = current - small;
        break;
    default:
        // The keypad bit is part of the comparison, so the 5 of the main row does not reset the
        // value.
        if ((key.key & (Key::KeyMask | Key::KeypadBit)) != kKeypadFive) return false;
        if (!(minimum_.GetAsDouble() < 0.0 && maximum_.GetAsDouble() > 0.0)) return false;
        next = 0.0f;
        break;
    }
    next = std::clamp(next, static_cast<float>(minimum_.GetAsDouble()), static_cast<float>(maximum_.GetAsDouble()));
    // At a limit nothing changes: with a maximum of 10, Up from 10 is clamped back to 10, no
    // notification goes out and the key is reported as unused.
    if (next == current) return false;
    SetValue(Value::MakeDouble(next), true, static_cast<std::int32_t>(UIA::Event::KeyDown), data, true);
    return true;
}

// A lost capture is settled here without the base class. For other codes the base class runs
// first, and its result counts where this control does not use the event.
bool ValueEditControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == MglEvent::CaptureLost) {
        ReleaseCapture();
        // A drag whose capture went away is over: listeners hear its end, as on a release.
        if (state_ == EditState::Dragging) {
            state_ = EditState::Idle;
            Notify(static_cast<std::int32_t>(MglEvent::CaptureLost), data, true);
            EndGestureNow(static_cast<std::int32_t>(MglEvent::CaptureLost), data);
        } else if (state_ == EditState::Selecting) {
            // Only the mouse's part is over; the caret and selection stay for the keys.
            state_ = EditState::Typing;
        }
        return true;
    }
    const bool base = Control::HandleEvent(code, data);
    switch (code) {
    case UIA::Event::MouseButton:
    case UIA::Event::MouseMove:
        return HandleMouse(code, data) || base;
    case UIA::Event::Timer:
        if (state_ != EditState::Idle) {
            caretVisible_ = !caretVisible_;
            Invalidate();
        }
        return true;
    case UIA::Event::KeyDown: {
        const auto* key = static_cast<const UIA::KeyEventData*>(data);
        if (state_ == EditState::Typing || state_ == EditState::Selecting) return HandleTypingKey(*key, data) || base;
        if (state_ == EditState::Idle) return HandleSteppingKey(*key, data) || base;
        return base;
    }
    case UIA::Event::Character: {
        if (state_ != EditState::Typing) return base;
        const auto* typed = static_cast<const UIA::TextInputEventData*>(data);
        std::u16string text = *typed;
        // The text is cut at its first control character: "12" and a carriage return insert "12",
        // a lone backspace inserts nothing. Such keys do their work as KeyDown.
        const auto cut = std::find_if(text.begin(), text.end(), [](char16_t c) { return c < 32; });
        text.erase(cut, text.end());
        if (text.empty()) return base;
        line_.Insert(text);
        (void)item_.SetText(line_.GetText());
        Invalidate();
        return true;
    }
    default:
        return base;
    }
}

} // namespace MV::MGL
