/*
 * Arranges the editor's window: it loads the panels, shares the database with them, and turns a
 * set of visibility flags into shown, sized and placed forms. ShowPanels loads most of them;
 * OnDatabaseSet adds the live page and the hosted foot-controller panels once a database exists.
 * Commands change only the flags and then ask for a layout, in which UpdateLayout picks the
 * compact, live or normal arrangement. The flags say what is wanted, while a form's shown state
 * says what is on screen, and the two can differ. SetFocus remembers the focused panel so that
 * HandleEvent can offer it the keys first.
 */
#include "gui/editor/forms/TolvarFormManagerTV.h"

#include "browser/componentbox/ComponentBoxForm.h"
#include "browser/tagbrowser/TV4BrowserForm.h"

#include "gui/editor/forms/PanelInterfaces.h"

#include "components/modulators/footcontrollers/StompelManager.h"

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Fonts/FontManager.h"
#include "mgl/src/Forms/Frame.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/undo/UndoBuffer.h"
#include "uia/keys/KeyCodes.h"

#include "gp/settings/Registry.h"

#include <algorithm>
#include <limits>

namespace MV::TAV::GUI {
namespace {

// One index serves the panel forms, their loaded marks and the description table, so all three
// must keep the order of the enum.
constexpr std::size_t Index(Panel panel) {
    return static_cast<std::size_t>(panel);
}

// A missing form counts as 0 high, so the layout sums need no null checks.
std::int32_t HeightOf(const MGL::Form* form) {
    return form != nullptr ? form->GetSize().height : 0;
}

std::int32_t WidthOf(const MGL::Form* form) {
    return form != nullptr ? form->GetSize().width : 0;
}

// Null both for a null form and for a panel that does not implement the interface; callers treat
// the two alike.
template <class T>
T* As(MGL::Form* form) {
    return dynamic_cast<T*>(form);
}

} // namespace

TolvarFormManagerTV::TolvarFormManagerTV() {
    ReadStompelCalibrated();
}

TolvarFormManagerTV::~TolvarFormManagerTV() {
    // The frame that owns the manager is being destroyed itself: nothing is laid out into it any more.
    SetFrame(nullptr);
    (void)HideOverlay();
    // The live panels are the foot-controller manager's views: they lose their host and live on with it.
    for (MGL::Form* panel : {stompelPanelStyle0, stompelPanelStyle1})
        if (panel != nullptr) RemoveForm(panel);
    stompelPanel = stompelPanelStyle0 = stompelPanelStyle1 = nullptr;
    // The manager's list holds plain pointers to the forms, so it is emptied before the panels are
    // freed at the end.
    RemoveAllForms();
    SetDatabase(nullptr);
    ReleaseTextStyles();
    for (auto& panel : panels)
        panel.reset();
}

// The gate for every panel that may have failed to load: callers get null and go on without it.
MGL::Form* TolvarFormManagerTV::GetPanel(Panel panel) const {
    return loaded[Index(panel)] ? panels[Index(panel)].get() : nullptr;
}

// The right frame is a member and always exists, so the loaded mark, not the pointer, tells
// whether it can be used.
RightFrame* TolvarFormManagerTV::GetRightFrame() {
    return rightFrameLoaded ? &rightFrame : nullptr;
}

// Gives the form embedded inside the component box panel, not the panel itself; null when the
// panel, its sub-form control or the embedded form is missing.
MGL::Form* TolvarFormManagerTV::GetComponentBox() const {
    MGL::Form* box = GetComponentBoxForm();
    if (box == nullptr) return nullptr;
    auto* control = dynamic_cast<MGL::SubFormControl*>(box->GetControl(kComponentBoxControlId));
    return control != nullptr ? control->GetEmbeddedForm() : nullptr;
}

MGL::Form* TolvarFormManagerTV::GetTitleBar() const {
    // Without a left frame menu the title bar that is shown says which arrangement is in force.
    MGL::Form* withLeft = GetPanel(Panel::TitleBarWithLeftFrame);
    const bool leftColumn =
        IsLeftFrameMenuShown() || (GetLeftFrameMenu() == nullptr && withLeft != nullptr && withLeft->IsShown());
    return leftColumn ? withLeft : GetPanel(Panel::TitleBarWithoutLeftFrame);
}

UIA::WindowBase* TolvarFormManagerTV::GetDialog() {
    MGL::Frame* frame = GetFrame();
    return frame != nullptr ? frame->GetWindow() : nullptr;
}

// Asks the form, not the flags: with the left column closed, a panel's flag can still be set
// although nothing of it is on screen.
bool TolvarFormManagerTV::IsPanelShown(Panel panel) const {
    const MGL::Form* form = GetPanel(panel);
    return form != nullptr && form->IsShown();
}

bool TolvarFormManagerTV::IsLeftFrameMenuShown() const {
    return IsPanelShown(Panel::LeftFrameMenu);
}
bool TolvarFormManagerTV::IsPresetManagerShown() const {
    return IsPanelShown(Panel::Browser);
}
bool TolvarFormManagerTV::IsComponentBoxShown() const {
    return IsPanelShown(Panel::ComponentBox);
}
bool TolvarFormManagerTV::IsPreferencesShown() const {
    return IsPanelShown(Panel::Preferences);
}
bool TolvarFormManagerTV::IsBankPageShown() const {
    return IsPanelShown(Panel::BankPage);
}

// ---- loading ----

std::unique_ptr<MGL::Form> TolvarFormManagerTV::LoadPanel(std::unique_ptr<MGL::Form> form, std::int32_t frmId,
                                                          bool shown) {
    if (!form) return nullptr;
    GiveResourceManager(form.get());
    // On either failure the form is destroyed with its unique_ptr, and since appending comes last,
    // the list never keeps a pointer to it.
    if (!form->LoadFromResource(frmId)) return nullptr;
    if (AppendForm(form.get(), shown) == kNoEntry) return nullptr;
    return form;
}

// Takes in a form the manager does not own. It is appended hidden, and UpdateLayout shows it in
// live mode. On failure it is reset rather than deleted, because it still belongs to whoever made
// it.
MGL::Form* TolvarFormManagerTV::HostPanel(MGL::Form* form, std::int32_t frmId) {
    if (form == nullptr) return nullptr;
    // A hosted view outlives the editor that showed it last: it takes this editor's resources, not the old ones.
    if (MGL::Frame* frame = GetFrame()) form->SetResourceManager(frame->GetResourceManager());
    if (!form->LoadFromResource(frmId) || AppendForm(form, false) == kNoEntry) {
        form->Reset();
        return nullptr;
    }
    return form;
}

// The current panel is a second pointer to one of the two style panels, so all three are compared.
// When the style 1 form goes while it is current, two of them become null together.
void TolvarFormManagerTV::ForgetForm(MGL::Form* form) {
    TolvarFormManagerBase::ForgetForm(form);
    for (MGL::Form** panel : {&stompelPanel, &stompelPanelStyle0, &stompelPanelStyle1})
        if (*panel == form) *panel = nullptr;
}

// ---- the on-screen foot controller's requests ----

bool TolvarFormManagerTV::IsAssignmentVisible() const {
    return rightFrameLoaded && rightFrame.IsAssignmentVisible();
}

void TolvarFormManagerTV::SetAssignmentVisible(bool visible) {
    if (rightFrameLoaded) rightFrame.SetAssignmentVisible(visible);
    Relayout(nullptr);
}

namespace {
// The path from database to controller layer in one place; null when either step is missing.
DB::AELayer* LayerOf(DB::Database* db) {
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    return rt != nullptr ? &rt->GetLayer() : nullptr;
}
} // namespace

// A negative entry clears the selection. GetSelectedController returns -1 for no selection, so its
// result can be handed back here unchanged.
void TolvarFormManagerTV::SelectController(int entry) {
    DB::AELayer* layer = LayerOf(GetDatabase());
    if (layer == nullptr) return;
    layer->SelectController(entry >= 0 ? layer->GetController(static_cast<std::size_t>(entry)) : nullptr, false);
}

int TolvarFormManagerTV::GetSelectedController() const {
    const DB::AELayer* layer = LayerOf(GetDatabase());
    const DB::ControllerEntry* selected = layer != nullptr ? layer->GetSelectedController() : nullptr;
    return selected != nullptr ? layer->IndexOf(selected) : -1;
}

void TolvarFormManagerTV::ShowControllerPreferences() {
    if (!IsPreferencesShown()) SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::Preferences));
    SetPreferencesPage(kControllerPreferencesPage);
    Relayout(nullptr);
}

// Makes the form by the class name in the panel's table row. When the class yields no form, or the
// form does not load, the panel stays marked as not loaded and the editor runs without it.
void TolvarFormManagerTV::LoadNamedPanel(Panel panel, bool shown) {
    const PanelDescription& row = kPanelDescriptions[Index(panel)];
    panels[Index(panel)] = LoadPanel(MGL::CreateFormByClassName(row.formClass), row.frmId, shown);
    loaded[Index(panel)] = panels[Index(panel)] != nullptr;
}

// Loads the panels with the flags as they stand, perhaps already read from a saved state. The
// order matters twice: forms appended later lie above earlier ones, and the fallbacks below can
// only be decided once the panel in question has been tried.
void TolvarFormManagerTV::ShowPanels() {
    // Both title bars are loaded shown; the first layout hides the one that does not fit the
    // arrangement.
    LoadNamedPanel(Panel::TitleBarWithLeftFrame, true);
    LoadNamedPanel(Panel::TitleBarWithoutLeftFrame, true);
    if (auto* bar = As<TitleBarPanel>(GetPanel(Panel::TitleBarWithLeftFrame))) bar->SetNarrow(false);
    if (auto* bar = As<TitleBarPanel>(GetPanel(Panel::TitleBarWithoutLeftFrame))) bar->SetNarrow(true);
    LoadNamedPanel(Panel::ToolBar, true);
    LoadNamedPanel(Panel::ComponentBox, componentBoxVisible);
    LoadNamedPanel(Panel::Preferences, preferencesVisible);
    LoadNamedPanel(Panel::LeftFrameMenu, leftFrameVisible);
    GiveResourceManager(&rightFrame);
    rightFrameLoaded = rightFrame.LoadFromResource(RightFrame::kFormId) && AppendForm(&rightFrame, true) != kNoEntry;
    for (MGL::Form* spare : {&spareFormLeft, &spareFormRight}) {
        GiveResourceManager(spare);
        if (spare->LoadFromResource(kSpareFormId)) (void)AppendForm(spare, false);
    }
    LoadNamedPanel(Panel::Browser, presetManagerVisible);
    // The sound library page shows every list's context menu, the component box's presets among them.
    if (auto* box = dynamic_cast<ComponentBoxForm*>(GetComponentBoxForm()))
        if (auto* page = dynamic_cast<TV4BrowserForm*>(GetBrowserForm()))
            box->SetContextMenuManager(&page->GetContextMenuManager());
    LoadNamedPanel(Panel::BankPage, bankPageVisible);
    // The two fallbacks chain. If the bank page is wanted but missing, the browser is selected
    // instead; if the browser is missing too, the next step passes the choice on to the component
    // box. Only the flags change here, and the layout shows the panel accordingly.
    if (GetPanel(Panel::BankPage) == nullptr && bankPageVisible) {
        bankPageVisible = false;
        presetManagerVisible = true;
    }
    // Without a preset browser the component box is the left column's panel where the browser would be.
    if (GetPanel(Panel::Browser) == nullptr && GetPanel(Panel::ComponentBox) != nullptr && presetManagerVisible) {
        presetManagerVisible = false;
        componentBoxVisible = true;
    }
    LoadNamedPanel(Panel::StatusOverlay, false);
    // The page may have been set before the panel existed. Setting it again bounds it by the
    // panel's real page count and passes it to the panel.
    SetPreferencesPage(preferencesPage);
    TolvarFormManagerBase::ShowPanels();
}

// Gives a new database to every loaded panel that can own one. The base class is called last,
// since it lays out and by then the live page and the foot-controller panels must be in place.
// When the database is taken away, only the base acts.
void TolvarFormManagerTV::OnDatabaseSet() {
    DB::Database* db = GetDatabase();
    if (db == nullptr) {
        TolvarFormManagerBase::OnDatabaseSet();
        return;
    }
    if (ArePanelsShown()) {
        if (rightFrameLoaded) ShareDatabaseWith(rightFrame);
        for (std::size_t i = 0; i < kPanelCount; ++i)
            if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(GetPanel(static_cast<Panel>(i))))
                ShareDatabaseWith(*owner);
        if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(GetComponentBox())) ShareDatabaseWith(*owner);
        const std::uint32_t style = UIDatabaseBase::GetVirtualStompelStyle();
        FootControllerViews* views = GetFootControllerViews();
        // While either panel is held, neither is fetched again; if both are missing, the next
        // database tries once more.
        if (views != nullptr && !stompelPanelStyle0 && !stompelPanelStyle1) {
            stompelPanelStyle0 = HostPanel(views->GetPanel(*db, 0), kStompelPanelStyle0FormId);
            stompelPanelStyle1 = HostPanel(views->GetPanel(*db, 1), kStompelPanelStyle1FormId);
        }
        stompelPanel = style == 1 ? stompelPanelStyle1 : stompelPanelStyle0;
        if (views != nullptr) views->SetVirtualStyle(*db, style == 1);
        // Loaded with the first database rather than in ShowPanels, and only once. It thus comes
        // after the status overlay in the list, which is why PlaceForm brings the overlay to the
        // front.
        if (!loaded[Index(Panel::LiveMode)]) LoadNamedPanel(Panel::LiveMode, false);
        if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(GetLiveModeForm())) ShareDatabaseWith(*owner);
        // The stored default size is applied at most once, and not at all when ReadState has
        // already brought a size from the saved state.
        if (!windowSizeKnown) {
            if (UIDatabaseBase* ui = GetUserInterface()) ui->ApplyStoredWindowSize();
            windowSizeKnown = true;
        }
    }
    // The base registers the manager with the UI database and lays out.
    TolvarFormManagerBase::OnDatabaseSet();
}

// ---- layout ----

MGL::Form* TolvarFormManagerTV::SelectedLeftPanel() const {
    // More than one flag can be set, for example by a saved state, so the order decides: with both
    // the component box and the browser wanted, the component box wins. A wanted panel that is not
    // loaded is skipped in favour of the next.
    if (componentBoxVisible && GetComponentBoxForm() != nullptr) return GetComponentBoxForm();
    if (preferencesVisible && GetPreferencesForm() != nullptr) return GetPreferencesForm();
    if (presetManagerVisible && GetBrowserForm() != nullptr) return GetBrowserForm();
    if (bankPageVisible && GetBankPageForm() != nullptr) return GetBankPageForm();
    return nullptr;
}

bool TolvarFormManagerTV::IsCompact() const {
    // Only the toolbar can show the compact editor; without one the rack stays.
    return !rackVisible && GetToolBar() != nullptr;
}

// The toolbar's width sets that of the right column; without a toolbar the right frame's default
// width does.
std::int32_t TolvarFormManagerTV::ColumnWidth() const {
    if (const MGL::Form* toolBar = GetToolBar()) return WidthOf(toolBar);
    return rightFrameLoaded ? rightFrame.GetDefaultSize().width : 0;
}

// Has a side effect: when no left panel can be shown, it clears the left column's flag. The
// compact editor returns the toolbar's height alone and ignores the minimum, which otherwise is
// the least the result can be.
std::int32_t TolvarFormManagerTV::GetRequiredHeight(std::int32_t minimum) {
    const std::int32_t toolH = HeightOf(GetToolBar());
    if (IsCompact()) return toolH;
    std::int32_t value = 0;
    if (leftFrameVisible && SelectedLeftPanel() != nullptr) {
        value = kContentHeight + (rightFrame.IsPanelShown() ? rightFrame.GetPanelHeight() : 0);
    } else {
        leftFrameVisible = false;
        value = toolH + kContentHeight;
    }
    return std::max(value, minimum);
}

// Does nothing when the state already fits, so repeated layouts cause no needless repaint.
void TolvarFormManagerTV::ShowPanel(MGL::Form* form, bool shown) {
    if (form == nullptr || form->IsShown() == shown) return;
    form->SetShown(shown);
    form->InvalidateAll();
}

void TolvarFormManagerTV::MoveForm(MGL::Form* form, std::int32_t x, std::int32_t y) {
    if (form == nullptr) return;
    SetFormOrigin(form, {x, y});
    form->InvalidateAll();
}

void TolvarFormManagerTV::ResizePanel(MGL::Form* form, std::int32_t width, std::int32_t height) {
    if (form == nullptr) return;
    // A window too small for its fixed parts can give a negative remainder, such as 100 - 120 =
    // -20, which becomes 0.
    form->SetViewSize({std::max(0, width), std::max(0, height)});
    // The entry's rectangle follows the size the form reports afterwards, not the one asked for,
    // so the two agree even if the form settles on another size. The top left corner stays.
    if (Entry* entry = FindEntry(form)) {
        const MGL::Size size = form->GetSize();
        entry->rect.right = entry->rect.left + size.width;
        entry->rect.bottom = entry->rect.top + size.height;
    }
    form->InvalidateAll();
}

// Ignores a form that is not in the manager's list, since only an entry has a place and a rank.
void TolvarFormManagerTV::PlaceForm(MGL::Form* form, GP::Point position) {
    if (form == nullptr || FindEntry(form) == nullptr) return;
    MoveForm(form, position.x, position.y);
    // The size stays the same; the call brings the entry's rectangle into line with it.
    ResizePanel(form, form->GetSize().width, form->GetSize().height);
    // Later entries lie above earlier ones: to the front means to the end of the list.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.form == form; });
    // Moves one entry to the end and keeps the order of the rest: A, overlay, C, D becomes A, C,
    // D, overlay.
    if (it != entries_.end()) std::rotate(it, it + 1, entries_.end());
    form->InvalidateAll();
}

// Applies the flags to the forms. A call that arrives while a layout runs returns at once. The
// mark is cleared only on the last line, so an early return added in between would block every
// later layout.
void TolvarFormManagerTV::UpdateLayout() {
    if (!ArePanelsShown() || layingOut) return;
    layingOut = true;
    // Must come before the flags are read below, since it closes the left column when no left
    // panel can be shown. Outside the compact editor, a left column that is still open after this
    // call therefore has a panel to show.
    const std::int32_t height = GetRequiredHeight(GetWindowHeight());
    const bool withLeft = leftFrameVisible && !IsCompact() &&
                          (componentBoxVisible || presetManagerVisible || preferencesVisible || bankPageVisible);
    MGL::Form* titleWith = GetPanel(Panel::TitleBarWithLeftFrame);
    MGL::Form* titleWithout = GetPanel(Panel::TitleBarWithoutLeftFrame);
    MGL::Form* toolBar = GetToolBar();
    MGL::Form* menu = GetLeftFrameMenu();
    MGL::Form* box = GetComponentBoxForm();
    MGL::Form* preferences = GetPreferencesForm();
    MGL::Form* browser = GetBrowserForm();
    MGL::Form* banks = GetBankPageForm();
    MGL::Form* live = GetLiveModeForm();
    MGL::Form* right = rightFrameLoaded ? &rightFrame : nullptr;

    // The spare forms take no part in any of the three arrangements.
    ShowPanel(&spareFormLeft, false);
    ShowPanel(&spareFormRight, false);
    ShowPanel(titleWith, withLeft);
    ShowPanel(titleWithout, !withLeft);
    ShowPanel(menu, withLeft);
    // Taken only after the menu has been shown or hidden, because GetTitleBar chooses between the
    // two bars by whether the menu is on screen.
    const std::int32_t titleH = HeightOf(GetTitleBar());

    // The compact editor comes before live mode: with the rack hidden, the live flag has no effect
    // until the rack returns. The narrow title bar takes the toolbar's width and lies directly
    // above it.
    if (IsCompact()) {
        for (MGL::Form* f : {box, browser, banks, preferences, right, live, stompelPanel})
            ShowPanel(f, false);
        ShowPanel(toolBar, true);
        MoveForm(toolBar, 0, titleH);
        ResizePanel(titleWithout, WidthOf(toolBar), HeightOf(titleWithout));
        ShowPanel(titleWithout, true);
        MoveForm(titleWithout, 0, 0);
    } else if (liveMode) {
        for (MGL::Form* f : {box, browser, banks, preferences, right, menu, toolBar, titleWithout})
            ShowPanel(f, false);
        MoveForm(titleWith, 0, 0);
        ShowPanel(titleWith, true);
        // Measured on the wide title bar itself, since the height taken above may be that of the
        // narrow one.
        const std::int32_t barH = HeightOf(titleWith);
        // The foot controller spans the page beneath it at its own height, whatever view size it last had.
        if (stompelPanel != nullptr) ResizePanel(stompelPanel, WidthOf(live), stompelPanel->GetDefaultSize().height);
        const std::int32_t panelH = HeightOf(stompelPanel);
        MoveForm(live, 0, barH);
        // The live page gets what the bar and the foot controller leave. With a height of 800, a
        // bar of 40 and a panel of 200, the page is 560 high at y = 40 and the panel starts at y =
        // 600. Without a foot controller the page reaches the bottom.
        ResizePanel(live, WidthOf(live), height - panelH - barH);
        ShowPanel(live, true);
        MoveForm(stompelPanel, 0, height - panelH);
        ShowPanel(stompelPanel, true);
    } else {
        ShowPanel(live, false);
        ShowPanel(stompelPanel, false);
        MGL::Form* selected = withLeft ? SelectedLeftPanel() : nullptr;
        // All four are hidden first and the selected one is shown again below, so two left panels
        // never lie over each other.
        for (MGL::Form* f : {box, preferences, browser, banks})
            ShowPanel(f, false);
        std::int32_t leftW = 0;
        if (selected != nullptr) {
            ShowPanel(menu, true);
            MoveForm(menu, 0, titleH);
            const std::int32_t y = titleH + HeightOf(menu);
            ShowPanel(selected, true);
            // Fills the column below the title and the menu: with a height of 800, a title of 40
            // and a menu of 30, the panel is 730 high at y = 70.
            ResizePanel(selected, WidthOf(selected), height - y);
            MoveForm(selected, 0, y);
            // Stays 0 without a left panel, which puts the toolbar and the right frame at the
            // window's left edge.
            leftW = WidthOf(selected);
        }
        ShowPanel(toolBar, true);
        MoveForm(toolBar, leftW, titleH);
        const std::int32_t toolH = HeightOf(toolBar);
        const std::int32_t barH = HeightOf(GetTitleBar());
        if (right != nullptr) {
            ShowPanel(right, true);
            // Sized before its own layout runs, because the right frame divides the space it has
            // just been given among its parts.
            ResizePanel(right, ColumnWidth(), height - barH - toolH);
            MoveForm(right, leftW, titleH + toolH);
            rightFrame.Relayout();
        }
        MGL::Form* title = GetTitleBar();
        // Only now is the left width known. The title spans both columns: 300 on the left and 700
        // on the right give a bar of 1000.
        ResizePanel(title, leftW + ColumnWidth(), HeightOf(title));
        if (menu != nullptr) menu->InvalidateAll();
        MoveForm(title, 0, 0);
    }
    layingOut = false;
}

// ---- panel commands ----

void TolvarFormManagerTV::ToggleLeftFrame() {
    // Decided by what is on screen. In live mode the menu is hidden although its flag may be set,
    // so the first press opens the column and leaves live mode instead of clearing the flag
    // unseen.
    leftFrameVisible = !IsLeftFrameMenuShown();
    if (leftFrameVisible) {
        liveMode = false;
        // The compact editor has no left column, so opening the column brings the rack back as
        // well.
        rackVisible = true;
        if (!componentBoxVisible && !presetManagerVisible && !preferencesVisible && !bankPageVisible)
            presetManagerVisible = true;
    }
    Relayout(nullptr);
}

namespace {
// One of the left panels: turning it on selects it alone; pressing it while it shows closes the column and keeps
// the selection.
void ToggleLeft(bool shownNow, bool& mine, std::initializer_list<bool*> others, bool& leftFrameVisible) {
    mine = true;
    if (shownNow) {
        leftFrameVisible = false;
        return;
    }
    // Clearing the others keeps the selection unique; otherwise the order in SelectedLeftPanel
    // could show a panel other than the one just pressed.
    for (bool* other : others)
        *other = false;
    leftFrameVisible = true;
}
} // namespace

void TolvarFormManagerTV::TogglePresetManager() {
    // The shown state is passed, not the flag: with the column closed the flag may still be set,
    // and the press must then open the panel again. The other three toggles work the same way.
    ToggleLeft(IsPresetManagerShown(), presetManagerVisible,
               {&componentBoxVisible, &preferencesVisible, &bankPageVisible}, leftFrameVisible);
    Relayout(nullptr);
}

void TolvarFormManagerTV::ToggleComponentBox() {
    ToggleLeft(IsComponentBoxShown(), componentBoxVisible,
               {&presetManagerVisible, &preferencesVisible, &bankPageVisible}, leftFrameVisible);
    Relayout(nullptr);
}

void TolvarFormManagerTV::TogglePreferences() {
    ToggleLeft(IsPreferencesShown(), preferencesVisible,
               {&presetManagerVisible, &componentBoxVisible, &bankPageVisible}, leftFrameVisible);
    Relayout(nullptr);
}

void TolvarFormManagerTV::ToggleBankPage() {
    ToggleLeft(IsBankPageShown(), bankPageVisible, {&presetManagerVisible, &componentBoxVisible, &preferencesVisible},
               leftFrameVisible);
    Relayout(nullptr);
}

// Selects and never closes: asking for the panel already selected changes nothing, unlike the
// toggles. An unknown kind leaves the flags alone.
void TolvarFormManagerTV::SelectLeftPanel(std::int32_t kind) {
    switch (static_cast<LeftPanel>(kind)) {
    case LeftPanel::PresetManager:
        presetManagerVisible = true;
        componentBoxVisible = preferencesVisible = bankPageVisible = false;
        break;
    case LeftPanel::ComponentBox:
        componentBoxVisible = true;
        presetManagerVisible = preferencesVisible = bankPageVisible = false;
        break;
    case LeftPanel::Preferences:
        preferencesVisible = true;
        presetManagerVisible = componentBoxVisible = bankPageVisible = false;
        break;
    case LeftPanel::Banks:
        bankPageVisible = true;
        presetManagerVisible = componentBoxVisible = preferencesVisible = false;
        break;
    }
    UpdateLayout();
}

void TolvarFormManagerTV::ToggleStompelPanel() {
    if (rightFrameLoaded) rightFrame.TogglePanel();
    if (MGL::Form* toolBar = GetToolBar()) toolBar->InvalidateAll();
    Relayout(nullptr);
}

void TolvarFormManagerTV::ToggleLiveMode() {
    // The left column's flags are not touched, so leaving live mode brings back the arrangement
    // from before.
    liveMode = !liveMode;
    Relayout(nullptr);
}

void TolvarFormManagerTV::RefreshLiveMode() {
    if (auto* live = As<LiveModePanel>(GetLiveModeForm())) live->OpenTunerPage();
}

// Makes one of the two hosted panels the current one. The right frame is told of every style,
// whereas the hosted panels change for 0 and 1 only.
void TolvarFormManagerTV::SetStompelPanelStyle(std::int32_t style) {
    if (rightFrameLoaded) rightFrame.SelectFootControllerPanel(style, true);
    DB::Database* db = GetDatabase();
    FootControllerViews* views = GetFootControllerViews();
    if (style == 0) {
        // The layout shows and hides only the current panel, so the one being replaced is hidden
        // here; otherwise it would stay on screen.
        ShowPanel(stompelPanelStyle1, false);
        stompelPanel = stompelPanelStyle0;
        if (views != nullptr && db != nullptr) views->SetVirtualStyle(*db, false);
    } else if (style == 1) {
        ShowPanel(stompelPanelStyle0, false);
        stompelPanel = stompelPanelStyle1;
        if (views != nullptr && db != nullptr) views->SetVirtualStyle(*db, true);
    }
    Relayout(nullptr);
}

void TolvarFormManagerTV::SetFocusedPanelKind(std::int32_t kind) {
    // The range is checked before the cast: -1 or 5 becomes None rather than an enum value that no
    // switch knows.
    focusedPanelKind = kind >= 0 && kind <= 4 ? static_cast<FocusedPanel>(kind) : FocusedPanel::None;
}

// ---- focus and keys ----

void TolvarFormManagerTV::SetFocus(MGL::Control* control, MGL::Form* form, bool take) {
    TolvarFormManagerBase::SetFocus(control, form, take);
    // A call without a form, or one that does not take the focus, leaves the remembered panel as
    // it is.
    if (form == nullptr || !take) return;
    MGL::Form* rack = GetRack();
    // The rack and the right frame around it count as one panel for the keys, and only while both
    // are shown.
    if (rack != nullptr && (form == rack || form == &rightFrame) && rack->IsShown() && rightFrame.IsShown()) {
        focusedPanelKind = FocusedPanel::Rack;
    } else if (form == GetBrowserForm() && IsPresetManagerShown()) {
        focusedPanelKind = FocusedPanel::Browser;
    } else if (form == GetComponentBoxForm() && IsLeftFrameMenuShown()) {
        focusedPanelKind = FocusedPanel::ComponentBox;
    } else if (form == GetBankPageForm() && IsBankPageShown()) {
        focusedPanelKind = FocusedPanel::Banks;
    } else {
        focusedPanelKind = FocusedPanel::None;
        // A form outside the key-handling panels also drops the control, so no panel is later
        // handed a control that is not its own.
        control = nullptr;
    }
    focusedControl = control;
}

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo; Ctrl+Shift+Y and anything with Alt are left to
// others. Needs a database, which HandleEvent checks before calling.
bool TolvarFormManagerTV::HandleUndoKey(std::uint32_t key) {
    const std::uint32_t k = key & UIA::Key::KeyMask;
    const bool ctrl = (key & UIA::Modifier::Ctrl) != 0;
    const bool shift = (key & UIA::Modifier::Shift) != 0;
    if (!ctrl || (key & UIA::Modifier::Alt) != 0) return false;
    const bool undo = k == 'Z' && !shift;
    const bool redo = (k == 'Z' && shift) || (k == 'Y' && !shift);
    PM::UndoBuffer* buffer = GetDatabase()->GetUndoBuffer();
    if ((!undo && !redo) || buffer == nullptr) return false;
    // Held across the test and the step, so the buffer cannot change between the two. It is
    // released before the rack rebuilds.
    buffer->Lock();
    if (undo && buffer->CanUndo()) (void)buffer->Undo();
    if (redo && buffer->CanRedo()) (void)buffer->Redo();
    buffer->Unlock();
    if (auto* rack = As<RackViewPanel>(GetRack())) {
        // RebuildIfNeeded builds only stale frames, so they are marked stale first.
        rack->RequestRebuild();
        rack->RebuildIfNeeded();
    }
    // The key counts as handled even when there was nothing to undo or redo.
    return true;
}

void TolvarFormManagerTV::OnControlLeaving(MGL::Control* control) {
    TolvarFormManagerBase::OnControlLeaving(control);
    // The focused control may be the one leaving or lie somewhere inside it; in both cases the
    // pointer is dropped before it can outlive its control.
    if (focusedControl != nullptr && MGL::IsSameOrInside(focusedControl, control)) focusedControl = nullptr;
}

// Checks the remembered panel against what is on screen now. The memory itself is kept, so a panel
// that was hidden and comes back has its keys again without a new click.
FocusedPanel TolvarFormManagerTV::GetFocusedPanel() const {
    switch (focusedPanelKind) {
    case FocusedPanel::Rack: {
        const MGL::Form* rack = GetRack();
        return rack != nullptr && rack->IsShown() && rightFrame.IsShown() ? FocusedPanel::Rack : FocusedPanel::None;
    }
    case FocusedPanel::Browser:
        return IsPresetManagerShown() ? FocusedPanel::Browser : FocusedPanel::None;
    case FocusedPanel::ComponentBox:
        return IsComponentBoxShown() ? FocusedPanel::ComponentBox : FocusedPanel::None;
    case FocusedPanel::Banks:
        return IsBankPageShown() ? FocusedPanel::Banks : FocusedPanel::None;
    case FocusedPanel::None:
        break;
    }
    return FocusedPanel::None;
}

void TolvarFormManagerTV::OfferPedalCalibration() {
    UIDatabaseBase* ui = GetUserInterface();
    const AppStartCheck* check = GetAppStartCheck();
    if (ui == nullptr || ui->GetDialogParent() == nullptr || check == nullptr || !check->IsSystemOk()) return;
    // Set before the calibration starts, so a Timer event handled meanwhile does not begin a
    // second one. The setting read at the end then decides whether the next Timer event offers it
    // again.
    stompelCalibrated = true;
    if (COMP::StompelManagerAU* manager = COMP::FindStompelManager(GetDatabase())) {
        // The third generation when its connection runs, else the second when one is plugged in.
        if (manager->GetStompel3().IsStarted())
            manager->GetStompel3().CalibratePedal();
        else
            manager->GetStompel2().CalibratePedal();
    }
    ReadStompelCalibrated();
}

bool TolvarFormManagerTV::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && !stompelCalibrated && GetDatabase() != nullptr) OfferPedalCalibration();
    // While a field holds the keyboard its keys are its own: Delete in a component's name takes a letter out of the
    // name, not the component out of the rack.
    if (code == UIA::Event::KeyDown && data != nullptr && GetDatabase() != nullptr && GetFocusObject() == nullptr) {
        const auto& key = *static_cast<const UIA::KeyEventData*>(data);
        // The top byte holds the modifier bits, so a key code of 0x0200005A gives 0x02000000.
        const std::uint32_t modifiers = key.key & 0xFF000000u;
        KeyHandlingPanel* panel = nullptr;
        switch (GetFocusedPanel()) {
        case FocusedPanel::Rack:
            panel = As<RackViewPanel>(GetRack());
            break;
        case FocusedPanel::Browser:
            // The sound library's list takes its keys while its page has the focus.
            if (auto* page = dynamic_cast<TV4BrowserForm*>(GetBrowserForm());
                page != nullptr && page->HandleResultsKey(key.key, modifiers))
                return true;
            panel = As<KeyHandlingPanel>(GetBrowserForm());
            break;
        case FocusedPanel::ComponentBox:
            panel = As<KeyHandlingPanel>(GetComponentBoxForm());
            break;
        case FocusedPanel::Banks:
            panel = As<KeyHandlingPanel>(GetBankPageForm());
            break;
        case FocusedPanel::None:
            break;
        }
        // The focused panel is asked first, so it can use a key combination itself before undo and
        // redo see it. A key that neither handles goes on to the base class.
        if (panel != nullptr && panel->HandlePanelKey(focusedControl, key, modifiers)) return true;
        if (HandleUndoKey(key.key)) return true;
    }
    return TolvarFormManagerBase::HandleEvent(code, data);
}

void TolvarFormManagerTV::OnEditorWindowCreated() {
    if (auto* rack = As<RackViewPanel>(GetRack())) rack->OnEditorWindowCreated();
}

void TolvarFormManagerTV::OnEditorWindowDestroyed() {
    if (auto* rack = As<RackViewPanel>(GetRack())) rack->OnEditorWindowDestroyed();
}

void TolvarFormManagerTV::OnAudioTick(void* /*data*/) {
    // What the model asked from any thread: the views show it again.
    DB::Database* db = GetDatabase();
    // The request is taken last, after the null checks, and one request leads to one refresh.
    if (db == nullptr || db->GetUIDatabase() == nullptr || !db->GetUIDatabase()->TakeRefreshRequest()) return;
    // Stale frames are built before the shown forms are marked for repainting, so the repaint
    // finds the new ones.
    if (auto* rack = As<RackViewPanel>(GetRack())) rack->RebuildIfNeeded();
    for (const Entry& e : GetEntries())
        if (e.form->IsShown()) e.form->InvalidateAll();
}

const AppStartCheck* TolvarFormManagerTV::GetAppStartCheck() const {
    return GetEditorStartCheck();
}

void TolvarFormManagerTV::ReadStompelCalibrated() {
    // A missing setting reads as not calibrated.
    bool calibrated = false;
    (void)GP::ReadRegistryBool("SKCalibrated", false, calibrated);
    stompelCalibrated = calibrated;
}

// ---- status overlay ----

void TolvarFormManagerTV::ShowStatusOverlay(const std::u16string& message) {
    MGL::Form* overlay = GetStatusOverlay();
    if (overlay == nullptr) return;
    // An empty message is the request to hide the overlay.
    if (message.empty()) {
        ShowPanel(overlay, false);
        UpdateLayout();
        return;
    }
    // Placed only when it appears; a later message changes the text and leaves the overlay where
    // it is.
    if (!overlay->IsShown()) {
        const MGL::Form* column =
            IsLeftFrameMenuShown() ? GetPanel(Panel::TitleBarWithLeftFrame) : GetPanel(Panel::TitleBarWithoutLeftFrame);
        // The title bar spans all the columns, so its width stands for the whole editor's.
        const std::int32_t columnW = column != nullptr ? WidthOf(column) : ColumnWidth();
        // Centres the overlay: an editor 1000 wide and an overlay 300 wide give 500 - 150 = 350.
        // The height works the same way, from the height the layout uses.
        const std::int32_t x = columnW / 2 - WidthOf(overlay) / 2;
        const std::int32_t y = GetRequiredHeight(GetWindowHeight()) / 2 - HeightOf(overlay) / 2;
        ShowPanel(overlay, true);
        PlaceForm(overlay, {x, y});
    }
    if (auto* panel = As<StatusMessagePanel>(overlay)) panel->ShowMessage(message);
}

// ---- text styles ----

namespace {

// The character is the number under which the font manager knows the style: 'A' stands for font id
// 65.
struct TextStyle {
    char id;
    std::int32_t pixels;
    std::uint32_t text, highlightText, highlightBackground;
    bool cursorIsText; // else the font's default cursor colour
};

// The first six are the small faces over a highlight without background; the rest take the bold face.
constexpr std::size_t kPlainStyles = 6;
constexpr std::int32_t kPlainFace = 1; // the theme's sans
constexpr std::int32_t kBoldFace = 2;  // the theme's sans bold

// The position matters as well as the id: the face is chosen by row number, so a row inserted
// among the first six pushes the last of them into the bold face.
constexpr TextStyle kTextStyles[] = {
    {' ', 10, 0xFFEBEBEB, 0xFF0F0F0F, 0, false},
    {'!', 10, 0xFF000000, 0xFFFFFFFF, 0, false},
    {'"', 10, 0xFFF7DFC5, 0xFF000000, 0, false},
    {'#', 10, 0xFFEFED2C, 0xFF0000C8, 0, false},
    {'$', 10, 0xFFFFA800, 0xFF00B0FF, 0, false},
    {'%', 10, 0xFF272727, 0xFFFFFFFF, 0, false},
    {'(', 11, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, true},
    {')', 11, 0xFFFEAD3A, 0xFF46361F, 0xFFFEAD3A, true},
    {'*', 11, 0xFF00D8FF, 0xFF000000, 0xFF000000, true},
    {'+', 13, 0xFFFFFFFF, 0xFF000000, 0xFF000000, true},
    {'B', 13, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, true},
    {',', 13, 0xFF00D8FF, 0xFF000000, 0xFF000000, true},
    {'-', 13, 0xFFFFAE3B, 0xFF000000, 0xFFFFAE3B, true},
    {'.', 11, 0xFF000000, 0xFFFFFFFF, 0xFF000000, true},
    {'/', 13, 0xFF000000, 0xFFFFAE3B, 0xFF3F372B, true},
    {'1', 13, 0xFFFFFFFF, 0xFF00D8FF, 0xFF000000, true},
    {'2', 13, 0xFF000000, 0xFFFFFFFF, 0xFF000000, true},
    {'7', 15, 0xFFB2B2B2, 0xFFFFFFFF, 0xFF000000, true},
    {'3', 18, 0xFFFFAE3B, 0xFF000000, 0xFF000000, true},
    {'6', 15, 0xFFFFAE3B, 0xFF000000, 0xFF000000, true},
    {'9', 26, 0xFFFFAE3B, 0xFF000000, 0xFF000000, true},
    {'4', 18, 0xFFFFFFFF, 0xFF000000, 0xFF000000, true},
    {'8', 15, 0xFFFFFFFF, 0xFF000000, 0xFF000000, true},
    {'5', 15, 0xFF000000, 0xFF000000, 0xFF000000, true},
    {':', 18, 0xFF000000, 0xFF000000, 0xFF000000, true},
    {'<', 24, 0xFFFFFFFF, 0xFF000000, 0xFF000000, true},
    {'=', 36, 0xFFFFFFFF, 0xFF292929, 0xFFB4B4B4, true},
    {'>', 36, 0xFFDC0035, 0xFF000000, 0xFF000000, true},
    {'?', 11, 0xFF5B482D, 0xFF000000, 0xFF000000, true},
    {'@', 11, 0xFF484848, 0xFF000000, 0xFFFFFFFF, true},
    // Disabled entries of the menus: the skin's dimmed text, still readable on the dark menu plate.
    {'A', 11, 0xFFA8AEB6, 0xFF000000, 0xFFFFFFFF, true},
};

MGL::FontManager* FrameFonts(MGL::Frame* frame) {
    if (frame == nullptr || frame->GetResourceManager() == nullptr) return nullptr;
    return frame->GetResourceManager()->GetFontManager();
}

} // namespace

// Takes one font reference per table row and keeps it until ReleaseTextStyles. A second call does
// nothing while the list is filled, which keeps the references from being taken twice.
void TolvarFormManagerTV::CreateTextStyles() {
    MGL::FontManager* fonts = FrameFonts(GetFrame());
    if (fonts == nullptr || !textStyles.empty()) return;
    for (std::size_t i = 0; i < std::size(kTextStyles); ++i) {
        const TextStyle& style = kTextStyles[i];
        const std::int32_t id = static_cast<unsigned char>(style.id);
        MGL::Font* font = fonts->Acquire(id, 0);
        if (font == nullptr) {
            // No stored record under this id: the style is made here, held by the reference just taken.
            auto made = std::make_unique<MGL::Font>();
            (void)made->Init(fonts->GetPictureManager(), fonts);
            if (auto* entry = fonts->FindEntry(id)) {
                // The font manager's entry owns the new font from here on; only a plain pointer to
                // it is read back.
                entry->SetResource(std::move(made));
                font = entry->GetResource();
            }
        }
        // A style that could be neither found nor made gives its reference back at once, since it
        // is not added to the list that is released later.
        if (font == nullptr) {
            (void)fonts->Release(id);
            continue;
        }
        const std::int32_t face = i < kPlainStyles ? kPlainFace : kBoldFace;
        // Applied to a stored font record too, so the table decides the look in either case.
        font->SetFontDataIds(face, 0);
        font->SetPixelSize(style.pixels);
        font->SetKind(static_cast<std::int32_t>(MGL::FontKind::TrueType));
        font->textColour = style.text;
        font->highlightTextColour = style.highlightText;
        font->highlightBackground = style.highlightBackground;
        if (style.cursorIsText) font->cursorColour = style.text;
        textStyles.push_back(MGL::FontRef{id, font});
    }
    // Remembered for the release: the destructor has cut the frame by then, and the fonts could no
    // longer be found through it.
    textStyleFonts = fonts;
}

// Clearing the list makes a second call harmless and lets CreateTextStyles fill it again.
void TolvarFormManagerTV::ReleaseTextStyles() {
    for (MGL::FontRef& ref : textStyles)
        ref.Release(textStyleFonts);
    textStyles.clear();
}

} // namespace MV::TAV::GUI

namespace MV::TAV::GUI {
namespace {
// Not owned: whoever sets it keeps the object alive until another pointer or null is set.
const AppStartCheck* gStartCheck = nullptr;
}

const AppStartCheck* GetEditorStartCheck() {
    return gStartCheck;
}

// Null is allowed; pedal calibration is then not offered.
void SetEditorStartCheck(const AppStartCheck* check) {
    gStartCheck = check;
}

} // namespace MV::TAV::GUI
