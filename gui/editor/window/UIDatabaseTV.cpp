#include "gui/editor/window/UIDatabaseTV.h"

#include "browser/componentbox/ComponentBoxForm.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentDescriptor.h"
#include "components/modulators/tools/Container.h"
#include "gui/editor/forms/PanelInterfaces.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/preferences/GlobalPreferences.h"
#include "gui/editor/window/MyAbout.h"

#include "gp/settings/Registry.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/registry/ComponentsDatabase.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI {

namespace {

// The menus' text styles (the form manager's table): light text on the menus' plate, dimmed for what is disabled.
constexpr std::int32_t kMenuTextStyle = '(';
constexpr std::int32_t kMenuDisabledTextStyle = 'A';
// The question the notice of a learned controller is asked under; its remembered answer is the setting the
// settings' "Midi Learn Popup Window" row turns on and off.
constexpr const char* kLearnedNotice = "ImplicitLearnedInfo";
// The category of the components the rack keeps for itself, which the component box does not offer.
constexpr std::u16string_view kHiddenCategory = u"Hidden";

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
    // Only what is learned while the editor is open is told.
    if (DB::RealTimeControlDB* rt = database.GetRealTimeControlDB()) learnedTold = rt->GetLayer().GetLearnedSequence();
}

TolvarFormManagerBase* UIDatabaseTV::GetFormManager() const {
    return &formManager;
}

MGL::Form* UIDatabaseTV::GetRackForm() const {
    return formManager.GetRack();
}

void UIDatabaseTV::ShowAbout() {
    (void)about.Show(&window);
}

void UIDatabaseTV::RequestRackRebuild() {
    if (auto* rack = dynamic_cast<RackViewPanel*>(formManager.GetRack())) rack->RequestRebuild();
}

void UIDatabaseTV::ShowComponentPresetsInBrowser(COMP::Component& component) {
    auto* box = dynamic_cast<ComponentBoxForm*>(formManager.GetComponentBoxForm());
    const DB::ComponentsDatabase* registry = database.GetComponentsDatabase();
    const COMP::ComponentDescriptor* type =
        registry != nullptr ? registry->GetDescriptor(component.GetTypeId()) : nullptr;
    if (box == nullptr || type == nullptr) return;
    COMP::Component* shown = &component;
    bool forceBanks = true;
    if (type->category == kHiddenCategory) {
        // The rack's own parts have no presets of their own; the global effects are a container and show the
        // container's presets, for no component of theirs.
        if (type->typeId != COMP::kGlobalFxType.typeId) return;
        type = registry->GetDescriptor(COMP::kContainerType.typeId);
        if (type == nullptr) return;
        shown = nullptr;
        forceBanks = false;
    }
    // The left column shows the component box; a column the user closed stays closed and opens on it.
    if (!formManager.IsComponentBoxShown())
        formManager.SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::ComponentBox));
    box->ShowComponent(shown, type, forceBanks);
}

void UIDatabaseTV::AfterEvent(std::uint32_t code, void* /*data*/) {
    if (auto* rack = dynamic_cast<RackViewPanel*>(formManager.GetRack())) rack->RebuildIfNeeded();
    if (code == UIA::Event::Timer) TellLearnedController();
}

void UIDatabaseTV::TellLearnedController() {
    DB::RealTimeControlDB* rt = database.GetRealTimeControlDB();
    if (rt == nullptr) return;
    const DB::AELayer& layer = rt->GetLayer();
    const std::uint32_t learned = layer.GetLearnedSequence();
    if (learned == learnedTold) return;
    learnedTold = learned;
    MGL::Form* parent = formManager.GetRack();
    if (parent == nullptr) return;
    if (learnedNotice == nullptr) learnedNotice = std::make_unique<PM::GUI::InfoDialog>(parent, std::string());
    const DB::AELayer::LearnedNote note = layer.GetLearnedNote();
    PM::GUI::InfoDialog::Question question;
    question.name = kLearnedNotice;
    question.flags = PM::GUI::InfoDialog::kOk | PM::GUI::InfoDialog::kNeverAgain;
    question.title = u"Controller Learned";
    question.text = note.controller + u" now controls \u201C" + note.parameter + u"\u201D of " + note.component +
                    u".\n\nMove it to play the control; the controller settings list it among the assignments.";
    // Remembered as "never again", or turned off in the settings: nothing is shown.
    (void)learnedNotice->Show(question);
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
