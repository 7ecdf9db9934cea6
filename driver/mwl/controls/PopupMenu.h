#pragma once
// A popup that shows a menu model as a column of Button rows (a Vector<Button> "menuitemlist"). Items run their
// action when chosen, submenu rows open a further menu beside them after the "submenu-delay", separators are rows
// the keyboard skips, the arrow keys move through the rows, Return chooses and Escape closes the innermost menu.
// Choosing an item closes the whole chain of menus first and then runs the action. Menus are owned: each deletes
// itself when it closes.

#include "driver/mwl/controls/MenuBar.h"
#include "driver/mwl/controls/Popup.h"
#include "driver/mwl/controls/Vector.h"

#include <memory>

namespace MV::MWL {

class PopupMenu : public Popup {
public:
    PopupMenu();
    explicit PopupMenu(std::shared_ptr<MenuBar> menu);
    // A submenu: it copies its parent's submenu delay.
    PopupMenu(std::shared_ptr<MenuBar> menu, PopupMenu* parent);
    ~PopupMenu() override;

    [[nodiscard]] std::u16string_view StyleName() const override { return u"PopupMenu"; }
    PopupMenu& Init(const char* styleClass);
    [[nodiscard]] const std::shared_ptr<MenuBar>& GetMenu() const { return menu_; }
    [[nodiscard]] Vector<Button>* GetItemList() const { return list_; }
    [[nodiscard]] PopupMenu* GetOpenSubmenu() const { return submenu_; }
    [[nodiscard]] PopupMenu* GetParentMenu() const { return parent_; }
    [[nodiscard]] std::int32_t GetSubmenuDelay() const { return submenuDelay_; }

    void OpenSubmenu(const std::shared_ptr<MenuBar>& menu, Button& row);
    // Depth first; false when none was open.
    bool CloseSubmenu();

    void Layout() override;
    void OnRealize(bool realized) override;
    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    bool OnKey(std::uint32_t code, void* data) override;
    void ApplyStyle() override;
    // Not while the user acts inside this menu or one of its open submenus.
    [[nodiscard]] bool CanClose(Widget* cause) override;

private:
    void Build();
    void InitRow(Button& row);
    void UpdateRow(Button& row, std::size_t index);
    void ItemChosen(const std::function<void()>& action);
    void InitAsSubmenuOf(const PopupMenu& parent);

    Vector<Button>* list_ = nullptr;
    std::shared_ptr<MenuBar> menu_;
    PopupMenu* submenu_ = nullptr;
    Button* openingRow_ = nullptr;
    PopupMenu* parent_ = nullptr;
    std::int32_t offsetX_ = 0;
    std::int32_t offsetY_ = 0;
    std::int32_t submenuDelay_ = 0;
};

} // namespace MV::MWL
