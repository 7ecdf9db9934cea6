/*
 * Puts the menu models on screen as popups and leads the user's choice back to them. Open fills
 * the entries through Build and then shows the popup, CreateLevel supplies the list controls with
 * the common look, and ActivateEntry handles the choice. The parameter menu runs an action by the
 * position of its entry, while the modulator menu starts editing inside the row. Each menu
 * remembers its parameter or modulator as a plain pointer from Build on, so that object has to
 * outlive the open menu.
 */
#include "gui/editor/menus/RealTimeControlMenus.h"

#include "gui/editor/menus/ModulationSubMenu.h"

#include "gp/locale/TranslationTable.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Lists/ListControlDefImpl.h"

namespace MV::TAV::GUI {

void MenuLook::Apply(MGL::DETAIL::ListControlBase& level) {
    auto* list = dynamic_cast<MGL::DETAIL::ListControlDefImpl*>(&level);
    // A level of another class keeps its own look.
    if (list == nullptr) return;
    list->SetBackgroundKind(MGL::DETAIL::PanelKind::StretchedPicture);
    list->SetBackgroundPicture(kBackgroundPicture);
    list->SetMargins(kMargin, kMargin, kMargin, kMargin);
}

std::unique_ptr<MGL::DETAIL::ListControlBase> ContextPopupMenu::CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                                            std::int32_t firstEntry) {
    std::unique_ptr<MGL::DETAIL::ListControlBase> level = PopupMenuControl::CreateLevel(path, firstEntry);
    if (level != nullptr) MenuLook::Apply(*level);
    return level;
}

void RealTimeControlMenu::Build(COMP::ParameterBase& p) {
    Clear();
    parameter = &p;
    if (GetDatabase() == nullptr) return;
    for (const MenuLine& line : RealTimeControlMenuModel::BuildEntries(*GetDatabase(), p)) {
        // An empty text marks a separator, which still has to be appended: it holds a position,
        // and without the one at 1 the entry Clear Controllers would no longer sit at 2, where
        // Activate expects it.
        if (line.text.empty())
            (void)AppendEntry({}, std::make_unique<MGL::DETAIL::SeparatorMenuEntry>());
        else
            (void)AppendEntry({}, std::make_unique<MGL::DETAIL::CommonMenuEntry>(line.text));
    }
}

void RealTimeControlMenu::Open(GP::Point point, MGL::FormManager& manager, COMP::ParameterBase& p) {
    // Returns before Build, so the entries and the parameter of the last menu stay as they were.
    if (!RealTimeControlMenuModel::HasMenu(p)) return;
    Build(p);
    Popup(point, manager);
}

std::unique_ptr<MGL::DETAIL::ListControlBase> RealTimeControlMenu::CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                                               std::int32_t firstEntry) {
    std::unique_ptr<MGL::DETAIL::ListControlBase> level = PopupMenuControl::CreateLevel(path, firstEntry);
    if (level != nullptr) MenuLook::Apply(*level);
    return level;
}

void RealTimeControlMenu::ActivateEntry(const MGL::DETAIL::MenuPath& path) {
    // Entries exist on the top level only, so a valid path has one element, and that is the
    // model's index: {2} clears the controllers. The result is ignored because an entry without an
    // action needs no handling.
    if (path.size() == 1 && parameter != nullptr && GetDatabase() != nullptr)
        (void)RealTimeControlMenuModel::Activate(*GetDatabase(), *parameter, path.front());
    PopupMenuControl::ActivateEntry(path);
}

void ModulatorControlMenu::Build(COMP::Modulator& s) {
    Clear();
    source = &s;
    // The level of an earlier popup must not be reached through this pointer any more; CreateLevel
    // sets it again.
    topLevel = nullptr;
    if (GetDatabase() != nullptr)
        for (ModulationRow& row : ModulatorMenuModel::BuildRows(*GetDatabase(), s))
            (void)AppendEntry({}, std::make_unique<ModMenuEntry>(std::move(row)));
    // Covers both a modulator without connections and a menu without a database. The line added
    // cannot be selected.
    if (GetEntryCount({}) == 0) {
        auto none = std::make_unique<MGL::DETAIL::CommonMenuEntry>(
            GP::GetApplicationTranslationTable().TranslateW(ModulatorMenuModel::kNoTargets));
        none->selectable = false;
        (void)AppendEntry({}, std::move(none));
    }
}

void ModulatorControlMenu::Open(GP::Point point, MGL::FormManager& manager, COMP::Modulator& s) {
    Build(s);
    Popup(point, manager);
    // A single real target also makes one entry, so the kind has to be checked as well. This comes
    // after Popup because the level to be resized must exist by then.
    const bool onlyNone =
        GetEntryCount({}) == 1 && GetEntryKind({0}) == static_cast<std::int32_t>(MGL::DETAIL::MenuEntryKind::Plain);
    if (onlyNone && topLevel != nullptr) {
        topLevel->SetRowHeight(0, kEmptyRowHeight);
        topLevel->SetColumnWidth(0, kEmptyColumnWidth);
        // Called after the row and column sizes are set, so that the level is fitted to the new
        // ones.
        topLevel->FitToContent(manager.GetOverlayForm().GetSize());
    }
}

std::unique_ptr<MGL::DETAIL::ListControlBase> ModulatorControlMenu::CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                                                std::int32_t firstEntry) {
    // Creates the level directly instead of through PopupMenuControl::CreateLevel, so the fonts
    // have to be passed on here. A negative font number leaves the level's own fonts in place.
    auto level = std::make_unique<ModulationSubMenu>(this, path, firstEntry);
    if (GetFont() >= 0) {
        level->SetCellFont(GetFont());
        level->SetHeaderFont(GetFont());
        level->SetDisabledFont(GetDisabledFont());
        level->SetSelectedFont(GetSelectedFont());
    }
    MenuLook::Apply(*level);
    level->SetCellBackgroundPicture(0);
    level->SetCellBackgroundKind(MGL::DETAIL::PanelKind::StretchedPicture);
    // Gives the level what it needs to write amounts to the database; without it, edits would
    // change only the row. The source is the one Build stored.
    level->MarkAsModulatorMenu(source, GetDatabase());
    // Taken before ownership passes to the caller. Build adds no sub-menus, so the level made here
    // is the top one.
    topLevel = level.get();
    return level;
}

void ModulatorControlMenu::ActivateEntry(const MGL::DETAIL::MenuPath& path) {
    // Entries other than modulation rows take the usual way. The test for an empty path also keeps
    // the size minus one below from wrapping around.
    if (path.empty() || GetEntryKind(path) != ModMenuEntry::kKind) {
        PopupMenuControl::ActivateEntry(path);
        return;
    }
    // The length of the path gives the level and its last element the row: {3} is row 3 on level
    // 0.
    if (auto* level = dynamic_cast<ModulationSubMenu*>(GetLevel(static_cast<std::uint32_t>(path.size() - 1))))
        (void)level->BeginEdit(path.back(), 0);
}

} // namespace MV::TAV::GUI
