#pragma once
// The single-line text editor: one UTF-16 text in one line inside the content box, scrolled sideways to keep the
// caret in view, with a blinking caret, a selection made with the pointer or Shift and the arrows, the usual
// editing keys, the clipboard, dragging the selection out and dropping text in. It edits while it is the Pane's
// input widget (a press on it or Return makes it so); the edit ends when it stops being that (a press elsewhere,
// Return, Tab, Escape). Positions count UTF-16 code units.

#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/widgets/Widget.h"

#include "uia/clipboard/ClipBoardFormat.h"

#include <functional>
#include <string>

namespace MV::MWL {

class TextEdit : public WidgetTemplate<TextEdit> {
public:
    TextEdit();
    ~TextEdit() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"TextEdit"; }
    TextEdit& Init(std::u16string_view text, const char* styleClass);

    // A notifying change reports the text, and commits it at once while not editing.
    void SetText(std::u16string_view text, bool notify);
    [[nodiscard]] const std::u16string& GetText() const { return text_; }
    void SetCaret(std::int32_t position, bool extend);
    [[nodiscard]] std::int32_t GetCaret() const { return caret_; }
    [[nodiscard]] std::int32_t GetAnchor() const { return anchor_; }
    [[nodiscard]] std::int32_t GetFirstVisible() const { return firstVisible_; }
    [[nodiscard]] bool HasSelection() const { return anchor_ != -1 && anchor_ != selectionEnd_; }
    // [lo, hi), or the caret twice without a selection.
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> GetSelection() const;
    [[nodiscard]] std::int32_t GetCursorWidth() const { return cursorWidth_; }
    [[nodiscard]] bool IsCaretShown() const { return caretShown_; }
    void SelectAll();
    // Only the characters before the first control character, through the input filter.
    void InsertText(std::u16string_view text);
    bool DeleteSelection();
    void Backspace();
    void DeleteForward();
    void Copy();
    void Cut();
    void Paste();

    [[nodiscard]] std::int32_t CharIndexAt(GP::Point point) const;
    bool IsPointInSelection(GP::Point point);
    void StartTextDrag();
    bool OnTextDrop(UIA::DragDropReceiveEventData& data, UIA::TextClipBoardFormat& format);
    void RestartCaret();
    void PaintText(PaintContext& context);
    [[nodiscard]] std::int32_t MeasureText(std::u16string_view text, std::int32_t count) const;
    [[nodiscard]] std::int32_t CharsInWidth(std::u16string_view text, std::int32_t width, bool stopBefore) const;

    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    bool OnKey(std::uint32_t code, void* data) override;
    void OnTimer() override;
    void OnInputChanged() override;
    void ApplyStyle() override;

    std::function<void()> onEditStarted;
    std::function<void(const std::u16string&)> onTextChanged;
    std::function<void()> onEditEnded;
    std::function<void(bool shift)> onTab;
    // The edit ended with a text other than at its start, or a notifying change was made while not editing.
    std::function<void(const std::u16string&)> onCommit;
    // Maps a point to a character position for the pointer and the drops.
    std::function<std::int32_t(const GP::Point&)> charIndexAt;
    // Applied to every text before it is inserted; may change it.
    std::function<void(std::u16string&)> inputFilter;

private:
    void ClearSelection();
    // The caret moved: bring it into view.
    void ScrollToCaret();
    void MoveCaretTo(std::int32_t target);
    bool EditKey(std::uint32_t code, void* data);
    bool IdleKey(std::uint32_t code, void* data);
    void EndEdit();
    [[nodiscard]] GP::Rect Inner() const;
    [[nodiscard]] std::int32_t TextOffset() const;
    [[nodiscard]] std::u16string_view Visible() const;
    [[nodiscard]] std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }
    [[nodiscard]] std::int32_t Clamp(std::int32_t p) const { return std::min(Length(), std::max(p, 0)); }

    std::u16string text_;
    std::u16string textAtStart_;
    std::int32_t firstVisible_ = 0;
    std::int32_t caret_ = 0;
    std::int32_t anchor_ = -1;
    std::int32_t selectionEnd_ = -1;
    std::int32_t dragScroll_ = 0;
    bool caretShown_ = false;
    bool clickPlacesCaret_ = true;
    std::int32_t cursorWidth_ = 1;
    mutable PanelDrawer drawer_;
};

} // namespace MV::MWL
