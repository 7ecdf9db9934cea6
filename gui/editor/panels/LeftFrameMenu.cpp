/*
 * Keeps a row of tab switches in step with the panels of the editor's form manager. One table ties
 * a tab's control id to its hint and to the manager's methods that find, test and toggle its
 * panel, so loading, layout and clicks walk the same entries. OnLoaded subscribes to the switches,
 * and a click may toggle a panel. Both end in UpdateTabs, as do a new database and InvalidateAll,
 * and it reads the state back from the manager.
 */
#include "gui/editor/panels/LeftFrameMenu.h"

#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/panels/PanelSupport.h"

#include "mgl/src/Controls/SwitchControl.h"

namespace MV::TAV::GUI {
namespace {

struct Tab {
    std::int32_t id;
    const char16_t* hint;
    MGL::Form* (TolvarFormManagerTV::*panel)() const;
    bool (TolvarFormManagerTV::*shown)() const;
    void (TolvarFormManagerTV::*toggle)();
};

constexpr Tab kTabs[] = {
    {LeftFrameMenu::kPresetManagerTab, u"Manage Sounds and Banks", &TolvarFormManagerTV::GetBrowserForm,
     &TolvarFormManagerTV::IsPresetManagerShown, &TolvarFormManagerTV::TogglePresetManager},
    {LeftFrameMenu::kBankPageTab, u"Manage Banks of 128 Sounds", &TolvarFormManagerTV::GetBankPageForm,
     &TolvarFormManagerTV::IsBankPageShown, &TolvarFormManagerTV::ToggleBankPage},
    {LeftFrameMenu::kComponentBoxTab, u"Show all available Components", &TolvarFormManagerTV::GetComponentBoxForm,
     &TolvarFormManagerTV::IsComponentBoxShown, &TolvarFormManagerTV::ToggleComponentBox},
    {LeftFrameMenu::kPreferencesTab, u"Edit Global Settings and Controller Assigns",
     &TolvarFormManagerTV::GetPreferencesForm, &TolvarFormManagerTV::IsPreferencesShown,
     &TolvarFormManagerTV::TogglePreferences},
};

} // namespace

void LeftFrameMenu::OnLoaded() {
    // A second load returns here, so the form is not added to its tabs as a listener twice.
    if (listening) return;
    MGL::Form::OnLoaded();
    for (const Tab& tab : kTabs) {
        if (MGL::Control* c = GetControl(tab.id)) c->AddListener(this);
        SetControlHint(*this, tab.id, tab.hint);
        SetControlShown(*this, tab.id, true);
    }
    listening = true;
    UpdateTabs();
}

void LeftFrameMenu::UpdateTabs() {
    TolvarFormManagerTV* manager = FindEditorFormManager(*this);
    if (GetDatabase() == nullptr || manager == nullptr) return;
    // The tabs the editor offers stand side by side from the first tab's place.
    std::int32_t x = -1;
    for (const Tab& tab : kTabs) {
        auto* s = ControlAs<MGL::SwitchControl>(*this, tab.id);
        if (s == nullptr) continue;
        const bool there = (manager->*tab.panel)() != nullptr;
        s->SetEnabled(there);
        s->SetVisible(there);
        GP::Rect r = s->GetBounds();
        // The left edge of the first switch found is kept in tabOrigin, so later passes start at
        // the same place. With the origin at 10, a tab 50 wide ends at 60 and the next starts at
        // 64. An absent tab does not advance x, so it leaves no hole.
        if (x < 0) x = tabOrigin.value_or(r.left);
        if (!tabOrigin) tabOrigin = r.left;
        if (there) {
            if (r.left != x) s->SetBounds({x, r.top, x + r.Width(), r.bottom});
            x += r.Width() + kTabGap;
        }
        s->SetValue((manager->*tab.shown)() ? 1 : 0);
        s->SetLayer(kTabLayer);
    }
    for (const Tab& tab : kTabs)
        if ((manager->*tab.shown)())
            if (MGL::Control* c = GetControl(tab.id)) c->SetLayer(kActiveTabLayer);
}

void LeftFrameMenu::InvalidateAll() {
    MGL::Form::InvalidateAll();
    UpdateTabs();
}

bool LeftFrameMenu::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    // Only a switch's action carries its record; the gesture and focus notices carry others.
    if (code != MGL::Notify::Action) return false;
    for (const Tab& tab : kTabs) {
        if (tab.id != controlId) continue;
        TolvarFormManagerTV* manager = FindEditorFormManager(*this);
        const auto* record = static_cast<const MGL::SwitchEventData*>(data);
        const bool on = record != nullptr ? record->value != 0 : false;
        // The toggle is skipped for a panel already shown, since it could close it. Pressing the
        // active tab turns its switch off, and UpdateTabs then sets the value back to 1.
        if (manager != nullptr && on && !(manager->*tab.shown)()) (manager->*tab.toggle)();
        UpdateTabs();
        return true;
    }
    return false;
}

} // namespace MV::TAV::GUI
