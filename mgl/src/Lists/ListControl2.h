#pragma once
// The ready-to-use list: it keeps its own rows and cells and shows them with the default look. Text columns are
// edited with the text editor, value columns with the value editor; a header click sorts the rows. A change of the
// data while an edit is open cancels the edit. Its stored record is the default list's.

#include "mgl/src/Lists/ListControlDefImpl.h"
#include "mgl/src/Lists/ListData.h"

namespace MV::MGL {

class ListControl2 : public DETAIL::ListControlDefImpl, public DETAIL::ListData {
public:
    static constexpr const char* kClassName = "List2";

    void CancelEdit(bool notify) override;
    [[nodiscard]] std::int32_t GetColumnCount() const override { return GetDataColumnCount(); }
    [[nodiscard]] std::int32_t GetRowCount() const override { return GetDataRowCount(); }
    [[nodiscard]] bool CanEditCell(std::int32_t row, std::int32_t column) const override;
    bool Notify(std::uint32_t code, DETAIL::ListNotification& record) override;
    void SetRowSelected(std::int32_t row, bool selected) override;
    [[nodiscard]] bool IsRowSelected(std::int32_t row) const override;
    void OnSortChanged(const SortSpecification& specification) override;
    [[nodiscard]] std::u16string GetColumnTitle(std::int32_t column) const override {
        return ListData::GetColumnTitle(column);
    }
    void GetCellValue(std::int32_t row, std::int32_t column, AlphaNumericalValue& value) const override;
    [[nodiscard]] std::int32_t GetColumnType(std::int32_t column) const override { return GetDataColumnType(column); }
    [[nodiscard]] std::int32_t GetRowIcon(std::int32_t row) const override;
    [[nodiscard]] std::int32_t GetRowSecondIcon(std::int32_t row) const override;
    void SetColumnsSortable(bool on) override;
    bool SetRowIcon(std::int32_t row, std::int32_t index) override;
    bool SetRowSecondIcon(std::int32_t row, std::int32_t index) override;

    void OnDataChanged() override;
    void OnDataChanging(bool notify) override { CancelEdit(notify); }

    using ListData::GetCellText;
    using ListData::GetColumnTitle;

private:
    bool cancelling_ = false;
};

} // namespace MV::MGL
