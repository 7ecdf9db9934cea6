#pragma once
// The menu model a PopupMenu shows: items that run an action, submenus with models of their own, and separators.
// Held by shared pointers: a model lives as long as the menus, items and row functions that share it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MV::MWL {

class Button;
class MenuBar;

enum class MenuItemKind : std::int32_t { Item = 0, SubMenu = 1, Separator = 2 };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Item;
    std::u16string text;
    std::function<void()> action;
    std::shared_ptr<MenuBar> submenu; // for a submenu item only
    bool enabled = true;
};

class MenuBar {
public:
    static constexpr std::u16string_view kSeparatorText = u"--------";

    MenuItem& AddItem(std::u16string_view text, std::function<void()> action);
    // The new item's model, for the caller to fill.
    std::shared_ptr<MenuBar> AddSubMenu(std::u16string_view text);
    void AddSeparator();

    std::vector<MenuItem> items;
    // Called after each row is bound to an item.
    std::function<void(Button& row, std::size_t index)> rowDecorator;
};

} // namespace MV::MWL
