#pragma once
// One line of editable text with a caret and a selection, as the value and text edits keep it: caret moves, the
// selection from an anchor, typing over the selection and deleting. Positions are in characters.

#include "uia/keys/KeyCodes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace MV::MGL::DETAIL {

// The keys the edits read, in the layer's codes: Return, and the letters that copy, paste and cut with Ctrl.
namespace EditKey {
using namespace UIA::Key;
constexpr std::uint32_t Return = UIA::Key::Enter;
constexpr std::uint32_t Copy = 'C', Paste = 'V', Cut = 'X';
} // namespace EditKey

class LineEdit {
public:
    [[nodiscard]] const std::u16string& GetText() const { return text_; }
    void SetText(std::u16string text);
    [[nodiscard]] std::int32_t GetCaret() const { return caret_; }
    void SetCaret(std::int32_t caret);
    [[nodiscard]] std::int32_t GetAnchor() const { return anchor_; }
    [[nodiscard]] std::int32_t GetSelectionEnd() const { return end_; }

    [[nodiscard]] bool HasSelection() const { return anchor_ >= 0 && anchor_ != end_; }
    [[nodiscard]] std::int32_t SelectionStart() const;
    [[nodiscard]] std::int32_t SelectionStop() const;
    [[nodiscard]] std::u16string SelectedText() const;
    void SelectAll();
    void ClearSelection();
    // Moves the caret; with extend the selection grows from the anchor (set to the caret when there is none).
    void MoveTo(std::int32_t caret, bool extend);
    // Replaces the selection, or inserts at the caret; the caret ends after the inserted text.
    void Insert(std::u16string_view text);
    // The selection, else the character before (backward) or at (forward) the caret. False when nothing went.
    bool DeleteBackward();
    bool DeleteForward();
    bool DeleteSelection();

private:
    std::u16string text_;
    std::int32_t caret_ = 0;
    std::int32_t anchor_ = -1;
    std::int32_t end_ = -1;
};

} // namespace MV::MGL::DETAIL
