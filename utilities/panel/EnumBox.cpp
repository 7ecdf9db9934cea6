/*
 * Keeps a list of labelled 32-bit values and the index of the selected one, with -1 for none. A
 * request for a value or index the list lacks leaves the selection as it was.
 */
#include "utilities/panel/EnumBox.h"

namespace MV::PANEL {

void CEnumBox::Clear() {
    items_.clear();
    selected_ = -1;
}

void CEnumBox::Add(std::u16string text, std::uint32_t data) {
    items_.push_back({std::move(text), data});
}

void CEnumBox::Fill(std::span<const BufferSizeEntry> table) {
    const int first = static_cast<int>(items_.size());
    int chosen = -1;
    for (const BufferSizeEntry& entry : table) {
        if (entry.isDefault) chosen = static_cast<int>(items_.size());
        Add(entry.text, entry.value);
    }
    // An empty table leaves the selection alone. Filling an empty box from kUsbBufferSizes gives
    // index 3, its default.
    if (!table.empty()) selected_ = chosen >= 0 ? chosen : first;
}

void CEnumBox::SelectByData(std::uint32_t value) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].data == value) {
            selected_ = static_cast<int>(i);
            return;
        }
}

std::optional<std::uint32_t> CEnumBox::SelectedData() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return std::nullopt;
    return items_[static_cast<std::size_t>(selected_)].data;
}

void CEnumBox::Select(int index) {
    if (index >= -1 && index < static_cast<int>(items_.size())) selected_ = index;
}

} // namespace MV::PANEL
