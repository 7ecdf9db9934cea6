/*
 * Fills the editor's shared popup menu with the entries an owner supplies and returns the chosen
 * one to that owner as a command number. ShowMenu records owner and entries, OnControlEvent turns
 * a popup notice into an index, and ChooseEntry looks that index up in the recorded entries. A
 * non-null owner means that a choice is still awaited, so the owner has to outlive its menu.
 */
#include "browser/tagbrowser/TV4BrowserContextMenuManager.h"

#include "mgl/src/Menus/MenuEntry.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

namespace MV::TAV::GUI {
namespace {

UIDatabaseBase* UserInterfaceOf(const DB::Database* database) {
    if (database == nullptr || database->GetUIDatabase() == nullptr) return nullptr;
    return database->GetUIDatabase()->GetUserInterface();
}

} // namespace

TV4BrowserContextMenuManager::~TV4BrowserContextMenuManager() {
    if (MGL::PopupMenuControl* popup = owner != nullptr ? GetPopup() : nullptr) popup->RemoveListener(this);
}

MGL::PopupMenuControl* TV4BrowserContextMenuManager::GetPopup() const {
    UIDatabaseBase* ui = UserInterfaceOf(GetDatabase());
    return ui != nullptr ? ui->GetPopupMenuControl() : nullptr;
}

void TV4BrowserContextMenuManager::OnDatabaseSet() {
    MGL::PopupMenuControl* popup = GetPopup();
    popupId = popup != nullptr ? popup->GetId() : -1;
}

bool TV4BrowserContextMenuManager::ShowMenu(ContextMenuOwner& menuOwner, GP::Point windowPoint) {
    UIDatabaseBase* ui = UserInterfaceOf(GetDatabase());
    MGL::PopupMenuControl* popup = GetPopup();
    if (ui == nullptr || popup == nullptr) return false;
    popup->Clear();
    shown = {};
    // Cleared before the fill, so that a refused or empty menu leaves no owner to receive a
    // choice.
    owner = nullptr;
    if (!menuOwner.FillContextMenu(shown) || shown.GetEntries().empty()) return false;
    for (const ContextMenu::Entry& e : shown.GetEntries())
        (void)popup->AppendEntry({}, MGL::DETAIL::MakePlainOrSeparatorEntry(e.text, e.enabled));
    owner = &menuOwner;
    ui->ShowPopupMenu(windowPoint, this);
    popupId = popup->GetId();
    return true;
}

bool TV4BrowserContextMenuManager::IsMenuOpen() const {
    const MGL::PopupMenuControl* popup = GetPopup();
    return owner != nullptr && popup != nullptr && popup->IsOpen();
}

bool TV4BrowserContextMenuManager::ChooseEntry(std::size_t index) {
    if (owner == nullptr || index >= shown.GetEntries().size()) return false;
    const ContextMenu::Entry entry = shown.GetEntries()[index];
    // A separator carries command -1, so the negative test turns it away along with disabled
    // entries.
    if (!entry.enabled || entry.command < 0) return false;
    // The owner is cleared before the command runs: a command that calls ShowMenu records a new
    // owner, which clearing afterwards would wipe out.
    ContextMenuOwner* chosenBy = owner;
    owner = nullptr;
    // The menu closes before the command runs: a command may ask a question in the same overlay.
    if (MGL::PopupMenuControl* popup = GetPopup()) {
        popup->RemoveListener(this);
        if (popup->IsOpen()) popup->Close();
    }
    return chosenBy->OnContextMenuCommand(entry.command);
}

bool TV4BrowserContextMenuManager::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != popupId || owner == nullptr) return false;
    // Every level keeps the look the editor's popup gives it.
    if (code == MGL::PopupMenuNotify::LevelCreated) return true;
    if (code != MGL::PopupMenuNotify::Activated) return false;
    const auto* event = static_cast<const MGL::PopupMenuEventData*>(data);
    // A path of one index names a top-level entry; an event without such a path is consumed and
    // runs no command.
    if (event == nullptr || event->path == nullptr || event->path->size() != 1) return true;
    (void)ChooseEntry(static_cast<std::size_t>(event->path->front()));
    return true;
}

} // namespace MV::TAV::GUI
