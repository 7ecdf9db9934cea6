#pragma once
// A menu of command items, separators and submenus, with the operations to fill and inspect it. The layer draws its
// menus itself (PopupMenu.h); a menu's data is a handle that wrappers share without owning: it is freed only by
// Destroy (which frees its submenus too) or by the PopupMenu that owns it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MV::GP {
struct Point;
}

namespace MV::UIA {

class EventTarget;
class WindowBase;

namespace MenuFlag {
constexpr std::uint32_t Greyed = 1;
constexpr std::uint32_t Checked = 2;
constexpr std::uint32_t NewColumn = 4;
constexpr std::uint32_t Default = 8;
} // namespace MenuFlag

enum class MenuItemKind : std::int32_t { Command = 0, SubMenu = 1, Separator = 2 };

struct MenuData;

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    std::u16string caption;      // the caption alone
    std::u16string shortcutText; // shown right-aligned; empty when the shortcut has no text
    std::int32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t shortcut = 0; // the key code, kept as the item's data
    MenuData* submenu = nullptr;
};

struct MenuData {
    std::vector<MenuItem> items;
};

class HMenu {
public:
    using Handle = MenuData*;

    HMenu() = default;
    explicit HMenu(Handle handle)
        : handle_(handle) {}
    HMenu(const HMenu&) = default;
    HMenu& operator=(const HMenu&) = default;
    virtual ~HMenu() = default;

    [[nodiscard]] Handle GetHandle() const { return handle_; }
    void SetHandle(Handle handle) { handle_ = handle; }

    // Creates an empty menu (the caller owns it through Destroy or a PopupMenu) and returns its handle.
    Handle CreatePopup();
    // Positions are zero-based; a negative one appends. Each returns the new item's position.
    std::int32_t InsertItem(std::int32_t position, std::u16string_view caption, std::int32_t id,
                            std::uint32_t flags = 0, std::uint32_t shortcut = 0);
    std::int32_t InsertSeparator(std::int32_t position);
    std::int32_t InsertSubMenu(std::int32_t position, std::u16string_view caption, const HMenu& submenu);
    std::int32_t AppendItem(std::int32_t id, std::u16string_view caption) { return InsertItem(-1, caption, id); }

    [[nodiscard]] std::int32_t GetItemCount() const;
    [[nodiscard]] std::int32_t GetItemId(std::int32_t position) const;
    [[nodiscard]] MenuItemKind GetItemKind(std::int32_t position) const;
    [[nodiscard]] const MenuItem* GetItem(std::int32_t position) const;
    [[nodiscard]] HMenu GetSubMenu(std::int32_t position) const;
    // Depth first in position order; a submenu is searched before the items after it.
    bool FindItem(std::int32_t id, HMenu& menu, std::int32_t& position) const;
    void EnableItem(std::int32_t id, bool enabled);
    // Frees the menu and its submenus; the handle becomes null. False when there was none.
    bool Destroy();

    // Brings the items up to date (1202, then 1201 per command item) and shows the menu at the point (screen
    // coordinates; the pointer position when null) over the window. Blocks until it closes. Returns the chosen
    // command, or -1 when none was chosen; with sendCommand the command also goes out as 1200.
    std::int32_t TrackPopup(EventTarget* target, WindowBase* window, bool sendCommand, const GP::Point* point);

protected:
    Handle handle_ = nullptr;
};

class HMenuBar : public HMenu {};
class HPopupMenu : public HMenu {};

// A popup menu that owns its data.
class PopupMenu : public HPopupMenu {
public:
    PopupMenu() = default;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu() override { Destroy(); }
};

// A non-owning wrapper around an existing menu.
void MakeMenuRef(HMenu& menu, HMenu::Handle handle);
// Sends 1202 for the menu and, when nobody handled that, 1201 for each command item, submenus included: first to
// the target, then to the Application. The result of the last event sent.
bool PrepareMenu(const HMenu& menu, EventTarget* target);

} // namespace MV::UIA
