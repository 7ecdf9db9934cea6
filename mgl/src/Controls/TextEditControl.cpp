#include "mgl/src/Controls/TextEditControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Detail/Record.h"
#include "mgl/src/Forms/Form.h"

#include "uia/clipboard/Clipboard.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

namespace {

namespace Key = DETAIL::EditKey;

bool gDragOutDefault = true;

} // namespace

void TextEditControl::SetDragOutDefault(bool on) {
    gDragOutDefault = on;
}

bool TextEditControl::GetDragOutDefault() {
    return gDragOutDefault;
}

TextEditControl::TextEditControl()
    : dragOut_(gDragOutDefault) {
    SetFocusable(true);
    SetMinimumHoldTime(kDragHoldMilliseconds);
}

bool TextEditControl::CanStartDrag(const UIA::MouseEventData& record) {
    if (password_ || readOnly_ || state_ != EditState::Editing || !line_.HasSelection()) return false;
    bool atEnd = false;
    const std::int32_t at = CaretFromPoint({record.x, record.y}, atEnd);
    return at >= line_.SelectionStart() && at < line_.SelectionStop();
}

void TextEditControl::DragOut() {
    std::u16string text = line_.SelectedText();
    text.erase(std::remove(text.begin(), text.end(), u'\n'), text.end());
    UIA::TextClipBoardFormat format(text);
    const Font* font = item_.GetFont();
    UIA::Picture picture;
    const std::int32_t width =
        std::max(font ? font->MeasureText(text) : static_cast<std::int32_t>(text.size()) * kFontlessCell, 1);
    UIA::DragImage image;
    if (picture.SetSize(width, LineHeight())) {
        picture.Clear(0);
        if (font) font->DrawText(picture, 0, 0, width, LineHeight(), text);
        image = {&picture, width / 2, LineHeight() / 2};
    }
    (void)UIA::DragDropManager::StartDrag(format, UIA::DropEffect::Copy, image.picture ? &image : nullptr);
}

bool TextEditControl::HandleDrop(std::uint32_t code, void* data) {
    auto* record = static_cast<UIA::DragDropRequestEventData*>(data);
    if (readOnly_ || record == nullptr || !record->HasData(UIA::TextClipBoardFormat::GetFormatId())) return false;
    if (code == UIA::Event::DragOver) {
        (void)record->AcceptEffect(this, UIA::DropEffect::Copy);
        return true;
    }
    UIA::TextClipBoardFormat clip;
    if (!record->GetData(clip)) return false;
    GP::Point point = record->point;
    WindowPointToForm(point);
    bool atEnd = false;
    line_.SetText(item_.GetText());
    line_.ClearSelection();
    std::u16string text = line_.GetText();
    const std::int32_t after = InsertText(text, clip.text, CaretFromPoint(point, atEnd));
    line_.SetText(std::move(text));
    line_.SetCaret(after);
    (void)item_.SetText(line_.GetText());
    Invalidate();
    return true;
}

TextEditControl::~TextEditControl() {
    item_.ReleaseResources();
}

void TextEditControl::SetForm(Form* form) {
    ScrollablePaneControl::SetForm(form);
    // The pane clears its margins whenever it lets its pictures go; the stored insets are the margins.
    SetMargins(storedInsets_[0], storedInsets_[1], storedInsets_[2], storedInsets_[3]);
    (void)AcquireTextPanelItem(item_);
    if (pendingFontSettings_) {
        if (Font* font = item_.GetFont()) {
            font->SetHighlightGlyphPictureId(pendingHighlightGlyphs_);
            font->highlightBackground = pendingColour_ | 0xFF000000u;
            font->cursorColour = pendingColour_ | 0xFF000000u;
            font->SetCursorPictureId(pendingCursor_);
        }
        pendingFontSettings_ = false;
    }
    if (!blinkTimerRunning_) {
        Control::StartTimer(kBlinkTimer, kBlinkDivider);
        blinkTimerRunning_ = true;
    }
}

void TextEditControl::DetachFromForm() {
    if (blinkTimerRunning_) {
        Control::StopTimer(kBlinkTimer);
        blinkTimerRunning_ = false;
    }
    ReleaseTextPanelItem(item_);
    ScrollablePaneControl::DetachFromForm();
}

void TextEditControl::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) return;
    Control::SetEnabled(enabled);
    if (showDisabledFrame_) Invalidate();
}

void TextEditControl::OnFocusLost() {
    if (state_ == EditState::Editing) EndEdit(0, nullptr);
}

void TextEditControl::Changed() {
    Refit();
    line_.ClearSelection();
    Invalidate();
}

void TextEditControl::TextReplaced(std::u16string_view text) {
    if (!item_.SetText(text)) return;
    line_.SetText(std::u16string(text));
    Changed();
}

void TextEditControl::SetText(std::u16string_view text) {
    TextReplaced(text);
}

void TextEditControl::UpdateText(std::u16string_view text) {
    if (state_ == EditState::Idle || readOnly_ || text != savedText_) TextReplaced(text);
}

void TextEditControl::SetFont(std::int32_t fontId) {
    if (fontId == item_.GetFontId()) return;
    (void)SetItemFont(item_, fontId);
    Changed();
}

void TextEditControl::SetBackgroundType(std::int32_t kind) {
    if (item_.SetKind(static_cast<std::uint32_t>(kind))) Changed();
}

void TextEditControl::SetBackgroundPicture(std::uint32_t id) {
    if (id == item_.GetPictureId()) return;
    (void)SetItemPicture(item_, id);
    Changed();
}

void TextEditControl::SetBackgroundColour(std::uint32_t argb) {
    if (item_.SetColour(argb)) Changed();
}

void TextEditControl::SetHorizontalAlignment(std::int32_t align) {
    if (item_.SetAlignment(static_cast<DETAIL::HorizontalAlign>(std::clamp(align, 0, 2)), item_.GetVerticalAlign()))
        Changed();
}

void TextEditControl::SetVerticalAlignment(std::int32_t align) {
    if (item_.SetAlignment(item_.GetHorizontalAlign(), static_cast<DETAIL::VerticalAlign>(std::clamp(align, 0, 2))))
        Changed();
}

void TextEditControl::SetTextInsetTop(std::int32_t pixels) {
    item_.SetTextInsetTop(pixels);
    Changed();
}

void TextEditControl::SetMultiLine(bool on) {
    if (on == multiLine_) return;
    multiLine_ = on;
    Invalidate();
}

void TextEditControl::SetReadOnly(bool on) {
    if (on == readOnly_) return;
    readOnly_ = on;
    if (on && state_ != EditState::Idle) EndEdit(0, nullptr);
}

void TextEditControl::SetFrameIndex(std::int32_t index) {
    if (index == frameIndex_) return;
    frameIndex_ = index;
    Invalidate();
}

void TextEditControl::SelectAll() {
    line_.SetText(item_.GetText());
    line_.SelectAll();
    line_.SetCaret(0);
}

bool TextEditControl::BeginEditAt(GP::Point point) {
    if (!GetBounds().ContainsPoint(point)) return false;
    if (state_ == EditState::Idle) {
        savedText_ = item_.GetText();
        caretAtLineEnd_ = false;
        BeginGesture(0, nullptr);
    }
    if (state_ != EditState::Editing) {
        SelectAll();
        state_ = EditState::Editing;
        GrabKeyboard();
        Invalidate();
    }
    return true;
}

void TextEditControl::EndEdit(std::int32_t cause, void* source) {
    if (state_ == EditState::Idle) return;
    if (state_ == EditState::Selecting) ReleaseCapture();
    state_ = EditState::Idle;
    ReleaseKeyboard();
    const std::u16string text = item_.GetText();
    TextEditEventData event{cause, source, text.c_str()};
    (void)NotifyListeners(Notify::Action, &event);
    line_.SetCaret(-1);
    caretAtLineEnd_ = false;
    firstVisible_ = 0;
    line_.ClearSelection();
    if (GetGestureDepth() > 0) EndGestureNow(cause, source);
    Invalidate();
}

void TextEditControl::Cancel(void* data) {
    if (GetGestureDepth() > 0) EndGestureNow(static_cast<std::int32_t>(UIA::Event::KeyDown), data);
    if (state_ == EditState::Selecting) ReleaseCapture();
    (void)item_.SetText(savedText_);
    line_.SetText(savedText_);
    line_.SetCaret(-1);
    caretAtLineEnd_ = false;
    firstVisible_ = 0;
    line_.ClearSelection();
    ReleaseKeyboard();
    Invalidate();
    state_ = EditState::Idle;
}

std::int32_t TextEditControl::InsertText(std::u16string& text, std::u16string_view insert, std::int32_t position) {
    position = std::clamp(position, 0, static_cast<std::int32_t>(text.size()));
    text.insert(static_cast<std::size_t>(position), insert);
    return position + static_cast<std::int32_t>(insert.size());
}

std::u16string TextEditControl::ShownText() const {
    if (password_) return std::u16string(item_.GetText().size(), u'*');
    return item_.GetText();
}

bool TextEditControl::Copy() const {
    if (password_ || !line_.HasSelection()) return false;
    UIA::TextClipBoardFormat clip(line_.SelectedText());
    return UIA::PutOnClipboard(clip);
}

void TextEditControl::Paste() {
    UIA::TextClipBoardFormat clip;
    if (!UIA::GetFromClipboard(clip) || clip.text.empty()) return;
    if (line_.HasSelection()) {
        line_.Insert(clip.text);
    } else {
        std::u16string text = line_.GetText();
        const std::int32_t after = InsertText(text, clip.text, line_.GetCaret());
        line_.SetText(std::move(text));
        line_.SetCaret(after);
    }
    (void)item_.SetText(line_.GetText());
    Invalidate();
}

void TextEditControl::MoveCaret(std::int32_t caret, bool shift) {
    line_.MoveTo(caret, shift);
    if (!shift) line_.ClearSelection();
}

bool TextEditControl::HandleKey(const UIA::KeyEventData& key, void* data) {
    CaretKey k;
    k.code = key.key & Key::KeyMask;
    k.shift = (key.key & UIA::Modifier::Shift) != 0;
    k.ctrl = (key.key & UIA::Modifier::Ctrl) != 0;
    if (readOnly_) return false;
    if (state_ == EditState::Idle) {
        if (k.ctrl && k.code == Key::Copy && key.firstPress && line_.HasSelection()) {
            (void)Copy();
            return true;
        }
        return false;
    }
    k.length = static_cast<std::int32_t>(line_.GetText().size());
    line_.SetCaret(std::min(line_.GetCaret(), k.length));
    if (state_ == EditState::Editing && k.ctrl && (k.code == Key::Copy || k.code == Key::Paste || k.code == Key::Cut)) {
        ClipboardKey(k.code);
        return true;
    }
    k.caret = line_.GetCaret();
    if (multiLine_) CaretLine(k.lineIndex, k.lineStart);
    switch (k.code) {
    case Key::Escape:
        if (key.firstPress) Cancel(data);
        return true;
    case Key::Backspace:
        caretAtLineEnd_ = false;
        (void)line_.DeleteBackward();
        return Edited();
    case Key::Return:
        if (multiLine_ && !k.ctrl) return false;
        [[fallthrough]];
    case Key::Tab:
        if (key.firstPress) EndEdit(static_cast<std::int32_t>(UIA::Event::KeyDown), data);
        return true;
    case Key::Delete:
        caretAtLineEnd_ = false;
        (void)line_.DeleteForward();
        return Edited();
    case Key::Home:
        return HomeKey(k);
    case Key::End:
        return EndKey(k);
    case Key::Up:
    case Key::Down:
        return UpDownKey(k);
    case Key::Left:
        return LeftKey(k);
    case Key::Right:
        return RightKey(k);
    default:
        return false;
    }
}

void TextEditControl::ClipboardKey(std::uint32_t code) {
    if (code == Key::Copy) (void)Copy();
    if (code == Key::Paste) Paste();
    // A cut whose text could not reach the clipboard deletes nothing.
    if (code == Key::Cut && Copy()) {
        (void)line_.DeleteSelection();
        (void)item_.SetText(line_.GetText());
        Invalidate();
    }
}

bool TextEditControl::Edited() {
    (void)item_.SetText(line_.GetText());
    if (multiLine_) ScrollToCaret();
    Invalidate();
    return true;
}

bool TextEditControl::CaretMoved() {
    if (multiLine_) ScrollToCaret();
    Invalidate();
    return true;
}

bool TextEditControl::HomeKey(const CaretKey& k) {
    if (k.caret == 0) {
        if (!k.shift) line_.ClearSelection();
        Invalidate();
        return true;
    }
    caretAtLineEnd_ = false;
    MoveCaret(multiLine_ && !k.ctrl ? k.lineStart : 0, k.shift);
    return CaretMoved();
}

bool TextEditControl::EndKey(const CaretKey& k) {
    if (k.caret == k.length) {
        if (k.shift || !line_.HasSelection()) return false;
        line_.ClearSelection();
        Invalidate();
        return true;
    }
    if (multiLine_ && !k.ctrl) {
        const std::int32_t end = LineEnd(k.lineIndex, k.lineStart);
        caretAtLineEnd_ = end < k.length && line_.GetText()[static_cast<std::size_t>(end)] != u'\n';
        MoveCaret(end, k.shift);
    } else {
        caretAtLineEnd_ = false;
        MoveCaret(k.length, k.shift);
    }
    return CaretMoved();
}

bool TextEditControl::UpDownKey(const CaretKey& k) {
    if (!multiLine_) return false;
    // The caret keeps its distance from the left edge on the line it goes to.
    const std::int32_t target = k.lineIndex + (k.code == Key::Up ? -1 : 1);
    if (target < 0 || target >= LineCount()) return true;
    const std::u16string& text = line_.GetText();
    const std::int32_t offset = TextWidth(std::u16string_view(text).substr(
        static_cast<std::size_t>(k.lineStart), static_cast<std::size_t>(k.caret - k.lineStart)));
    const std::int32_t start = LineStart(target);
    const std::int32_t end = LineEnd(target, start);
    const std::int32_t hit =
        HitX(std::u16string_view(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
             offset);
    caretAtLineEnd_ = start + hit >= end && end < k.length && text[static_cast<std::size_t>(end)] != u'\n';
    MoveCaret(std::min(start + hit, end), k.shift);
    ScrollToLine(target);
    Invalidate();
    return true;
}

bool TextEditControl::LeftKey(const CaretKey& k) {
    if (k.caret == 0) {
        if (!k.shift) line_.ClearSelection();
        Invalidate();
        return true;
    }
    // At the start of a wrapped line the caret first shows at the end of the line above: the same place in the text.
    if (multiLine_ && k.caret == k.lineStart && !caretAtLineEnd_ && k.lineIndex > 0 &&
        line_.GetText()[static_cast<std::size_t>(k.caret - 1)] != u'\n') {
        caretAtLineEnd_ = true;
    } else {
        caretAtLineEnd_ = false;
        MoveCaret(k.caret - 1, k.shift);
    }
    return CaretMoved();
}

bool TextEditControl::RightKey(const CaretKey& k) {
    if (k.caret == k.length) {
        if (k.shift || !line_.HasSelection()) return false;
        line_.ClearSelection();
        Invalidate();
        return true;
    }
    if (multiLine_ && caretAtLineEnd_) {
        caretAtLineEnd_ = false;
    } else {
        MoveCaret(k.caret + 1, k.shift);
        if (multiLine_) {
            std::int32_t nextLine = 0, nextStart = 0;
            CaretLine(nextLine, nextStart);
            caretAtLineEnd_ = nextStart == k.caret + 1 && nextLine > k.lineIndex &&
                              line_.GetText()[static_cast<std::size_t>(k.caret)] != u'\n';
        }
    }
    return CaretMoved();
}

void TextEditControl::HandleTyping(std::u16string text) {
    std::replace(text.begin(), text.end(), u'\r', u'\n');
    if (!multiLine_) text.erase(std::find(text.begin(), text.end(), u'\n'), text.end());
    const std::int32_t caret = std::clamp(line_.GetCaret(), 0, static_cast<std::int32_t>(line_.GetText().size()));
    const auto cut =
        std::find_if(text.begin(), text.end(), [&](char16_t c) { return c < 32 && !(multiLine_ && c == u'\n'); });
    text.erase(cut, text.end());
    if (!text.empty()) {
        if (line_.HasSelection()) {
            line_.Insert(text);
        } else {
            std::u16string all = line_.GetText();
            const std::int32_t after = InsertText(all, text, caret);
            line_.SetText(std::move(all));
            line_.SetCaret(after);
        }
        (void)item_.SetText(line_.GetText());
        Invalidate();
    }
    caretAtLineEnd_ = false;
    if (multiLine_) ScrollToCaret();
}

bool TextEditControl::HandleMouse(std::uint32_t code, void* data) {
    if (readOnly_) return false;
    if (dragOut_) {
        const UIA::DropSource::Result drag = TrackDragStart(code, data);
        if (drag == UIA::DropSource::StartNow) {
            DragOut();
            return true;
        }
        // A press on the selection waits to see whether it becomes a drag; the selection stays meanwhile.
        if (drag == UIA::DropSource::Wait) return true;
    }
    if (code == UIA::Event::MouseMove) return MouseMoved(*static_cast<UIA::MouseEventData*>(data));
    const auto& button = *static_cast<UIA::MouseButtonEventData*>(data);
    if (button.button != UIA::MouseButtonBit::Left) return false;
    switch (state_) {
    case EditState::Idle:
        LeftButtonWhileIdle(button, data);
        break;
    case EditState::Editing:
        LeftButtonWhileEditing(button);
        break;
    case EditState::Selecting:
        if (button.action == UIA::ButtonAction::Released) {
            (void)Control::ReleaseCapture();
            state_ = EditState::Editing;
            GrabKeyboard();
            if (GetGestureDepth() == 0) BeginGesture(static_cast<std::int32_t>(UIA::Event::MouseButton), data);
        } else if (button.action == UIA::ButtonAction::DoubleClick) {
            SelectAll();
            ignoreNextRelease_ = true;
            Invalidate();
        }
        break;
    }
    return true;
}

bool TextEditControl::MouseMoved(const UIA::MouseEventData& mouse) {
    if (state_ != EditState::Selecting) return false;
    if (line_.GetAnchor() < 0) line_.MoveTo(line_.GetCaret(), true);
    const std::int32_t before = line_.GetCaret();
    bool atEnd = false;
    line_.MoveTo(CaretFromPoint({mouse.x, mouse.y}, atEnd), true);
    caretAtLineEnd_ = atEnd;
    if (line_.GetCaret() != before) {
        if (multiLine_) ScrollToCaret();
        Invalidate();
    }
    return true;
}

void TextEditControl::PlaceCaret(const UIA::MouseEventData& mouse) {
    bool atEnd = false;
    line_.SetCaret(CaretFromPoint({mouse.x, mouse.y}, atEnd));
    caretAtLineEnd_ = atEnd;
    line_.ClearSelection();
    caretVisible_ = true;
}

void TextEditControl::BeginSelecting(const UIA::MouseEventData& mouse) {
    Control::SetCapture();
    state_ = EditState::Selecting;
    line_.SetText(item_.GetText());
    PlaceCaret(mouse);
    Invalidate();
}

void TextEditControl::LeftButtonWhileIdle(const UIA::MouseButtonEventData& button, void* data) {
    if (button.action == UIA::ButtonAction::Pressed) {
        savedText_ = item_.GetText();
        caretAtLineEnd_ = false;
        BeginSelecting(button);
    } else if (button.action == UIA::ButtonAction::DoubleClick) {
        savedText_ = item_.GetText();
        caretAtLineEnd_ = false;
        SelectAll();
        state_ = EditState::Editing;
        GrabKeyboard();
        if (GetGestureDepth() == 0) BeginGesture(static_cast<std::int32_t>(UIA::Event::MouseButton), data);
        ignoreNextRelease_ = true;
        Invalidate();
    }
}

void TextEditControl::LeftButtonWhileEditing(const UIA::MouseButtonEventData& button) {
    if (button.action == UIA::ButtonAction::Pressed) {
        BeginSelecting(button);
    } else if (button.action == UIA::ButtonAction::DoubleClick) {
        SelectAll();
        ignoreNextRelease_ = true;
        Invalidate();
    } else if (button.action == UIA::ButtonAction::Released) {
        // The release of a double click keeps the whole text selected.
        if (ignoreNextRelease_) {
            ignoreNextRelease_ = false;
        } else {
            PlaceCaret(button);
            Invalidate();
        }
    }
}

bool TextEditControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == MglEvent::CaptureLost) {
        (void)Control::ReleaseCapture();
        // A selection whose capture went away ends as on a release: the edit is open and has the keyboard, so
        // that a key or the loss of focus closes it.
        if (state_ == EditState::Selecting) {
            state_ = EditState::Editing;
            GrabKeyboard();
            if (GetGestureDepth() == 0) BeginGesture(static_cast<std::int32_t>(MglEvent::CaptureLost), data);
        }
        return true;
    }
    if (multiLine_ ? ScrollablePaneControl::HandleEvent(code, data) : Control::HandleEvent(code, data)) return true;
    switch (code) {
    case UIA::Event::Timer:
        if (state_ != EditState::Idle) {
            caretVisible_ = !caretVisible_;
            Invalidate();
        }
        return true;
    case UIA::Event::MouseButton:
    case UIA::Event::MouseMove:
        return HandleMouse(code, data);
    case UIA::Event::KeyDown:
        return HandleKey(*static_cast<const UIA::KeyEventData*>(data), data);
    case UIA::Event::DragOver:
    case UIA::Event::Drop:
        return HandleDrop(code, data);
    case UIA::Event::Character:
        if (state_ == EditState::Idle || readOnly_) return false;
        HandleTyping(*static_cast<const UIA::TextInputEventData*>(data));
        return true;
    default:
        return false;
    }
}

} // namespace MV::MGL
