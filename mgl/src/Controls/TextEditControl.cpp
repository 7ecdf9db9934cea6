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

namespace Key {
using namespace UIA::Key;
constexpr std::uint32_t Return = UIA::Key::Enter;
// Letters with Ctrl: copy, paste and cut.
constexpr std::uint32_t Copy = 'C', Paste = 'V', Cut = 'X';
} // namespace Key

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
    const std::uint32_t code = key.key & Key::KeyMask;
    const bool shift = (key.key & UIA::Modifier::Shift) != 0;
    const bool ctrl = (key.key & UIA::Modifier::Ctrl) != 0;
    if (readOnly_) return false;
    if (state_ == EditState::Idle) {
        if (ctrl && code == Key::Copy && key.firstPress && line_.HasSelection()) {
            (void)Copy();
            return true;
        }
        return false;
    }
    const auto length = static_cast<std::int32_t>(line_.GetText().size());
    line_.SetCaret(std::min(line_.GetCaret(), length));
    if (state_ == EditState::Editing && ctrl && (code == Key::Copy || code == Key::Paste || code == Key::Cut)) {
        if (code == Key::Copy) (void)Copy();
        if (code == Key::Paste) Paste();
        // A cut whose text could not reach the clipboard deletes nothing.
        if (code == Key::Cut && Copy()) {
            (void)line_.DeleteSelection();
            (void)item_.SetText(line_.GetText());
            Invalidate();
        }
        return true;
    }
    const std::int32_t caret = line_.GetCaret();
    auto edited = [&] {
        (void)item_.SetText(line_.GetText());
        if (multiLine_) ScrollToCaret();
        Invalidate();
        return true;
    };
    std::int32_t lineIndex = 0, lineStart = 0;
    if (multiLine_) CaretLine(lineIndex, lineStart);
    switch (code) {
    case Key::Escape:
        if (key.firstPress) Cancel(data);
        return true;
    case Key::Backspace:
        caretAtLineEnd_ = false;
        (void)line_.DeleteBackward();
        return edited();
    case Key::Return:
        if (multiLine_ && !ctrl) return false;
        [[fallthrough]];
    case Key::Tab:
        if (key.firstPress) EndEdit(static_cast<std::int32_t>(UIA::Event::KeyDown), data);
        return true;
    case Key::Delete:
        caretAtLineEnd_ = false;
        (void)line_.DeleteForward();
        return edited();
    case Key::Home:
        if (caret == 0) {
            if (!shift) line_.ClearSelection();
            Invalidate();
            return true;
        }
        caretAtLineEnd_ = false;
        MoveCaret(multiLine_ && !ctrl ? lineStart : 0, shift);
        if (multiLine_) ScrollToCaret();
        Invalidate();
        return true;
    case Key::End:
        if (caret == length) {
            if (shift || !line_.HasSelection()) return false;
            line_.ClearSelection();
            Invalidate();
            return true;
        }
        if (multiLine_ && !ctrl) {
            const std::int32_t end = LineEnd(lineIndex, lineStart);
            caretAtLineEnd_ = end < length && line_.GetText()[static_cast<std::size_t>(end)] != u'\n';
            MoveCaret(end, shift);
        } else {
            caretAtLineEnd_ = false;
            MoveCaret(length, shift);
        }
        if (multiLine_) ScrollToCaret();
        Invalidate();
        return true;
    case Key::Up:
    case Key::Down: {
        if (!multiLine_) return false;
        const std::int32_t target = lineIndex + (code == Key::Up ? -1 : 1);
        if (target < 0 || target >= LineCount()) return true;
        const std::u16string& text = line_.GetText();
        const std::int32_t offset = TextWidth(std::u16string_view(text).substr(
            static_cast<std::size_t>(lineStart), static_cast<std::size_t>(caret - lineStart)));
        const std::int32_t start = LineStart(target);
        const std::int32_t end = LineEnd(target, start);
        const std::int32_t hit = HitX(
            std::u16string_view(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
            offset);
        caretAtLineEnd_ = start + hit >= end && end < length && text[static_cast<std::size_t>(end)] != u'\n';
        MoveCaret(std::min(start + hit, end), shift);
        ScrollToLine(target);
        Invalidate();
        return true;
    }
    case Key::Left:
        if (caret == 0) {
            if (!shift) line_.ClearSelection();
            Invalidate();
            return true;
        }
        if (multiLine_ && caret == lineStart && !caretAtLineEnd_ && lineIndex > 0 &&
            line_.GetText()[static_cast<std::size_t>(caret - 1)] != u'\n') {
            caretAtLineEnd_ = true;
        } else {
            caretAtLineEnd_ = false;
            MoveCaret(caret - 1, shift);
        }
        if (multiLine_) ScrollToCaret();
        Invalidate();
        return true;
    case Key::Right:
        if (caret == length) {
            if (shift || !line_.HasSelection()) return false;
            line_.ClearSelection();
            Invalidate();
            return true;
        }
        if (multiLine_ && caretAtLineEnd_) {
            caretAtLineEnd_ = false;
        } else {
            MoveCaret(caret + 1, shift);
            if (multiLine_) {
                std::int32_t nextLine = 0, nextStart = 0;
                CaretLine(nextLine, nextStart);
                caretAtLineEnd_ = nextStart == caret + 1 && nextLine > lineIndex &&
                                  line_.GetText()[static_cast<std::size_t>(caret)] != u'\n';
            }
        }
        if (multiLine_) ScrollToCaret();
        Invalidate();
        return true;
    default:
        return false;
    }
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
    auto* mouse = static_cast<UIA::MouseEventData*>(data);
    bool atEnd = false;
    const auto caretHere = [&] { return CaretFromPoint({mouse->x, mouse->y}, atEnd); };
    if (code == UIA::Event::MouseMove) {
        if (state_ != EditState::Selecting) return false;
        if (line_.GetAnchor() < 0) line_.MoveTo(line_.GetCaret(), true);
        const std::int32_t before = line_.GetCaret();
        line_.MoveTo(caretHere(), true);
        caretAtLineEnd_ = atEnd;
        if (line_.GetCaret() != before) {
            if (multiLine_) ScrollToCaret();
            Invalidate();
        }
        return true;
    }
    auto* button = static_cast<UIA::MouseButtonEventData*>(data);
    if (button->button != UIA::MouseButtonBit::Left) return false;
    const bool press = button->action == UIA::ButtonAction::Pressed;
    const bool doubleClick = button->action == UIA::ButtonAction::DoubleClick;
    const bool release = button->action == UIA::ButtonAction::Released;
    const auto beginSelecting = [&] {
        Control::SetCapture();
        state_ = EditState::Selecting;
        line_.SetText(item_.GetText());
        line_.SetCaret(caretHere());
        caretAtLineEnd_ = atEnd;
        line_.ClearSelection();
        caretVisible_ = true;
        Invalidate();
    };
    switch (state_) {
    case EditState::Idle:
        if (press) {
            savedText_ = item_.GetText();
            caretAtLineEnd_ = false;
            beginSelecting();
        } else if (doubleClick) {
            savedText_ = item_.GetText();
            caretAtLineEnd_ = false;
            SelectAll();
            state_ = EditState::Editing;
            GrabKeyboard();
            if (GetGestureDepth() == 0) BeginGesture(static_cast<std::int32_t>(UIA::Event::MouseButton), data);
            ignoreNextRelease_ = true;
            Invalidate();
        }
        return true;
    case EditState::Editing:
        if (press) {
            beginSelecting();
        } else if (doubleClick) {
            SelectAll();
            ignoreNextRelease_ = true;
            Invalidate();
        } else if (release) {
            if (ignoreNextRelease_) {
                ignoreNextRelease_ = false;
            } else {
                line_.SetCaret(caretHere());
                caretAtLineEnd_ = atEnd;
                line_.ClearSelection();
                caretVisible_ = true;
                Invalidate();
            }
        }
        return true;
    case EditState::Selecting:
        if (release) {
            (void)Control::ReleaseCapture();
            state_ = EditState::Editing;
            GrabKeyboard();
            if (GetGestureDepth() == 0) BeginGesture(static_cast<std::int32_t>(UIA::Event::MouseButton), data);
        } else if (doubleClick) {
            SelectAll();
            ignoreNextRelease_ = true;
            Invalidate();
        }
        return true;
    }
    return true;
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
