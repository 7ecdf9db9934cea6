#pragma once
// The model of a drop-down list whose items carry a 32-bit value: what the settings form fills and selects, and what
// its window shows. The form changes it; the window reads it back after every change.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MV::PANEL {

struct BufferSizeEntry {
    const char16_t* text;
    std::uint32_t value;
    bool isDefault;
};

class CEnumBox {
public:
    struct Item {
        std::u16string text;
        std::uint32_t data = 0;
    };

    void Clear();
    void Add(std::u16string text, std::uint32_t data);
    // Appends the table's entries and selects the last default one, or the first entry when none is.
    void Fill(std::span<const BufferSizeEntry> table);
    // Selects the first item carrying the value; without one the selection stays.
    void SelectByData(std::uint32_t value);
    // The selected item's value; nothing when no item is selected.
    [[nodiscard]] std::optional<std::uint32_t> SelectedData() const;
    void Select(int index);

    [[nodiscard]] const std::vector<Item>& Items() const { return items_; }
    [[nodiscard]] int Selected() const { return selected_; }
    [[nodiscard]] bool IsEnabled() const { return enabled_; }
    void Enable(bool on) { enabled_ = on; }

private:
    std::vector<Item> items_;
    int selected_ = -1;
    bool enabled_ = true;
};

} // namespace MV::PANEL
