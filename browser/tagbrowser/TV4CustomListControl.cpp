/*
 * Shows presets as rows of number, name and rating, and reports selecting, activating, rating and
 * renaming as signals. The selection is an ordered set of row indices, not of items, so code that
 * replaces or reorders the rows must clear or remap it. HandleEvent takes rating clicks, presses
 * on a multiple selection and Enter before the base list sees the rest. Names are typed into a
 * separate text control laid over the name cell: StartEditing opens it, and its notifications
 * reach OnControlEvent, which closes it through FinishRename. SetNameEditor has to come first, or
 * no editing starts.
 */
#include "browser/tagbrowser/TV4CustomListControl.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include <algorithm>
#include <cwctype>

namespace MV::TAV::GUI {
namespace {

// Indexed by data column, so the order must match the column constants.
constexpr const char16_t* kTitles[TV4CustomListControl::kColumnCount] = {u"#", u"Presetname", u"Rating"};
// The text a new entry's name editor opens with, selected, so that typing replaces it.
constexpr const char16_t* kNewEntryName = u"new preset";

// The stars start this far into the rating cell; a click within the first tenth of a star counts as none.
constexpr std::int32_t kStarInset = 4;
constexpr float kNoRatingFraction = 0.1f;
// A star is a diamond this many pixels across, the stars this far apart; lit ones in the accent colour.
constexpr std::int32_t kStarSize = 9;
// DrawCell places the stars by this pitch and RatingAt divides by it, so a click and the drawn
// star agree only while both use the same value.
constexpr std::int32_t kStarPitch = 12;
constexpr std::uint32_t kStarLit = 0xFFFFAE3B;
constexpr std::uint32_t kStarDark = 0xFF4A4F58;

std::u16string UpperCased(const std::u16string& text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

// Draws one horizontal line per pixel row, widest in the middle. With size 9, half is 4: the top
// line is 1 pixel wide at left + 4, the middle one 9 pixels wide from left, the bottom one 1 pixel
// again. An odd size keeps the diamond symmetric.
void DrawStar(UIA::Picture& picture, std::int32_t left, std::int32_t top, std::uint32_t colour) {
    const std::int32_t half = kStarSize / 2;
    for (std::int32_t dy = -half; dy <= half; ++dy) {
        const std::int32_t w = half - std::abs(dy);
        picture.DrawHorizontalLine(left + half - w, top + half + dy, 2 * w + 1, colour);
    }
}

} // namespace

TV4CustomListControl::TV4CustomListControl()
    : ListControlCustomControls(kColumnCount) {
    SetSelectionMode(MGL::DETAIL::SelectionMode::Multiple);
}

// The old indices would point at unrelated presets, so the selection is dropped. The rows appear
// in the order given; an earlier sort is not applied again.
void TV4CustomListControl::SetRows(std::deque<ResultRow> newRows) {
    rows = std::move(newRows);
    selection.clear();
    Invalidate(0);
}

std::int32_t TV4CustomListControl::FindRowOfItem(MV::DB::Item item) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == item) return static_cast<std::int32_t>(i);
    return -1;
}

MV::DB::Item TV4CustomListControl::GetItemAt(std::int32_t index) const {
    if (index < 0 || index >= GetRowCount()) return {};
    return rows[static_cast<std::size_t>(index)].item;
}

// Counts through the selection from the top row down; a negative n counts as 0. With rows 2, 5 and
// 9 selected, n = 1 gives the item of row 5. The set is ascending, so the first index past the
// last row ends the search, and an empty item comes back.
MV::DB::Item TV4CustomListControl::GetSelectedItem(std::int32_t n) const {
    std::int32_t wanted = std::max(n, 0);
    for (std::int32_t row : selection) {
        if (row >= GetRowCount()) break;
        if (wanted-- == 0) return GetItemAt(row);
    }
    return {};
}

// Widths are given by data column, but the base list sets them by display column, so each is
// translated first.
void TV4CustomListControl::SetColumnWidths(std::int32_t number, std::int32_t name, std::int32_t rating) {
    SetColumnWidth(GetDisplayColumn(kNumberColumn), number);
    SetColumnWidth(GetDisplayColumn(kNameColumn), name);
    SetColumnWidth(GetDisplayColumn(kRatingColumn), rating);
}

// Reorders the rows themselves, so row indices held from before the call no longer fit. An unknown
// key changes nothing. Names compare without regard to case, and rows that compare equal may end
// up in any order.
void TV4CustomListControl::SortBy(std::int32_t key, bool descending) {
    if (key < kNumberColumn || key > kRatingColumn) return;
    sortKey = key;
    sortDescending = descending;
    auto less = [key](const ResultRow& a, const ResultRow& b) {
        switch (key) {
        case kNumberColumn:
            return a.number < b.number;
        case kRatingColumn:
            return a.rating < b.rating;
        default:
            return UpperCased(a.name) < UpperCased(b.name);
        }
    };
    // The selection names rows by place: it follows its presets to their new places.
    std::set<std::int32_t> selectedItems;
    for (std::int32_t row : selection)
        if (row < GetRowCount()) selectedItems.insert(rows[static_cast<std::size_t>(row)].item.Row());
    // Descending swaps the arguments instead of negating the result: a negated "less" would be
    // true for equal rows, which std::sort does not allow.
    if (descending)
        std::sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) { return less(b, a); });
    else
        std::sort(rows.begin(), rows.end(), less);
    selection.clear();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (selectedItems.contains(rows[i].item.Row())) selection.insert(static_cast<std::int32_t>(i));
    Invalidate(0);
}

// Builds the set from the existing rows, so stale indices past the end drop out as well.
void TV4CustomListControl::InvertSelection() {
    std::set<std::int32_t> flipped;
    for (std::int32_t row = 0; row < GetRowCount(); ++row)
        if (!selection.contains(row)) flipped.insert(row);
    selection = std::move(flipped);
    Invalidate(0);
}

// A number of -1 stands for none, and the zero-based row index is shown instead. The text is
// padded with zeros to three digits, or to as many as the row count has: 7 becomes "007" among 50
// rows and "0007" among 1200. The row must exist; GetCellValue checks that.
std::u16string TV4CustomListControl::NumberText(std::int32_t row) const {
    const std::int32_t number = rows[static_cast<std::size_t>(row)].number;
    std::u16string digits;
    for (char c : std::to_string(number == -1 ? row : number))
        digits.push_back(static_cast<char16_t>(c));
    const std::size_t width = std::max<std::size_t>(3, std::to_string(rows.size()).size());
    if (digits.size() < width) digits.insert(0, width - digits.size(), u'0');
    return digits;
}

// Neither checks the range nor repaints. Readers of the selection therefore test the indices
// against the row count.
void TV4CustomListControl::SetRowSelected(std::int32_t row, bool selected) {
    if (selected)
        selection.insert(row);
    else
        selection.erase(row);
}

bool TV4CustomListControl::IsRowSelected(std::int32_t row) const {
    return selection.contains(row);
}

std::u16string TV4CustomListControl::GetColumnTitle(std::int32_t dataColumn) const {
    return dataColumn >= 0 && dataColumn < kColumnCount ? kTitles[dataColumn] : std::u16string{};
}

void TV4CustomListControl::GetCellValue(std::int32_t row, std::int32_t dataColumn,
                                        MGL::AlphaNumericalValue& value) const {
    if (row < 0 || row >= GetRowCount()) {
        value.SetText({});
        return;
    }
    switch (dataColumn) {
    case kNumberColumn:
        value.SetText(NumberText(row));
        break;
    case kNameColumn:
        value.SetText(rows[static_cast<std::size_t>(row)].name);
        break;
    // The rating has no text; DrawCell paints it as stars.
    default:
        value.SetText({});
        break;
    }
}

std::int32_t TV4CustomListControl::GetColumnType(std::int32_t dataColumn) const {
    // Nothing is edited in place by the list itself.
    (void)dataColumn;
    return MGL::DETAIL::ColumnType::Plain;
}

void TV4CustomListControl::OnSortChanged(const SortSpecification& specification) {
    if (specification.empty()) return;
    // Only the first entry of the specification counts. It names a display column, while SortBy
    // takes a data column.
    SortBy(GetDataColumn(specification.front().first),
           specification.front().second == MGL::DETAIL::SortDirection::Descending);
}

bool TV4CustomListControl::Notify(std::uint32_t code, MGL::DETAIL::ListNotification& record) {
    if (code == MGL::DETAIL::ListNotify::CellPressed && record.data != nullptr) {
        const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(record.data);
        if (mouse->action == UIA::ButtonAction::DoubleClick) {
            // The press selects first; the activation acts on that selection.
            const bool handled = ListControlCustomControls::Notify(code, record);
            // If the base handling left the pressed row unselected, it becomes the only selected
            // one. When several rows remain selected, Activate does nothing.
            if (!IsRowSelected(record.row)) {
                DeselectAll(false);
                SetRowSelected(record.row, true);
            }
            Activate(mouse->modifiers);
            return handled;
        }
    }
    if (code == MGL::DETAIL::ListNotify::RowSelected) itemSelected.Emit(GetItemAt(record.row));
    return ListControlCustomControls::Notify(code, record);
}

// Takes x relative to the rating cell's left edge. At x = 5 the click is 1/12 of a star in and
// gives 0; x = 6 gives 1, and x = 16, where the second star begins, gives 2. Clicks beyond the
// last star give the maximum.
std::int32_t TV4CustomListControl::RatingAt(std::int32_t x) {
    const float stars = static_cast<float>(x - kStarInset) / static_cast<float>(kStarPitch);
    if (stars <= kNoRatingFraction) return 0;
    return std::min(static_cast<std::int32_t>(stars) + 1, kMaximumRating);
}

bool TV4CustomListControl::RateAt(const UIA::MouseButtonEventData& mouse) {
    if (mouse.button != UIA::MouseButtonBit::Left || mouse.action != UIA::ButtonAction::Pressed) return false;
    const MGL::DETAIL::Cell cell = GetCellAt({mouse.x, mouse.y});
    if (cell.row < 0 || cell.row >= GetRowCount() || cell.column < 0 || GetDataColumn(cell.column) != kRatingColumn)
        return false;
    const GP::Rect rect = GetCellRect(cell.row, cell.column);
    // The cell rectangle excludes both the scroll offset and the control's own position, so both
    // are taken off the mouse position.
    const std::int32_t rating = RatingAt(mouse.x - GetScrollX() - GetBounds().left - rect.left);
    ResultRow& row = rows[static_cast<std::size_t>(cell.row)];
    row.rating = rating;
    Invalidate(0);
    // The row already holds the new rating when listeners run. The signal is sent even if the
    // rating is the same as before.
    ratingChanged.Emit(row.item, rating);
    return true;
}

// Returns true only when the press is used up here: a plain left press on one row of a multiple
// selection. The right-button case changes the selection but returns false, so the base list still
// gets the press.
bool TV4CustomListControl::PressKeepsSelection(const UIA::MouseButtonEventData& mouse) {
    if (mouse.action != UIA::ButtonAction::Pressed) return false;
    const MGL::DETAIL::Cell cell = GetCellAt({mouse.x, mouse.y});
    const bool onRow = cell.row >= 0 && cell.row < GetRowCount() && cell.column >= 0;
    if (mouse.button == UIA::MouseButtonBit::Left && selection.size() > 1 && onRow && IsRowSelected(cell.row) &&
        (mouse.modifiers & (UIA::Modifier::Shift | UIA::Modifier::Ctrl)) == 0) {
        // The rows stay selected, and the press may still become their drag.
        (void)TrackDragStart(UIA::Event::MouseButton, &mouse);
        return true;
    }
    if (mouse.button == UIA::MouseButtonBit::Right && onRow && !IsRowSelected(cell.row)) {
        // A context menu acts on the row under the pointer.
        selection.clear();
        selection.insert(cell.row);
        Invalidate(0);
    }
    return false;
}

// True only when some other object holds the focus. Without a form, a host or a focus holder the
// list takes the keys itself. This keeps Enter typed in a focused name editor from also activating
// a preset.
bool TV4CustomListControl::KeyboardHeldElsewhere() {
    MGL::FormContainer* host = GetForm() != nullptr ? GetForm()->GetHost() : nullptr;
    const UIA::EventTarget* holder = host != nullptr ? host->GetFocusObject() : nullptr;
    return holder != nullptr && holder != this;
}

bool TV4CustomListControl::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& mouse = *static_cast<UIA::MouseButtonEventData*>(data);
        // Rating comes first, so a left press on a star cell sets the rating even when its row is
        // part of a multiple selection, and starts no drag.
        if (RateAt(mouse) || PressKeepsSelection(mouse)) return true;
    }
    if (code == UIA::Event::KeyDown && data != nullptr && !KeyboardHeldElsewhere()) {
        const auto* key = static_cast<const UIA::KeyEventData*>(data);
        // The installed handler sees every key first, modifier bits included, and can claim Enter
        // too.
        if (keyHandler && keyHandler(key->key)) return true;
        if ((key->key & UIA::Key::KeyMask) == UIA::Key::Enter) {
            Activate(key->key & ~UIA::Key::KeyMask);
            return true;
        }
    }
    return ListControlCustomControls::HandleEvent(code, data);
}

// Also serves to let go of the editor, with null. An edit in progress is forgotten: its pending
// handler is dropped without being called.
void TV4CustomListControl::SetNameEditor(MGL::TextEditControl* editor) {
    if (nameEditor != nullptr) nameEditor->RemoveListener(this);
    nameEditor = editor;
    renamingRow = kNotRenaming;
    pendingName = nullptr;
    if (nameEditor == nullptr) return;
    nameEditor->AddListener(this);
    nameEditor->SetVisible(false);
    nameEditor->SetEnabled(false);
}

void TV4CustomListControl::StartRename(std::int32_t row) {
    if (row < 0 || row >= GetRowCount()) return;
    StartEditing(row, rows[static_cast<std::size_t>(row)].name);
}

void TV4CustomListControl::StartEditing(std::int32_t row, const std::u16string& text) {
    if (nameEditor == nullptr) return;
    // Scrolling comes first because the editor's position below is computed from the scroll
    // offset.
    ScrollRowIntoView(std::max(row, 0));
    nameEditor->SetText(text);
    nameEditor->SetVisible(true);
    nameEditor->SetEnabled(true);
    // Over the name cell, in the coordinates of the form both sit on; the editor keeps its height.
    const GP::Rect cell = GetCellRect(std::max(row, 0), GetDisplayColumn(kNameColumn));
    const GP::Rect own = nameEditor->GetBounds();
    const std::int32_t left = GetBounds().left + cell.left + GetScrollX();
    // Centres the editor on the row: with a cell 24 high and an editor 18 high it sits 3 pixels
    // below the cell's top.
    const std::int32_t top = GetBounds().top + cell.top + GetScrollY() + (cell.Height() - own.Height()) / 2;
    nameEditor->SetBounds({left, top, left + cell.Width(), top + own.Height()});
    nameEditor->BringToFront();
    // Set before editing begins, because FinishRename ignores an edit's end while no row is being
    // renamed.
    renamingRow = row;
    (void)nameEditor->BeginEditAt({left + 1, top + 1});
    nameEditor->SelectAll();
    nameEditor->Invalidate();
}

// Appends a provisional row without an item and opens the editor on it. With 12 rows present it
// gets index 12 and number 13. The handler later receives the typed name, or an empty text if the
// entry was given up.
void TV4CustomListControl::AddNewPresetRow(std::function<void(const std::u16string&)> handler) {
    const auto row = static_cast<std::int32_t>(rows.size());
    ResultRow added;
    added.number = row + 1;
    rows.push_back(std::move(added));
    Invalidate(0);
    // The new row at the top, as far as the rows reach.
    ScrollTo(GetScrollX(), -GetDefaultRowHeight() * row, false);
    selection.clear();
    selection.insert(row);
    StartEditing(row, kNewEntryName);
    // Stored last, so that an edit ending while StartEditing runs cannot use up the new handler.
    pendingName = std::move(handler);
}

void TV4CustomListControl::FinishRename(bool givenUp) {
    if (renamingRow == kNotRenaming || nameEditor == nullptr) return;
    const std::int32_t row = renamingRow;
    // Cleared before anything else happens: a gesture end that follows the action, or one raised
    // by hiding the editor, then returns at the top and the name is reported once.
    renamingRow = kNotRenaming;
    const std::u16string text = nameEditor->GetText();
    nameEditor->SetVisible(false);
    nameEditor->SetEnabled(false);
    if (pendingName) {
        // Taken first: the handler refills the list, and may start another entry.
        const auto handler = std::move(pendingName);
        pendingName = nullptr;
        handler(givenUp ? std::u16string() : text);
        return;
    }
    if (row >= 0 && row < GetRowCount()) renameRequested.Emit(rows[static_cast<std::size_t>(row)].item, text);
}

bool TV4CustomListControl::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (nameEditor != nullptr && controlId == nameEditor->GetId()) {
        // The edit ended (Return, a click elsewhere: the action comes first) or was given up (Escape: only the end
        // of the gesture comes): either way the editor goes.
        if (code == MGL::Notify::Action || code == MGL::Notify::GestureEnd)
            FinishRename(code == MGL::Notify::GestureEnd);
        // All of the editor's notifications stop here, including those that do not end the edit;
        // the base list never gets them.
        return true;
    }
    return ListControlCustomControls::OnControlEvent(controlId, code, data);
}

void TV4CustomListControl::SetForm(MGL::Form* form) {
    ListControlCustomControls::SetForm(form);
    // The columns fit the width; only the rows scroll.
    SetHorizontalScrollBarMode(MGL::DETAIL::PaneBar::Never);
    // Rows are dragged out (to tags, or to another place in the list) and files are dropped on them.
    SetCellsDraggable(true);
    SetDropOnCells(true);
}

void TV4CustomListControl::DetachFromForm() {
    // Removes this list as the editor's listener while the form is still attached.
    SetNameEditor(nullptr);
    ListControlCustomControls::DetachFromForm();
}

// Needs exactly one selected row, and an item that is valid; otherwise nothing is sent.
void TV4CustomListControl::Activate(std::uint32_t modifiers) {
    if (selection.size() != 1) return;
    const MV::DB::Item item = GetItemAt(*selection.begin());
    if (item.IsValid()) itemActivated.Emit(item, modifiers);
}

void TV4CustomListControl::DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column,
                                    const GP::Rect& rect) {
    ListControlCustomControls::DrawCell(picture, row, column, rect);
    if (GetDataColumn(column) != kRatingColumn || row < 0 || row >= GetRowCount()) return;
    // Clamped for drawing only; the stored rating is left as it is.
    const std::int32_t rating = std::clamp(rows[static_cast<std::size_t>(row)].rating, 0, kMaximumRating);
    const std::int32_t top = rect.top + (rect.Height() - kStarSize) / 2;
    for (std::int32_t i = 0; i < kMaximumRating; ++i) {
        const std::int32_t left = rect.left + kStarInset + i * kStarPitch;
        // A star that would cross the cell's right edge is left out along with those after it. The
        // third star starts 28 pixels in, so it needs a cell at least 37 wide.
        if (left + kStarSize > rect.right) break;
        DrawStar(picture, left, top, i < rating ? kStarLit : kStarDark);
    }
}

} // namespace MV::TAV::GUI
