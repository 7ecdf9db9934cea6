/*
 * Stores the table behind a list and tells the derived class about changes through OnDataChanging
 * and OnDataChanged. ListRow works on its own cells and knows nothing of the table, so a write
 * made directly through a row announces nothing. ListData holds the rows by shared pointer next to
 * the per-column titles and types, and keeps the cell count of its rows equal to columns_.
 */
#include "mgl/src/Lists/ListData.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

void ListRow::SetCellCount(std::int32_t count) {
    count = std::max(count, 0);
    if (count == GetCellCount()) return;
    // Going from 3 to 4 cells empties the first three too, and pointers from GetCell become
    // invalid. An equal count returned above and kept everything.
    cells_.assign(static_cast<std::size_t>(count), Cell{});
}

ListRow::Cell* ListRow::GetCell(std::int32_t column) {
    return column >= 0 && column < GetCellCount() ? &cells_[static_cast<std::size_t>(column)] : nullptr;
}

const ListRow::Cell* ListRow::GetCell(std::int32_t column) const {
    return column >= 0 && column < GetCellCount() ? &cells_[static_cast<std::size_t>(column)] : nullptr;
}

bool ListRow::SetCellText(std::int32_t column, std::u16string text, std::int32_t type) {
    Cell* cell = GetCell(column);
    if (cell == nullptr) return false;
    cell->SetText(std::move(text));
    cell->type = type;
    return true;
}

bool ListRow::SetCellValue(std::int32_t column, const Value& value, std::int32_t type) {
    Cell* cell = GetCell(column);
    if (cell == nullptr) return false;
    // Assigns just the value part of the cell; type belongs to Cell and is set separately below.
    static_cast<AlphaNumericalValue&>(*cell) = AlphaNumericalValue(value);
    cell->UpdateText();
    cell->type = type;
    return true;
}

std::u16string ListRow::GetCellText(std::int32_t column) const {
    const Cell* cell = GetCell(column);
    if (cell == nullptr) return {};
    // The text is refreshed on a copy, so reading leaves the stored cell as it was.
    Cell copy = *cell;
    return copy.UpdateText();
}

std::shared_ptr<ListRow> ListData::NewRow() const {
    auto row = std::make_shared<ListRow>();
    row->SetCellCount(columns_);
    return row;
}

std::int32_t ListData::AddRow() {
    OnDataChanging(true);
    rows_.push_back(NewRow());
    OnDataChanged();
    // The index is taken after OnDataChanged, so it names the new row as long as that override
    // leaves the row count alone.
    return GetDataRowCount() - 1;
}

void ListData::RemoveRow(std::int32_t index) {
    if (index < 0 || index >= GetDataRowCount()) return;
    OnDataChanging(true);
    rows_.erase(rows_.begin() + index);
    OnDataChanged();
}

void ListData::SetRowCount(std::int32_t count, bool keep) {
    count = std::max(count, 0);
    if (keep) {
        if (count < GetDataRowCount()) {
            OnDataChanging(true);
            rows_.resize(static_cast<std::size_t>(count));
            OnDataChanged();
        }
        // Growing goes through AddRow, which announces every row by itself: from 2 to 5 rows makes
        // three pairs of calls, while shrinking makes one.
        while (GetDataRowCount() < count)
            (void)AddRow();
        return;
    }
    OnDataChanging(true);
    rows_.clear();
    for (std::int32_t i = 0; i < count; ++i)
        rows_.push_back(NewRow());
    OnDataChanged();
}

void ListData::SetColumnCount(std::int32_t count) {
    count = std::max(count, 0);
    OnDataChanging(true);
    columns_ = count;
    for (const auto& row : rows_)
        row->SetCellCount(count);
    titles_.resize(static_cast<std::size_t>(count));
    // Columns that remain keep their title and type even when their cells were emptied above;
    // added columns start with type 1.
    types_.resize(static_cast<std::size_t>(count), 1);
    OnDataChanged();
}

ListRow* ListData::GetRow(std::int32_t index) const {
    return index >= 0 && index < GetDataRowCount() ? rows_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool ListData::SetCellText(std::int32_t row, std::int32_t column, std::u16string text) {
    ListRow* r = GetRow(row);
    if (r == nullptr || column < 0 || column >= columns_) return false;
    (void)r->SetCellText(column, std::move(text), GetDataColumnType(column));
    OnDataChanged();
    return true;
}

std::u16string ListData::GetCellText(std::int32_t row, std::int32_t column) const {
    const ListRow* r = GetRow(row);
    return r != nullptr ? r->GetCellText(column) : std::u16string();
}

// Cells already written keep the type they were given then; the new one reaches a cell at its next
// SetCellText.
void ListData::SetColumnType(std::int32_t column, std::int32_t type) {
    if (column >= 0 && column < columns_) types_[static_cast<std::size_t>(column)] = type;
}

std::int32_t ListData::GetDataColumnType(std::int32_t column) const {
    return column >= 0 && column < columns_ ? types_[static_cast<std::size_t>(column)] : 1;
}

std::u16string& ListData::GetColumnTitle(std::int32_t column) {
    if (column >= 0 && column < columns_) return titles_[static_cast<std::size_t>(column)];
    // All columns outside the table share this string, so it is emptied to keep an earlier
    // caller's text from showing up.
    scratchTitle_.clear();
    return scratchTitle_;
}

const std::u16string& ListData::GetColumnTitle(std::int32_t column) const {
    if (column >= 0 && column < columns_) return titles_[static_cast<std::size_t>(column)];
    return scratchTitle_;
}

void ListData::SortRows(const SortKeys& keys) {
    OnDataChanging(true);
    const auto before = [&](const std::shared_ptr<ListRow>& a, const std::shared_ptr<ListRow>& b) {
        // Keys {0, 0} and {2, 1} order by column 0 ascending and settle ties by column 2
        // descending. A column that either row lacks is skipped, and rows equal in all keys keep
        // their present order.
        for (const auto& [column, direction] : keys) {
            const ListRow::Cell* x = a->GetCell(column);
            const ListRow::Cell* y = b->GetCell(column);
            if (x == nullptr || y == nullptr) continue;
            const bool greater = x->IsGreater(*y), less = x->IsLess(*y);
            if (!greater && !less) continue;
            return direction == 1 ? greater : less;
        }
        return false;
    };
    // A merge sort: cells of mixed kinds need not order consistently, and it stays within the rows even then.
    std::stable_sort(rows_.begin(), rows_.end(), before);
    OnDataChanged();
}

} // namespace MV::MGL::DETAIL
