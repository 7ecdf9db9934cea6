#include "driver/mwl/controls/MenuBar.h"

namespace MV::MWL {

MenuItem& MenuBar::AddItem(std::u16string_view text, std::function<void()> action) {
    items.push_back({MenuItemKind::Item, std::u16string(text), std::move(action), nullptr, true});
    return items.back();
}

std::shared_ptr<MenuBar> MenuBar::AddSubMenu(std::u16string_view text) {
    auto submenu = std::make_shared<MenuBar>();
    items.push_back({MenuItemKind::SubMenu, std::u16string(text), nullptr, submenu, true});
    return submenu;
}

void MenuBar::AddSeparator() {
    items.push_back({MenuItemKind::Separator, std::u16string(kSeparatorText), nullptr, nullptr, true});
}

} // namespace MV::MWL
