#pragma once
// The one object of the browser page that shows context menus for its lists: it lets an owner fill the instance's
// popup menu, shows it in the editor's overlay with the look of the editor's other menus, and hands the chosen
// command back to that owner. Owners describe
// their entries by command number, so that what they carry out does not depend on where an entry stands.
//
// Threads: GUI thread only.

#include "gp/geometry/Point.h"
#include "mgl/src/Controls/Control.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class PopupMenuControl;
}

namespace MV::TAV::GUI {

// The entries of one context menu, in order; a separator has no command.
class ContextMenu {
public:
    struct Entry {
        std::u16string text;
        std::int32_t command = -1;
        bool enabled = true;
    };
    void Add(std::u16string text, std::int32_t command, bool enabled) {
        entries.push_back({std::move(text), command, enabled});
    }
    void AddSeparator() { entries.push_back({}); }
    [[nodiscard]] const std::vector<Entry>& GetEntries() const { return entries; }

private:
    std::vector<Entry> entries;
};

// Anything with a context menu: it adds its entries (true: show the menu) and carries out a chosen command.
class ContextMenuOwner {
public:
    virtual bool FillContextMenu(ContextMenu& menu) = 0;
    virtual bool OnContextMenuCommand(std::int32_t command) = 0;

protected:
    ~ContextMenuOwner() = default;
};

class TV4BrowserContextMenuManager final : public MGL::ControlListener, public DB::DatabaseOwner {
public:
    TV4BrowserContextMenuManager() = default;
    ~TV4BrowserContextMenuManager() override;

    // Fills the popup from the owner and shows it at the point (window coordinates); nothing when the owner adds
    // nothing or no editor is there. Whether the menu is shown.
    bool ShowMenu(ContextMenuOwner& owner, GP::Point windowPoint);
    [[nodiscard]] bool IsMenuOpen() const;
    // The menu shown now, for as long as it is open.
    [[nodiscard]] const ContextMenu& GetShownMenu() const { return shown; }
    // Carries out the shown menu's entry at the index as a choice of the user would.
    bool ChooseEntry(std::size_t index);

    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void OnDatabaseSet() override;

private:
    [[nodiscard]] MGL::PopupMenuControl* GetPopup() const;

    std::int32_t popupId = -1;
    ContextMenuOwner* owner = nullptr;
    ContextMenu shown;
};

} // namespace MV::TAV::GUI
