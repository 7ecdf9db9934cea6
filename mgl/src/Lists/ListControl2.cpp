/*
 * Connects the rows kept in ListData to the selection, editing and sorting of the default list. An
 * editor's Action arrives in Notify, which stores the new value in the cell before the base class
 * handles the code. A change of the data cancels the open edit through OnDataChanging, and
 * OnDataChanged then drops stale sizes and redraws. Displayed columns pass through GetDataColumn
 * where a cell is edited or the rows are sorted.
 */
#include "mgl/src/Lists/ListControl2.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/ValueEditControl.h"

namespace MV::MGL {

// While cancelling_ is up, Notify swallows EditCommitted and Action, so nothing sent during the
// cancel can write to a cell. Restoring the old flag instead of false keeps an outer cancel
// covered after a nested one returns.
void ListControl2::CancelEdit(bool notify) {
    const bool was = cancelling_;
    cancelling_ = true;
    ListControlDefImpl::CancelEdit(notify || was);
    cancelling_ = was;
}

bool ListControl2::CanEditCell(std::int32_t, std::int32_t column) const {
    const std::int32_t type = GetDataColumnType(GetDataColumn(column));
    return type >= DETAIL::ColumnType::Text && type <= 6;
}

bool ListControl2::Notify(std::uint32_t code, DETAIL::ListNotification& record) {
    if (cancelling_ && (code == DETAIL::ListNotify::EditCommitted || code == MGL::Notify::Action)) return false;
    if (code == MGL::Notify::Action && record.data != nullptr) {
        const std::int32_t column = GetDataColumn(record.column);
        DETAIL::ListRow* row = GetRow(record.row);
        const std::int32_t type = GetDataColumnType(column);
        if (row != nullptr && type == DETAIL::ColumnType::Text) {
            // The column type alone decides what record.data is cast to, so the editor used for a
            // column has to match its type.
            const auto* edit = static_cast<const TextEditEventData*>(record.data);
            (void)row->SetCellText(column, edit->text != nullptr ? std::u16string(edit->text) : std::u16string(), type);
        } else if (row != nullptr && type == DETAIL::ColumnType::Number) {
            (void)row->SetCellValue(column, static_cast<const ValueEditEventData*>(record.data)->value, type);
        }
        Invalidate(0);
    }
    return ListControlDefImpl::Notify(code, record);
}

void ListControl2::SetRowSelected(std::int32_t row, bool selected) {
    DETAIL::ListRow* r = GetRow(row);
    if (r == nullptr) return;
    r->selected = selected;
    // GetSelectedRow answers with the anchor when one row is selected, so a row selected alone
    // becomes the anchor.
    if (selected && CountSelectedRows() == 1) SetAnchorRow(row);
    Invalidate(0);
}

bool ListControl2::IsRowSelected(std::int32_t row) const {
    const DETAIL::ListRow* r = GetRow(row);
    return r != nullptr && r->selected;
}

void ListControl2::OnSortChanged(const SortSpecification& specification) {
    SortKeys keys;
    for (const auto& [column, direction] : specification)
        keys.emplace_back(GetDataColumn(column), static_cast<std::int32_t>(direction));
    SortRows(keys);
}

void ListControl2::GetCellValue(std::int32_t row, std::int32_t column, AlphaNumericalValue& value) const {
    const DETAIL::ListRow* r = GetRow(row);
    const DETAIL::ListRow::Cell* cell = r != nullptr ? r->GetCell(column) : nullptr;
    // A missing row or cell gives a default value, so the caller's old value never survives.
    value = cell != nullptr ? static_cast<const AlphaNumericalValue&>(*cell) : AlphaNumericalValue();
}

std::int32_t ListControl2::GetRowIcon(std::int32_t row) const {
    const DETAIL::ListRow* r = GetRow(row);
    return r != nullptr ? r->icon : -1;
}

std::int32_t ListControl2::GetRowSecondIcon(std::int32_t row) const {
    const DETAIL::ListRow* r = GetRow(row);
    return r != nullptr ? r->secondIcon : -1;
}

void ListControl2::SetColumnsSortable(bool on) {
    StoreColumnsSortable(on);
    Invalidate(0);
}

bool ListControl2::SetRowIcon(std::int32_t row, std::int32_t index) {
    DETAIL::ListRow* r = GetRow(row);
    if (r == nullptr) return false;
    r->icon = index;
    Invalidate(0);
    return true;
}

bool ListControl2::SetRowSecondIcon(std::int32_t row, std::int32_t index) {
    DETAIL::ListRow* r = GetRow(row);
    if (r == nullptr) return false;
    r->secondIcon = index;
    Invalidate(0);
    return true;
}

void ListControl2::OnDataChanged() {
    // Sizes are stored by index; left in place, those past the new end would be taken over by rows
    // or columns added later.
    TrimColumnWidths();
    TrimRowHeights();
    Invalidate(0);
}

} // namespace MV::MGL
