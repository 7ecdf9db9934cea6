/*
 * Stores menus as trees of heap-allocated item lists and works on them through handles. Wrappers
 * copy only the handle, so a change made through one shows in the others, and after Destroy the
 * remaining copies dangle. Lookup and enabling by id search the whole tree. Before a menu is
 * shown, PrepareMenu walks the same tree and sends update events, whose handlers can grey or
 * enable items through the event data.
 */
#include "uia/menus/HMenu.h"

#include "uia/app/Application.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

namespace MV::UIA {

namespace {

// Deletes the submenus before the list that points to them. A submenu may therefore hang under one
// item only, or it would be deleted twice.
void FreeMenu(MenuData* data) {
    if (data == nullptr) return;
    for (MenuItem& item : data->items)
        FreeMenu(item.submenu);
    delete data;
}

std::int32_t InsertAt(MenuData* data, std::int32_t position, MenuItem item) {
    if (data == nullptr) return -1;
    if (position < 0 || position >= static_cast<std::int32_t>(data->items.size())) {
        data->items.push_back(std::move(item));
        return static_cast<std::int32_t>(data->items.size());
    }
    // Inserting can move the items in memory, so pointers obtained from GetItem must not be kept
    // across it.
    data->items.insert(data->items.begin() + position, std::move(item));
    return position;
}

bool SendToTargetThenApplication(EventTarget* target, std::uint32_t code, void* data) {
    // The application is asked only if the target is null or didn't handle the event.
    if (target && target->ProcessEvent(code, data)) return true;
    Application* app = Application::GetInstance();
    return app && app->ProcessEvent(code, data);
}

} // namespace

HMenu::Handle HMenu::CreatePopup() {
    handle_ = new MenuData();
    return handle_;
}

// The shortcut text is made here once, so later changes to the translations don't reach existing
// items. A shortcut of 0 leaves it empty.
std::int32_t HMenu::InsertItem(std::int32_t position, std::u16string_view caption, std::int32_t id, std::uint32_t flags,
                               std::uint32_t shortcut) {
    MenuItem item;
    item.caption = caption;
    item.id = id;
    item.flags = flags;
    item.shortcut = shortcut;
    (void)KeyCodeToText(item.shortcutText, shortcut);
    return InsertAt(handle_, position, std::move(item));
}

std::int32_t HMenu::InsertSeparator(std::int32_t position) {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    return InsertAt(handle_, position, std::move(item));
}

std::int32_t HMenu::InsertSubMenu(std::int32_t position, std::u16string_view caption, const HMenu& submenu) {
    MenuItem item;
    item.kind = MenuItemKind::SubMenu;
    item.caption = caption;
    // The handle is stored, not a copy of the items: the submenu can still be filled through its
    // own wrapper, but this menu now frees it.
    item.submenu = submenu.GetHandle();
    return InsertAt(handle_, position, std::move(item));
}

std::int32_t HMenu::GetItemCount() const {
    return handle_ ? static_cast<std::int32_t>(handle_->items.size()) : 0;
}

const MenuItem* HMenu::GetItem(std::int32_t position) const {
    if (handle_ == nullptr || position < 0 || position >= GetItemCount()) return nullptr;
    return &handle_->items[static_cast<std::size_t>(position)];
}

// A bad position gives 0, as does an item whose id is 0, so check the position against the count
// where that matters.
std::int32_t HMenu::GetItemId(std::int32_t position) const {
    const MenuItem* item = GetItem(position);
    return item ? item->id : 0;
}

MenuItemKind HMenu::GetItemKind(std::int32_t position) const {
    const MenuItem* item = GetItem(position);
    return item ? item->kind : MenuItemKind::Command;
}

// Gives a wrapper with a null handle for other kinds of item; such a wrapper counts as an empty
// menu.
HMenu HMenu::GetSubMenu(std::int32_t position) const {
    const MenuItem* item = GetItem(position);
    return HMenu(item && item->kind == MenuItemKind::SubMenu ? item->submenu : nullptr);
}

// Returns the menu that directly holds the item, which may be a nested one, with the position
// inside it. Both outputs are left alone when nothing matches. With duplicate ids the first match
// wins, so EnableItem changes just that one.
bool HMenu::FindItem(std::int32_t id, HMenu& menu, std::int32_t& position) const {
    for (std::int32_t i = 0; i < GetItemCount(); ++i) {
        const MenuItem& item = handle_->items[static_cast<std::size_t>(i)];
        if (item.kind == MenuItemKind::SubMenu) {
            if (HMenu(item.submenu).FindItem(id, menu, position)) return true;
        } else if (item.kind == MenuItemKind::Command && item.id == id) {
            menu = HMenu(handle_);
            position = i;
            return true;
        }
    }
    return false;
}

void HMenu::EnableItem(std::int32_t id, bool enabled) {
    HMenu holder;
    std::int32_t pos = -1;
    if (!FindItem(id, holder, pos)) return;
    MenuItem& item = holder.GetHandle()->items[static_cast<std::size_t>(pos)];
    // Changes the grey bit alone: flags 3 (greyed and checked) become 2 when enabled.
    item.flags = enabled ? (item.flags & ~MenuFlag::Greyed) : (item.flags | MenuFlag::Greyed);
}

bool HMenu::Destroy() {
    if (handle_ == nullptr) return false;
    FreeMenu(handle_);
    handle_ = nullptr;
    return true;
}

void MenuEventData::SetEnabled(bool enabled) const {
    // An id of -1 marks the event for the whole menu, where there is no single item to change.
    if (menu != nullptr && id != -1) menu->EnableItem(id, enabled);
}

void MakeMenuRef(HMenu& menu, HMenu::Handle handle) {
    menu.SetHandle(handle);
}

bool PrepareMenu(const HMenu& menu, EventTarget* target) {
    HMenu self(menu.GetHandle());
    // The event data points to local objects, so a handler must not keep the pointers after it
    // returns.
    MenuEventData whole{-1, &self};
    bool result = SendToTargetThenApplication(target, Event::MenuUpdate, &whole);
    if (result) return true;
    // The count is read again on each pass, so a handler may add or remove items. A handled item
    // doesn't stop the loop, and a separator leaves the result of the event before it.
    for (std::int32_t i = 0; i < self.GetItemCount(); ++i) {
        switch (self.GetItemKind(i)) {
        case MenuItemKind::SubMenu: {
            HMenu sub;
            MakeMenuRef(sub, self.GetSubMenu(i).GetHandle());
            result = PrepareMenu(sub, target);
            break;
        }
        case MenuItemKind::Separator:
            break;
        case MenuItemKind::Command: {
            MenuEventData item{self.GetItemId(i), &self};
            result = SendToTargetThenApplication(target, Event::MenuItemUpdate, &item);
            break;
        }
        }
    }
    return result;
}

} // namespace MV::UIA
