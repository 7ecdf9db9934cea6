#pragma once
// The library's text field: one line that scrolls sideways to keep the caret in view, or word-wrapped lines that
// scroll vertically in the control's pane. An edit starts with the mouse or BeginEditAt and ends with Return, Tab,
// focus loss or code (listeners hear 100001 with the text) or with Escape (the text from before the edit returns).
//
// Record after the common control record, version 6: the text panel record, u8 multi-line, u8 read-only, u8
// password, u8 trim wrapped spaces, u8 show disabled frame. Versions 1 to 5 are older layouts. The panel's text
// insets become the pane's margins when read, and
// are written back as they were read.

#include "mgl/src/Controls/ScrollablePaneControl.h"
#include "mgl/src/Detail/LineEdit.h"
#include "mgl/src/Detail/TextPanelItem.h"

#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

#include <optional>
#include <string>

namespace MV::MGL {

// Notification 100001: what ended the edit (1100 for a key, 0 for code or focus loss), its event's data, the text.
struct TextEditEventData {
    std::int32_t cause = 0;
    void* source = nullptr;
    const char16_t* text = nullptr;
};

class TextEditControl : public ScrollablePaneControl, public UIA::DropSource {
public:
    static constexpr std::int32_t kNewestVersion = 6;
    static constexpr std::int32_t kBlinkTimer = 0;
    // The caret changes phase on every 11th tick.
    static constexpr std::int32_t kBlinkDivider = 10;
    // Width and height of a character when there is no font.
    static constexpr std::int32_t kFontlessCell = 8;

    enum class EditState : std::int32_t { Idle = 0, Editing = 1, Selecting = 2 };

    // A press must be held this long before a move drags the selection out.
    static constexpr std::uint32_t kDragHoldMilliseconds = 200;

    TextEditControl();
    ~TextEditControl() override;

    // Whether new text edits let their selected text be dragged out; true until the application says otherwise.
    static void SetDragOutDefault(bool on);
    [[nodiscard]] static bool GetDragOutDefault();
    void SetDragOut(bool on) { dragOut_ = on; }
    [[nodiscard]] bool IsDragOut() const { return dragOut_; }
    // A point (form coordinates) may start a drag when it lies on the selected text of an edit in progress.
    bool CanStartDrag(const UIA::MouseEventData& record) override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetEnabled(bool enabled) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    void OnFocusLost() override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    [[nodiscard]] std::int32_t GetLineStepY() const override { return LineHeight(); }

    // Inserts at a position of the text and returns the position after the inserted string.
    virtual std::int32_t InsertText(std::u16string& text, std::u16string_view insert, std::int32_t position);
    // The character index under a point in form coordinates; atLineEnd tells a wrapped line's end from the start
    // of the next line.
    [[nodiscard]] virtual std::int32_t CaretFromPoint(GP::Point point, bool& atLineEnd) const;

    void SetText(std::u16string_view text);
    // As SetText, except that an edit in progress keeps its text unless the new one differs from its start.
    void UpdateText(std::u16string_view text);
    [[nodiscard]] const std::u16string& GetText() const { return item_.GetText(); }
    void SetFont(std::int32_t fontId);
    [[nodiscard]] Font* GetFont() const { return item_.GetFont(); }
    // The background panel item's kind, picture and colour; a change refits, clears the selection and redraws.
    void SetBackgroundType(std::int32_t kind);
    void SetBackgroundPicture(std::uint32_t id);
    void SetBackgroundColour(std::uint32_t argb);
    void SetHorizontalAlignment(std::int32_t align);
    void SetVerticalAlignment(std::int32_t align);
    void SetTextInsetTop(std::int32_t pixels);
    void SetMultiLine(bool on);
    void SetReadOnly(bool on);
    void SetPassword(bool on) { password_ = on; }
    void SetTrimWrappedSpaces(bool on) { trimWrappedSpaces_ = on; }
    void SetFrameIndex(std::int32_t index);
    [[nodiscard]] DETAIL::TextPanelItem& GetTextPanelItem() { return item_; }
    bool BeginEditAt(GP::Point point);
    void EndEdit(std::int32_t cause, void* source);
    void EndEditNow() { EndEdit(0, nullptr); }
    [[nodiscard]] bool HasSelection() const { return line_.HasSelection(); }
    void SelectAll();
    // The release of a press that opened the edit elsewhere (a list's cell) keeps the selection as it is.
    void SkipNextRelease() { ignoreNextRelease_ = true; }

    // Line model: starts and widths are recomputed from the text each time.
    [[nodiscard]] std::optional<std::int32_t> NextLine(std::int32_t start, std::int32_t& count, std::int32_t* width,
                                                       std::optional<std::int32_t> limit = std::nullopt) const;
    [[nodiscard]] std::int32_t LineHeight() const;
    [[nodiscard]] std::int32_t LineStart(std::int32_t line) const;
    [[nodiscard]] std::optional<std::int32_t> LineAtY(std::int32_t y) const;
    void CaretLine(std::int32_t& line, std::int32_t& start) const;
    [[nodiscard]] std::int32_t LineCount() const;
    [[nodiscard]] std::int32_t TextHeight(std::optional<std::int32_t> limit) const;
    void ScrollToLine(std::int32_t line);
    void ScrollToCaret();
    void GetPreferredSize(std::int32_t minWidth, std::int32_t minHeight, std::int32_t maxWidth, std::int32_t maxHeight,
                          std::int32_t& width, std::int32_t& height) const;
    void Refit();

    [[nodiscard]] EditState GetEditState() const { return state_; }
    [[nodiscard]] std::int32_t GetCaret() const { return line_.GetCaret(); }
    [[nodiscard]] bool IsCaretAtLineEnd() const { return caretAtLineEnd_; }
    [[nodiscard]] const DETAIL::LineEdit& GetLine() const { return line_; }
    [[nodiscard]] bool IsMultiLine() const { return multiLine_; }
    [[nodiscard]] bool IsReadOnly() const { return readOnly_; }
    [[nodiscard]] bool IsPassword() const { return password_; }
    [[nodiscard]] bool IsTrimmingWrappedSpaces() const { return trimWrappedSpaces_; }
    [[nodiscard]] std::int32_t GetFirstVisible() const { return firstVisible_; }

private:
    void Changed();
    void TextReplaced(std::u16string_view text);
    void Cancel(void* data);
    bool HandleMouse(std::uint32_t code, void* data);
    // The steps of HandleMouse: a move while selecting, and the left button in each state of the edit.
    bool MouseMoved(const UIA::MouseEventData& mouse);
    void PlaceCaret(const UIA::MouseEventData& mouse);
    void BeginSelecting(const UIA::MouseEventData& mouse);
    void LeftButtonWhileIdle(const UIA::MouseButtonEventData& button, void* data);
    void LeftButtonWhileEditing(const UIA::MouseButtonEventData& button);
    bool HandleDrop(std::uint32_t code, void* data);
    void DragOut();
    bool HandleKey(const UIA::KeyEventData& key, void* data);
    // A key that moves the caret, with where the caret stood when it came.
    struct CaretKey {
        std::uint32_t code = 0;
        bool shift = false;
        bool ctrl = false;
        std::int32_t caret = 0;
        std::int32_t length = 0;
        std::int32_t lineIndex = 0; // the caret's line and its first character (multi-line only)
        std::int32_t lineStart = 0;
    };
    void ClipboardKey(std::uint32_t code);
    // The text changed: it is shown and the caret kept in view. Both give true, the key taken.
    bool Edited();
    bool CaretMoved();
    bool HomeKey(const CaretKey& k);
    bool EndKey(const CaretKey& k);
    bool UpDownKey(const CaretKey& k);
    bool LeftKey(const CaretKey& k);
    bool RightKey(const CaretKey& k);
    void HandleTyping(std::u16string text);
    bool Copy() const;
    void Paste();
    [[nodiscard]] std::u16string ShownText() const;
    [[nodiscard]] std::int32_t LineEnd(std::int32_t line, std::int32_t start) const;
    [[nodiscard]] std::int32_t TextWidth(std::u16string_view text) const;
    [[nodiscard]] std::int32_t HitX(std::u16string_view text, std::int32_t x) const;
    void MoveCaret(std::int32_t caret, bool shift);
    void PaintMultiLine(UIA::Picture& picture, const Font& font, const std::u16string& shown);
    void PaintSingleLine(UIA::Picture& picture, const Font& font, const std::u16string& shown);
    void DrawRuns(UIA::Picture& picture, const Font& font, std::u16string_view line, std::int32_t lineStart,
                  std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t right) const;

    DETAIL::TextPanelItem item_;
    bool readOnly_ = false;
    bool multiLine_ = false;
    bool password_ = false;
    bool dragOut_ = true;
    bool showDisabledFrame_ = false;
    std::u16string savedText_;
    EditState state_ = EditState::Idle;
    DETAIL::LineEdit line_;
    std::int32_t firstVisible_ = 0;
    std::int32_t frameIndex_ = 0;
    bool caretVisible_ = false;
    bool caretAtLineEnd_ = false;
    bool blinkTimerRunning_ = false;
    bool trimWrappedSpaces_ = false;
    bool ignoreNextRelease_ = false;
    bool pendingFontSettings_ = false;
    std::int32_t pendingHighlightGlyphs_ = 0;
    std::uint32_t pendingColour_ = 0;
    std::int32_t pendingCursor_ = 0;
    // The panel's text insets as stored: the pane's margins while attached, written back as they were read.
    std::int32_t storedInsets_[4] = {0, 0, 0, 0};
};

} // namespace MV::MGL
