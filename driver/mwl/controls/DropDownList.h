#pragma once
// A drop-down list: a panel showing the chosen item's text with an arrow, which opens a menu of all items below
// itself on a press; choosing a row selects it and tells the owner. Choosing in code (Select) tells no one. Its
// panel comes from the stylesheets under "DropDownList", the opened menu's under "PopupMenu".

#include "driver/mwl/controls/TextPanel.h"

#include <functional>
#include <string>
#include <vector>

namespace MV::MWL {

class PopupMenu;

class DropDownList : public TextPanel<DropDownList> {
public:
    static constexpr std::u16string_view kTypeName = u"DropDownList";
    // The arrow's box at the right of the content box, in pixels.
    static constexpr std::int32_t kArrowWidth = 14;

    DropDownList() = default;
    ~DropDownList() override;
    [[nodiscard]] std::u16string_view StyleName() const override { return kTypeName; }
    DropDownList& Init(const char* styleClass);

    // Replaces the items; the selection goes unless it still names an item. A menu that is open closes.
    void SetItems(std::vector<std::u16string> items, std::int32_t selected = -1);
    [[nodiscard]] const std::vector<std::u16string>& GetItems() const { return items_; }
    // -1 for none; a number out of range selects none.
    void Select(std::int32_t index);
    [[nodiscard]] std::int32_t GetSelected() const { return selected_; }
    // Opens the menu of items below the list; nothing without items, while disabled or outside a Pane.
    void OpenMenu();
    void CloseMenu();
    [[nodiscard]] bool IsMenuOpen() const { return menu_ != nullptr; }
    // The menu while it is open, else null.
    [[nodiscard]] PopupMenu* GetMenu() const { return menu_; }

    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    bool OnKey(std::uint32_t code, void* data) override;

    // The user chose a row (also the one already selected).
    std::function<void(std::int32_t index)> onSelectionChanged;

private:
    void Choose(std::int32_t index);
    void PaintArrow(PaintContext& context) const;

    std::vector<std::u16string> items_;
    std::int32_t selected_ = -1;
    PopupMenu* menu_ = nullptr;
};

} // namespace MV::MWL
