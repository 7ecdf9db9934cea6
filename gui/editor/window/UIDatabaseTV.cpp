#include "gui/editor/window/UIDatabaseTV.h"

#include "gui/editor/forms/PanelInterfaces.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/preferences/GlobalPreferences.h"
#include "gui/editor/window/MyAbout.h"

#include "gp/settings/Registry.h"
#include "rack/databases/UIDatabase.h"

namespace MV::TAV::GUI {

namespace {

// The menus' text styles (the form manager's table): light text on the menus' plate, dimmed for what is disabled.
constexpr std::int32_t kMenuTextStyle = '(';
constexpr std::int32_t kMenuDisabledTextStyle = 'A';

void StyleMenu(MGL::PopupMenuControl& menu) {
    menu.SetFont(kMenuTextStyle);
    menu.SetSelectedFont(kMenuTextStyle);
    menu.SetDisabledFont(kMenuDisabledTextStyle);
}

} // namespace

UIDatabaseTV::UIDatabaseTV(DB::Database& database, TolvarFormManagerTV& formManager, UIA::WindowBase& window)
    : database(database)
    , formManager(formManager)
    , window(window) {
    StyleMenu(popup);
    StyleMenu(parameterMenu);
    StyleMenu(modulatorMenu);
    StyleMenu(assignmentMenu);
}

TolvarFormManagerBase* UIDatabaseTV::GetFormManager() const {
    return &formManager;
}

MGL::Form* UIDatabaseTV::GetRackForm() const {
    return formManager.GetRack();
}

void UIDatabaseTV::ShowAbout() {
    // The box runs a loop of its own; a second request meanwhile is the same box.
    if (aboutOpen) return;
    aboutOpen = true;
    RunAboutBox(&window);
    aboutOpen = false;
}

void UIDatabaseTV::RequestRackRebuild() {
    if (auto* rack = dynamic_cast<RackViewPanel*>(formManager.GetRack())) rack->RequestRebuild();
}

void UIDatabaseTV::AfterEvent(std::uint32_t /*code*/, void* /*data*/) {
    if (auto* rack = dynamic_cast<RackViewPanel*>(formManager.GetRack())) rack->RebuildIfNeeded();
}

void UIDatabaseTV::ApplyStoredWindowSize() {
    // Without a stored height the editor opens at the medium height the preferences offer, so that the setting
    // names the height the window has.
    const std::int32_t workArea =
        formManager.GetMaxHeight() > 0 ? formManager.GetMaxHeight() : TolvarFormManagerTV::kDefaultWindowHeight;
    const std::int32_t medium = GlobalPreferences::WindowHeights(workArea)[1];
    std::int32_t height = medium;
    (void)GP::ReadRegistryInt32(kWindowHeightSetting, medium, height);
    const auto [w, h] = formManager.BoundWindowSize(TolvarFormManagerTV::kDefaultWindowWidth, height);
    formManager.SetWindowSize(w, h);
}

bool UIDatabaseTV::IsBusy() const {
    const DB::UIDatabase* ui = database.GetUIDatabase();
    return ui != nullptr && ui->IsBusy();
}

} // namespace MV::TAV::GUI
