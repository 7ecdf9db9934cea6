#pragma once
// The in-process drag payload of presets dragged out of the browser's result list: one item with its row, or
// several with theirs in list order. The tag lists and the list's own reordering accept it.

#include "presets/store/AttributeStore.h"
#include "uia/dragdrop/DragDrop.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MV::TAV::GUI {

class TV4BrowserDragDropData final : public UIA::DragDropData {
public:
    static constexpr const char* kFormatName = "Tolvar 4.Preset";
    [[nodiscard]] static std::uint32_t GetFormatId() { return UIA::GetInternalFormatId(kFormatName); }

    using Rows = std::vector<std::pair<MV::DB::Item, std::uint32_t>>;

    // One item at its row.
    TV4BrowserDragDropData(std::int32_t row, std::u16string name_, MV::DB::Item item_)
        : UIA::DragDropData(GetFormatId())
        , item(item_)
        , name(std::move(name_))
        , index(row) {}
    // Several items; the single item is none.
    explicit TV4BrowserDragDropData(Rows rows)
        : UIA::DragDropData(GetFormatId())
        , items(std::move(rows)) {}

    [[nodiscard]] std::int32_t GetFirstRow() const {
        return items.empty() ? -1 : static_cast<std::int32_t>(items.front().second);
    }
    [[nodiscard]] std::int32_t GetLastRow() const {
        return items.empty() ? -1 : static_cast<std::int32_t>(items.back().second);
    }
    // The single item's row, else the first pair's, else -1.
    [[nodiscard]] std::int32_t GetRow() const { return item.IsValid() ? index : GetFirstRow(); }

    MV::DB::Item item;
    std::u16string name;
    std::int32_t index = -1;
    Rows items;
};

} // namespace MV::TAV::GUI
