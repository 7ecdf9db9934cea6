/*
 * Turns pointer, key, clipboard, drop and timer events into changes of one text, one caret and one
 * selection, and paints the result. The editing paths end in SetText, which replaces the text,
 * clamps the caret, drops the selection and then reports; EndEdit later compares with the text
 * saved by OnInputChanged to decide on a commit. SetCaret and OnTimer grow the selection, with
 * anchor_ as the fixed end and selectionEnd_ following the caret. The timer is shared: it blinks
 * the caret, or scrolls sideways while dragScroll_ is nonzero.
 */
#include "driver/mwl/controls/TextEdit.h"

#include "driver/mwl/paint/PaintContext.h"
#include "driver/mwl/widgets/Pane.h"

#include "uia/clipboard/Clipboard.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"

#include <algorithm>
#include <memory>

namespace MV::MWL {

namespace {
constexpr std::uint32_t kKeyMask = 0x1FFFF;
constexpr std::uint32_t kLeft = UIA::MouseButtonBit::Left;
constexpr std::int32_t kSelectionSet = 1;
constexpr std::int32_t kCaretColourSet = 3;

// Cut before the first control character.
std::u16string Clean(std::u16string_view text) {
    // Tab and newline count as control characters, so pasting "ab\ncd" inserts "ab", and a text
    // that starts with a newline is empty before it reaches the filter.
    const auto end = std::find_if(text.begin(), text.end(), [](char16_t c) { return c < 0x20; });
    return std::u16string(text.begin(), end);
}
} // namespace

TextEdit::TextEdit() {
    auto drop = std::make_shared<DETAIL::tExternalFunction<UIA::TextClipBoardFormat>>();
    drop->request = [this](UIA::DragDropRequestEventData& request) {
        return AcceptRequest(request, UIA::DropEffect::Copy | UIA::DropEffect::Move);
    };
    drop->receive = [this](UIA::DragDropReceiveEventData& data, UIA::TextClipBoardFormat& format) {
        return OnTextDrop(data, format);
    };
    AddExternalFunction(std::move(drop));
    SetFunctions([this](GP::Point p) { return IsPointInSelection(p); },
                 [this](const UIA::MouseButtonEventData&) { StartTextDrag(); });
    // OnInput, IsPointInSelection and OnTextDrop call this hook without testing it, so it must
    // hold a function as long as events can arrive. Init assigns it again, so a custom mapping has
    // to be set after Init.
    charIndexAt = [this](const GP::Point& p) { return CharIndexAt(p); };
}

TextEdit::~TextEdit() {
    inputFilter = nullptr;
    charIndexAt = nullptr;
    onCommit = nullptr;
    onTab = nullptr;
    onEditEnded = nullptr;
    onTextChanged = nullptr;
    onEditStarted = nullptr;
}

TextEdit& TextEdit::Init(std::u16string_view text, const char* styleClass) {
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
    SetFlags(WidgetFlag::TracksDownOutside | WidgetFlag::FocusScope | WidgetFlag::AcceptsInput);
    paintFunction = [](const TextEdit& t, PaintContext& context) { const_cast<TextEdit&>(t).PaintText(context); };
    MarkDirty();
    charIndexAt = [this](const GP::Point& p) { return CharIndexAt(p); };
    SetText(text, true);
    SetStyleName(styleClass);
    return *this;
}

// Content box in widget coordinates; right and bottom are edges, not sizes. A width of 100 with
// margins 4 and 6 gives left 4 and right 94, so 90 for the text.
GP::Rect TextEdit::Inner() const {
    const GP::Rect& m = GetMargins();
    return {m.left, m.top, GetWidth() - m.right, GetHeight() - m.bottom};
}

std::int32_t TextEdit::TextOffset() const {
    const GP::Rect inner = Inner();
    return drawer_.GetTextOffset(*this, text_, inner.right - inner.left);
}

// The view points into text_ and is stale after the next change of it. The limit matters because
// substr throws for a start beyond the end.
std::u16string_view TextEdit::Visible() const {
    return std::u16string_view(text_).substr(static_cast<std::size_t>(std::min(firstVisible_, Length())));
}

std::int32_t TextEdit::MeasureText(std::u16string_view text, std::int32_t count) const {
    UIA::Font* font = drawer_.GetFont(*this);
    return font != nullptr ? font->MeasureText(text, count) : 0;
}

std::int32_t TextEdit::CharsInWidth(std::u16string_view text, std::int32_t width, bool stopBefore) const {
    UIA::Font* font = drawer_.GetFont(*this);
    return font != nullptr ? font->FitText(text, width, stopBefore) : 0;
}

// Selecting backwards leaves the anchor above the moving end: anchor 7 and end 3 give {3, 7}.
std::pair<std::int32_t, std::int32_t> TextEdit::GetSelection() const {
    if (!HasSelection()) return {caret_, caret_};
    return {std::min(anchor_, selectionEnd_), std::max(anchor_, selectionEnd_)};
}

void TextEdit::ClearSelection() {
    if (!HasSelection()) return;
    anchor_ = -1;
    MarkDirty();
}

void TextEdit::ScrollToCaret() {
    if (caret_ < firstVisible_) {
        firstVisible_ = caret_;
    } else if (caret_ > firstVisible_) {
        const GP::Rect inner = Inner();
        // Scrolls just far enough to the right: if 10 characters fit from position 0 and the caret
        // is at 12, the view starts at 2.
        const std::int32_t n = CharsInWidth(Visible(), inner.right - inner.left, true);
        if (firstVisible_ + n < caret_) firstVisible_ = caret_ - n;
    }
}

void TextEdit::MoveCaretTo(std::int32_t target) {
    if (target != caret_) {
        caret_ = target;
        ScrollToCaret();
        MarkDirty();
    }
}

void TextEdit::SetCaret(std::int32_t position, bool extend) {
    const std::int32_t target = Clamp(position);
    if (!extend) ClearSelection();
    if (target == caret_) return;
    // The anchor has to be taken before caret_ changes: extending from 3 to 5 sets anchor 3 and
    // end 5, which selects [3, 5). Later extensions keep that anchor.
    if (extend && anchor_ == -1) anchor_ = caret_;
    caret_ = target;
    ScrollToCaret();
    if (extend && anchor_ != -1) selectionEnd_ = caret_;
    MarkDirty();
}

// Callbacks run last, when caret, selection and view already fit the new text. An equal text
// returns at once without a report, so a callback may set the same text again without recursion.
// While editing, onCommit waits for EndEdit.
void TextEdit::SetText(std::u16string_view text, bool notify) {
    if (text == text_) return;
    text_ = text;
    const std::int32_t target = Clamp(caret_);
    ClearSelection();
    MoveCaretTo(target);
    firstVisible_ = std::min(firstVisible_, Length());
    MarkDirty();
    if (!notify) return;
    if (onTextChanged) onTextChanged(text_);
    if (!IsInput() && onCommit) onCommit(text_);
}

void TextEdit::SelectAll() {
    if (anchor_ == 0 && selectionEnd_ == Length()) return;
    anchor_ = 0;
    selectionEnd_ = Length();
    MarkDirty();
}

// The filter runs on the cleaned text and its result is not cleaned again. If nothing is left, the
// selection survives.
void TextEdit::InsertText(std::u16string_view text) {
    std::u16string inserted = Clean(text);
    if (inputFilter) inputFilter(inserted);
    if (inserted.empty()) return;
    DeleteSelection();
    // Read after DeleteSelection, which moves the caret to the start of the gap. With "abcd", [1,
    // 3) selected and "XY" inserted, the text goes to "ad" and then "aXYd", with the caret at 3;
    // onTextChanged is called for both steps.
    const std::int32_t at = caret_;
    SetText(text_.substr(0, static_cast<std::size_t>(at)) + inserted + text_.substr(static_cast<std::size_t>(at)),
            true);
    // Clamped again because a callback in SetText may have shortened the text.
    const std::int32_t target = Clamp(at + static_cast<std::int32_t>(inserted.size()));
    ClearSelection();
    MoveCaretTo(target);
}

bool TextEdit::DeleteSelection() {
    if (!HasSelection()) return false;
    const auto [lo, hi] = GetSelection();
    SetText(text_.substr(0, static_cast<std::size_t>(lo)) + text_.substr(static_cast<std::size_t>(hi)), true);
    const std::int32_t target = Clamp(lo);
    ClearSelection();
    MoveCaretTo(target);
    return true;
}

void TextEdit::Backspace() {
    if (DeleteSelection()) return;
    const std::int32_t c = caret_;
    if (c <= 0) return;
    SetText(text_.substr(0, static_cast<std::size_t>(c - 1)) + text_.substr(static_cast<std::size_t>(c)), true);
    MoveCaretTo(Clamp(c - 1));
}

void TextEdit::DeleteForward() {
    if (DeleteSelection()) return;
    const std::int32_t c = caret_;
    if (c < Length())
        SetText(text_.substr(0, static_cast<std::size_t>(c)) + text_.substr(static_cast<std::size_t>(c + 1)), true);
}

void TextEdit::Copy() {
    if (!HasSelection()) return;
    const auto [lo, hi] = GetSelection();
    UIA::TextClipBoardFormat format(text_.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo)));
    (void)UIA::PutOnClipboard(format);
}

void TextEdit::Cut() {
    Copy();
    DeleteSelection();
}

void TextEdit::Paste() {
    UIA::TextClipBoardFormat format;
    if (UIA::GetFromClipboard(format)) InsertText(format.text);
}

std::int32_t TextEdit::CharIndexAt(GP::Point point) const {
    const GP::Rect inner = Inner();
    // A point in or beyond the side margins maps to the current caret, so a press there leaves the
    // caret alone. The height is not looked at.
    if (point.x < inner.left || point.x >= inner.right) return caret_;
    const std::int32_t n = CharsInWidth(Visible(), point.x - inner.left - TextOffset(), false);
    return std::min(Length(), firstVisible_ + n);
}

// Also records the answer in clickPlacesCaret_, which the Click case of OnInput reads. With [2, 5)
// selected, index 2 is inside and 5 is outside.
bool TextEdit::IsPointInSelection(GP::Point point) {
    if (!HasSelection()) return false;
    const auto [lo, hi] = GetSelection();
    const std::int32_t i = charIndexAt(point);
    clickPlacesCaret_ = lo <= i && i < hi;
    return clickPlacesCaret_;
}

// Offers a copy and not a move, so the dragged text stays in this field. Without a selection both
// ends are the caret, the text is empty and no drag starts.
void TextEdit::StartTextDrag() {
    const auto [lo, hi] = GetSelection();
    std::u16string text = text_.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
    std::erase(text, u'\n');
    if (text.empty()) return;
    UIA::TextClipBoardFormat format(std::move(text));
    (void)UIA::DragDropManager::StartDrag(format, UIA::DropEffect::Copy);
}

bool TextEdit::OnTextDrop(UIA::DragDropReceiveEventData& data, UIA::TextClipBoardFormat& format) {
    data.effect = UIA::DropEffect::Copy;
    const std::int32_t target = Clamp(charIndexAt(data.point)); // the Pane gives it relative to the widget
    // Without this, InsertText would replace the old selection and not insert at the drop point.
    ClearSelection();
    MoveCaretTo(target);
    InsertText(format.text);
    return true;
}

void TextEdit::RestartCaret() {
    SetTimer(GetBlinkInterval());
    caretShown_ = true;
    MarkDirty();
}

void TextEdit::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    const GP::Point p = data != nullptr ? GP::Point{data->x, data->y} : GP::Point{};
    const bool shift = data != nullptr && (data->modifiers & UIA::Modifier::Shift) != 0;
    switch (code) {
    case WidgetEvent::Press + kLeft:
        SetCaret(charIndexAt(p), shift);
        RestartCaret();
        clickPlacesCaret_ = true;
        break;
    case WidgetEvent::ReleaseOutside + kLeft:
        dragScroll_ = 0;
        clickPlacesCaret_ = true;
        break;
    case WidgetEvent::Click + kLeft:
        // False after a drag or a double click, whose selection this SetCaret would otherwise
        // clear on release.
        if (clickPlacesCaret_) SetCaret(charIndexAt(p), shift);
        dragScroll_ = 0;
        RestartCaret();
        clickPlacesCaret_ = true;
        break;
    case WidgetEvent::DoubleClick + kLeft:
        RestartCaret();
        // Must come before SelectAll, because a caret move without extending drops the selection.
        SetCaret(charIndexAt(p), false);
        SelectAll();
        clickPlacesCaret_ = false;
        break;
    case WidgetEvent::DragMove + kLeft: {
        const GP::Rect& m = GetMargins();
        const std::int32_t direction = p.x < m.left ? -1 : (p.x >= GetWidth() - m.right ? 1 : 0);
        const std::int32_t previous = dragScroll_;
        dragScroll_ = direction;
        if (direction != 0) {
            // Restarted only when the direction changes; otherwise steady pointer moves outside
            // the text would keep putting off the next scroll step in OnTimer.
            if (direction != previous) SetTimer(GetRepeatInterval());
        } else {
            SetTimer(0);
            SetCaret(charIndexAt(p), true);
        }
        clickPlacesCaret_ = false;
        break;
    }
    default:
        clickPlacesCaret_ = true;
        break;
    }
}

bool TextEdit::OnKey(std::uint32_t code, void* data) {
    const bool handled = IsInput() ? EditKey(code, data) : IdleKey(code, data);
    if (handled) RestartCaret();
    return handled;
}

bool TextEdit::EditKey(std::uint32_t code, void* data) {
    if (data == nullptr) return false;
    if (code == UIA::Event::Character) {
        InsertText(*static_cast<const UIA::TextInputEventData*>(data));
        return true;
    }
    if (code != UIA::Event::KeyDown) return false;
    const std::uint32_t full = static_cast<const UIA::KeyEventData*>(data)->key;
    const bool shift = (full & UIA::Modifier::Shift) != 0;
    const bool ctrl = (full & UIA::Modifier::Ctrl) != 0;
    Pane* pane = GetPane();
    switch (full & kKeyMask) {
    case UIA::Key::Escape:
        // Restoring the text before the edit ends makes EndEdit find no difference from
        // textAtStart_, so Escape does not commit.
        SetText(std::u16string(textAtStart_), true);
        if (pane != nullptr) pane->ClearInputWidget();
        return true;
    case UIA::Key::Backspace:
        Backspace();
        return true;
    case UIA::Key::Tab:
        // Ends the edit first, so that onCommit and onEditEnded come before onTab lets the owner
        // move on.
        if (pane != nullptr) pane->ClearInputWidget();
        if (onTab) onTab(shift);
        return true;
    case UIA::Key::Enter:
        if (pane != nullptr) pane->ClearInputWidget();
        return true;
    case UIA::Key::Insert:
        if (shift) Paste();
        return true;
    case UIA::Key::Delete:
        if (shift)
            Cut();
        else
            DeleteForward();
        return true;
    case UIA::Key::Home:
        SetCaret(0, shift);
        return true;
    case UIA::Key::End:
        SetCaret(Length(), shift);
        return true;
    case UIA::Key::Left:
        SetCaret(caret_ - 1, shift);
        return true;
    case UIA::Key::Right:
        SetCaret(caret_ + 1, shift);
        return true;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
        if (!ctrl) return false;
        switch (full & kKeyMask) {
        case 'A':
            SelectAll();
            break;
        case 'C':
            Copy();
            break;
        case 'V':
            Paste();
            break;
        default:
            Cut();
            break;
        }
        return true;
    default:
        return false;
    }
}

bool TextEdit::IdleKey(std::uint32_t code, void* data) {
    if (code != UIA::Event::KeyDown || data == nullptr) return false;
    const std::uint32_t full = static_cast<const UIA::KeyEventData*>(data)->key;
    switch (full & kKeyMask) {
    case UIA::Key::Tab:
        if (onTab) onTab((full & UIA::Modifier::Shift) != 0);
        return true;
    case UIA::Key::Enter:
        ClearSelection();
        caret_ = 0;
        firstVisible_ = 0;
        MarkDirty();
        if (GetPane() != nullptr) GetPane()->SetInputWidget(this);
        return true;
    default:
        return false;
    }
}

void TextEdit::OnInputChanged() {
    if (IsInput()) {
        if (onEditStarted) onEditStarted();
        // Saved after onEditStarted, so a text that callback sets becomes the starting point and
        // is not committed as a change by itself.
        textAtStart_ = text_;
        RestartCaret();
        return;
    }
    EndEdit();
}

// Resets the view to the start of the text before reporting, so callbacks already see the idle
// state. onCommit comes before onEditEnded.
void TextEdit::EndEdit() {
    SetTimer(0);
    caretShown_ = false;
    dragScroll_ = 0;
    anchor_ = -1;
    caret_ = 0;
    firstVisible_ = 0;
    MarkDirty();
    if (text_ != textAtStart_ && onCommit) onCommit(text_);
    if (onEditEnded) onEditEnded();
}

void TextEdit::OnTimer() {
    if (dragScroll_ != 0) {
        caretShown_ = true;
        MarkDirty();
        // Rearmed before the end check, so the timer goes on even when the caret stands at an end
        // of the text. A tick extends the selection by one character.
        SetTimer(GetDragHoverDelay());
        const std::int32_t target = Clamp(caret_ + dragScroll_);
        if (target == caret_) return;
        if (anchor_ == -1) anchor_ = caret_;
        caret_ = target;
        ScrollToCaret();
        if (anchor_ != -1) selectionEnd_ = caret_;
        MarkDirty();
        return;
    }
    caretShown_ = !caretShown_;
    MarkDirty();
    SetTimer(GetPane() != nullptr ? GetPane()->blinkPeriod : GetBlinkInterval());
}

void TextEdit::ApplyStyle() {
    bool found = false;
    const std::int32_t width = LookupStyleInt("cursor-width", cursorWidth_, found);
    if (found) cursorWidth_ = width;
    Widget::ApplyStyle();
}

void TextEdit::PaintText(PaintContext& context) {
    // Painted back to front: panel, selection, caption, caret, so the text lies over the
    // selection.
    drawer_.Draw(*this, context);
    const GP::Rect inner = Inner();
    const std::int32_t offset = TextOffset();
    if (HasSelection()) {
        const auto [lo, hi] = GetSelection();
        // Cuts off the part scrolled out on the left: with [2, 6) selected and 4 as the first
        // visible position, the panel starts at the first visible character and is two characters
        // wide.
        const std::int32_t s = std::max(lo, firstVisible_);
        const std::int32_t x0 = s > firstVisible_ ? MeasureText(Visible(), s - firstVisible_) : 0;
        const std::int32_t w = MeasureText(std::u16string_view(text_).substr(static_cast<std::size_t>(s)), hi - s);
        const std::int32_t left = inner.left + offset + x0;
        drawer_.DrawPanel(*this, {left, inner.top, std::min(inner.right, left + w), inner.bottom}, kSelectionSet,
                          context);
    }
    drawer_.DrawCaption(*this, Visible(), context);
    if (!IsInput() || !caretShown_) return;
    const std::uint32_t colour = drawer_.GetColour(*this, kCaretColourSet, 0);
    if (colour == 0) return;
    const std::int32_t x = inner.left + offset + MeasureText(Visible(), caret_ - firstVisible_);
    for (std::int32_t i = x; i < x + cursorWidth_; ++i)
        context.DrawLine({i, inner.top}, {i, inner.bottom}, colour);
}

} // namespace MV::MWL
