#pragma once
// The table of found presets: the columns "#", "Presetname" and "Rating", one row per preset with the number it was
// filled with, multi-row selection, sorting by one column, and the rating drawn as a row of five stars. The rows
// live here; the owner fills them in result order and reads the items back.
//
// Threads: GUI thread only.

#include "gp/signals/EventSignaling.h"
#include "mgl/src/Lists/ListControlCustomColumns.h"
#include "presets/store/AttributeStore.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

// One shown preset. A negative rating is unrated and shows no stars; number -1 shows the row index instead.
struct ResultRow {
    std::u16string name;
    std::int32_t rating = -1;
    std::int32_t number = -1;
    MV::DB::Item item;
};

class TV4CustomListControl final : public MGL::DETAIL::ListControlCustomControls {
public:
    static constexpr const char* kClassName = "TV4CustomListControl";
    enum ColumnKey : std::int32_t { kNumberColumn = 0, kNameColumn = 1, kRatingColumn = 2 };
    static constexpr std::int32_t kColumnCount = 3;
    static constexpr std::int32_t kMaximumRating = 5;

    TV4CustomListControl();

    // Double click or Return on a single selected row: its item and the modifier bits.
    GP::EventSignaling<MV::DB::Item, std::uint32_t> itemActivated;
    // The user selected a row.
    GP::EventSignaling<MV::DB::Item> itemSelected;
    // A click on a row's stars gave the preset this rating (0 to 5); the row shows it already.
    GP::EventSignaling<MV::DB::Item, std::int32_t> ratingChanged;
    // The name editor closed on the row: its item and the text as typed, changed or not.
    GP::EventSignaling<MV::DB::Item, std::u16string> renameRequested;
    // Keys the owner takes before the list (true: taken); Return stays the list's.
    std::function<bool(std::uint32_t key)> keyHandler;

    // Rows, replaced as a whole; the selection is cleared.
    void SetRows(std::deque<ResultRow> rows);
    [[nodiscard]] const std::deque<ResultRow>& GetRows() const { return rows; }
    [[nodiscard]] const ResultRow& GetRow(std::int32_t index) const { return rows[static_cast<std::size_t>(index)]; }
    [[nodiscard]] ResultRow& Row(std::int32_t index) { return rows[static_cast<std::size_t>(index)]; }
    [[nodiscard]] std::int32_t CountSelected() const { return static_cast<std::int32_t>(selection.size()); }
    // Every row's selected state flipped.
    void InvertSelection();
    [[nodiscard]] std::int32_t FindRowOfItem(MV::DB::Item item) const;
    [[nodiscard]] MV::DB::Item GetItemAt(std::int32_t index) const;
    // The item of the n-th selected row in row order (n = -1 counts as 0); invalid when there are fewer.
    [[nodiscard]] MV::DB::Item GetSelectedItem(std::int32_t n) const;
    void SetColumnWidths(std::int32_t number, std::int32_t name, std::int32_t rating);
    // Key 0 compares the numbers, 2 the ratings, 1 the names without regard to case; descending is the mirror. The
    // selected presets stay selected in their new rows.
    void SortBy(std::int32_t columnKey, bool descending);
    // The last sort: column and whether it runs downwards; column 0 ascending before the first.
    [[nodiscard]] std::pair<std::int32_t, bool> GetSort() const { return {sortKey, sortDescending}; }
    // The rating a click this far (pixels) into the rating cell gives: none left of the first star's first pixels,
    // else every star up to the one under the pointer.
    [[nodiscard]] static std::int32_t RatingAt(std::int32_t x);
    // The "#" column's text of a row: the number, zero-filled to the digits of the row count, at least three.
    [[nodiscard]] std::u16string NumberText(std::int32_t row) const;

    // In-place renaming: the editor (a control of the form the list sits on) is shown over the row's name cell with
    // the text selected; when it closes, renameRequested carries the row's item and the text.
    void SetNameEditor(MGL::TextEditControl* editor);
    void StartRename(std::int32_t row);
    void StartEditing(std::int32_t row, const std::u16string& text);
    // A new entry: a row is appended, scrolled to the top, selected alone and opened for editing with "new preset";
    // the handler receives the name as typed when the edit ends (empty when it was given up with Escape), in place
    // of renameRequested, and is dropped then. The row stays a placeholder: the handler's refill replaces it. An
    // edit open on another row moves to the new row; a pending handler is replaced.
    void AddNewPresetRow(std::function<void(const std::u16string&)> handler);
    [[nodiscard]] std::int32_t GetRenamingRow() const { return renamingRow; }
    [[nodiscard]] MGL::TextEditControl* GetNameEditor() const { return nameEditor; }
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;

    // List slots.
    [[nodiscard]] std::int32_t GetRowCount() const override { return static_cast<std::int32_t>(rows.size()); }
    void SetRowSelected(std::int32_t row, bool selected) override;
    [[nodiscard]] bool IsRowSelected(std::int32_t row) const override;
    [[nodiscard]] std::u16string GetColumnTitle(std::int32_t dataColumn) const override;
    void GetCellValue(std::int32_t row, std::int32_t dataColumn, MGL::AlphaNumericalValue& value) const override;
    [[nodiscard]] std::int32_t GetColumnType(std::int32_t dataColumn) const override;
    void OnSortChanged(const SortSpecification& specification) override;
    bool Notify(std::uint32_t code, MGL::DETAIL::ListNotification& record) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) override;
    // The owner draws where a drop would go.
    [[nodiscard]] MGL::DETAIL::DropIndicator GetDropKind(MGL::DETAIL::Cell) const override {
        return MGL::DETAIL::DropIndicator::None;
    }

private:
    void Activate(std::uint32_t modifiers);
    // A left press on a rating cell rates the row's preset; false elsewhere.
    bool RateAt(const UIA::MouseButtonEventData& mouse);
    // A press that keeps a multiple selection for a drag, or that puts a right click's row alone in the selection.
    bool PressKeepsSelection(const UIA::MouseButtonEventData& mouse);
    // A field holds the keyboard (the name editor, the quick search): the keys it leaves are not the list's, so
    // that Ctrl+A typed into a name does not select every sound.
    [[nodiscard]] bool KeyboardHeldElsewhere();
    // The edit ended; given up (Escape) it carries no name for a new entry.
    void FinishRename(bool givenUp);

    std::deque<ResultRow> rows;
    std::set<std::int32_t> selection;
    std::int32_t sortKey = kNumberColumn;
    bool sortDescending = false;
    MGL::TextEditControl* nameEditor = nullptr;
    static constexpr std::int32_t kNotRenaming = -2;
    std::int32_t renamingRow = kNotRenaming;
    std::function<void(const std::u16string&)> pendingName;
};

} // namespace MV::TAV::GUI
