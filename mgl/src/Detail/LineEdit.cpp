/*
 * Edits one line of text with a caret and a selection, all positions counted in char16_t units.
 * The selection runs between anchor_, which stays put, and end_, which follows the caret, in
 * either order; -1 in both means none. Inserting and deleting remove a selection first.
 */
#include "mgl/src/Detail/LineEdit.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

void LineEdit::SetText(std::u16string text) {
    text_ = std::move(text);
    // The caret keeps its index, cut to the new length.
    caret_ = std::clamp(caret_, 0, static_cast<std::int32_t>(text_.size()));
    ClearSelection();
}

void LineEdit::SetCaret(std::int32_t caret) {
    caret_ = std::clamp(caret, 0, static_cast<std::int32_t>(text_.size()));
}

// With anchor_ 4 and end_ 1 in "hello" the selection is 1 to 4, "ell".
std::int32_t LineEdit::SelectionStart() const {
    return std::clamp(std::min(anchor_, end_), 0, static_cast<std::int32_t>(text_.size()));
}

std::int32_t LineEdit::SelectionStop() const {
    return std::clamp(std::max(anchor_, end_), 0, static_cast<std::int32_t>(text_.size()));
}

std::u16string LineEdit::SelectedText() const {
    if (!HasSelection()) return {};
    return text_.substr(static_cast<std::size_t>(SelectionStart()),
                        static_cast<std::size_t>(SelectionStop() - SelectionStart()));
}

void LineEdit::SelectAll() {
    anchor_ = 0;
    end_ = static_cast<std::int32_t>(text_.size());
    caret_ = end_;
}

void LineEdit::ClearSelection() {
    anchor_ = -1;
    end_ = -1;
}

void LineEdit::MoveTo(std::int32_t caret, bool extend) {
    caret = std::clamp(caret, 0, static_cast<std::int32_t>(text_.size()));
    if (extend) {
        // Only the first extending move sets the anchor, from the old caret, so this must come
        // before caret_ changes.
        if (anchor_ < 0) anchor_ = caret_;
        end_ = caret;
    } else {
        ClearSelection();
    }
    caret_ = caret;
}

bool LineEdit::DeleteSelection() {
    if (!HasSelection()) return false;
    const std::int32_t start = SelectionStart();
    text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelectionStop() - start));
    caret_ = start;
    ClearSelection();
    return true;
}

// Deleting the selection puts the caret at its start: 7 typed over a fully selected "12.5" leaves
// "7" with the caret at 1.
void LineEdit::Insert(std::u16string_view text) {
    (void)DeleteSelection();
    text_.insert(static_cast<std::size_t>(caret_), text);
    caret_ += static_cast<std::int32_t>(text.size());
}

bool LineEdit::DeleteBackward() {
    if (DeleteSelection()) return true;
    if (caret_ <= 0) return false;
    text_.erase(static_cast<std::size_t>(caret_ - 1), 1);
    --caret_;
    return true;
}

bool LineEdit::DeleteForward() {
    if (DeleteSelection()) return true;
    if (caret_ >= static_cast<std::int32_t>(text_.size())) return false;
    text_.erase(static_cast<std::size_t>(caret_), 1);
    return true;
}

} // namespace MV::MGL::DETAIL
