#pragma once
// Rows and columns kept by the list itself: a table of rows, each with a selection flag, two icon frames, a value
// of the owner's and one cell per column, and per column a title and the type that decides in-place editing. Rows
// are shared so that sorting moves pointers. Every change is announced before (OnDataChanging) and after
// (OnDataChanged) it happens.

#include "mgl/src/Detail/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MV::MGL::DETAIL {

class ListRow {
public:
    class Cell : public AlphaNumericalValue {
    public:
        std::int32_t type = 1;
    };

    virtual ~ListRow() = default;

    void SetCellCount(std::int32_t count);
    [[nodiscard]] std::int32_t GetCellCount() const { return static_cast<std::int32_t>(cells_.size()); }
    // Columns outside the cells are ignored (false), and read as empty.
    bool SetCellText(std::int32_t column, std::u16string text, std::int32_t type);
    bool SetCellValue(std::int32_t column, const Value& value, std::int32_t type);
    [[nodiscard]] std::u16string GetCellText(std::int32_t column) const;
    [[nodiscard]] Cell* GetCell(std::int32_t column);
    [[nodiscard]] const Cell* GetCell(std::int32_t column) const;

    std::int32_t userValue = 0;
    std::int32_t icon = -1;
    std::int32_t secondIcon = -1;
    bool selected = false;

private:
    std::vector<Cell> cells_;
};

class ListData {
public:
    // The columns of the sort, most significant first; direction 1 descending, other values ascending.
    using SortKeys = std::vector<std::pair<std::int32_t, std::int32_t>>;

    ListData() = default;
    ListData(const ListData&) = delete;
    ListData& operator=(const ListData&) = delete;
    virtual ~ListData() = default;
    virtual void OnDataChanged() = 0;
    virtual void OnDataChanging(bool notify) = 0;

    std::int32_t AddRow();
    void RemoveRow(std::int32_t index);
    // keep: surplus rows go from the end and missing ones are appended; else every row is new.
    void SetRowCount(std::int32_t count, bool keep);
    void ClearRows() { SetRowCount(0, false); }
    // Rows whose cell count changes get all cells new and empty.
    void SetColumnCount(std::int32_t count);
    [[nodiscard]] std::int32_t GetDataRowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    [[nodiscard]] std::int32_t GetDataColumnCount() const { return columns_; }
    [[nodiscard]] ListRow* GetRow(std::int32_t index) const;
    // False for a row or column outside the table.
    bool SetCellText(std::int32_t row, std::int32_t column, std::u16string text);
    [[nodiscard]] std::u16string GetCellText(std::int32_t row, std::int32_t column) const;
    void SetColumnType(std::int32_t column, std::int32_t type);
    [[nodiscard]] std::int32_t GetDataColumnType(std::int32_t column) const;
    // The title to change; columns outside the table have a scratch title nobody shows.
    [[nodiscard]] std::u16string& GetColumnTitle(std::int32_t column);
    [[nodiscard]] const std::u16string& GetColumnTitle(std::int32_t column) const;
    void SortRows(const SortKeys& keys);

private:
    [[nodiscard]] std::shared_ptr<ListRow> NewRow() const;

    std::vector<std::shared_ptr<ListRow>> rows_;
    std::int32_t columns_ = 0;
    std::vector<std::u16string> titles_;
    std::vector<std::int32_t> types_;
    std::u16string scratchTitle_;
};

} // namespace MV::MGL::DETAIL
