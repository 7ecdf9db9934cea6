/*
 * Keeps a row of switches in step with the component category on show. A click runs through
 * OnControlEvent, which lights the tab, maps its id to an index, finds that category in the
 * registry and hands it to the box. SelectCategory goes the other way, from a category name to a
 * lit tab, and leaves the box alone. Both light tabs through LightTab, which clears the row first
 * and then emits categorySelected.
 */
#include "browser/componentbox/ComponentBoxReiter.h"

#include "browser/componentbox/ComponentBox.h"
#include "gui/controls/hints/HintControls.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::GUI {

namespace {

// Ties a switch to its category. The ids do not follow the category order, so the index must be
// looked up: tab 8 is index 2, tab 5 is index 3.
struct Tab {
    int id;
    unsigned categoryIndex; // in the components database's category list
    const char16_t* hint;
};

// In the order of the registry's categories.
constexpr Tab kTabs[] = {
    {3, 0, u"Show Amplifiers and Cabinets"},
    {4, 1, u"Show Distortion Effects"},
    {8, 2, u"Show Modulation Effects"},
    {5, 3, u"Show Filter Effects and EQ"},
    {7, 4, u"Show Dynamic and Volume Effects"},
    {6, 5, u"Show Reverbs and Delays"},
    {9, 6, u"Show Tools"},
    {10, 7, u"Show Modifiers"},
};

// Several names may lead to one tab, as "Modifiers" and "MDF" both do to 10, which is why the
// names have a table of their own.
struct Name {
    std::u16string_view name;
    int tab;
};

// "Mod" holds the modulation effects, "Modifiers" the modulators (LFO, envelope, sequencers), whose tab is the last
// one; "MDF" is the modulators' older name.
constexpr Name kNames[] = {
    {u"Amps", 3},  {u"Distortion", 4}, {u"Vol", 7}, {u"EQ", 5},   {u"Reverb & Delay", 6},
    {u"Tools", 9}, {u"Modifiers", 10}, {u"Mod", 8}, {u"MDF", 10},
};

} // namespace

// The match is exact, including case: "EQ" gives 5, "eq" gives 0. Zero can mean none because the
// tab ids start at 3.
int ComponentBoxReiter::TabOfCategory(std::u16string_view name) {
    for (const Name& n : kNames)
        if (n.name == name) return n.tab;
    return 0;
}

// An unknown tab gives 0, which is also the index of tab 3, so the result cannot be used to test
// whether a tab exists.
int ComponentBoxReiter::CategoryIndexOfTab(int tab) {
    for (const Tab& t : kTabs)
        if (t.id == tab) return static_cast<int>(t.categoryIndex);
    return 0;
}

void ComponentBoxReiter::OnLoaded() {
    MGL::Form::OnLoaded();
    // On a repeated load the flag prevents a second round of AddListener and keeps the lit tab;
    // the hints are simply set again.
    if (!listening) {
        listening = true;
        for (MGL::Control* c : GetControls())
            c->AddListener(this);
        LightTab(kFirstTab);
    }
    for (const Tab& t : kTabs)
        if (auto* tab = dynamic_cast<HintSwitch*>(GetControl(t.id))) tab->SetHint(t.hint);
}

// Goes back to the first tab and emits the signal, but gives the box no category.
void ComponentBoxReiter::OnDatabaseSet() {
    LightTab(kFirstTab);
}

bool ComponentBoxReiter::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    (void)data;
    if (code != 100001) return false;
    ClearTabs();
    // The signal goes out here, before the box receives its new category further down.
    if (controlId >= kFirstTab && controlId <= kLastTab) LightTab(controlId);
    const DB::Database* database = GetDatabase();
    const DB::ComponentsDatabase* registry = database != nullptr ? database->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return false;
    const auto& categories = registry->GetCategoryList();
    const auto it = categories.find(static_cast<unsigned>(CategoryIndexOfTab(controlId)));
    // Without a registry or a matching entry the box keeps its category, although the tab is
    // already lit.
    if (it == categories.end()) return false;
    if (componentBox != nullptr) componentBox->SetCategory(it->second);
    return true;
}

void ComponentBoxReiter::SelectCategory(const std::u16string& name) {
    // Needed for names without a tab, where LightTab is not reached; in that case no signal is
    // sent either.
    ClearTabs();
    const int tab = TabOfCategory(name);
    if (tab != 0) LightTab(tab);
}

int ComponentBoxReiter::GetSelectedTab() const {
    for (int id = kFirstTab; id <= kLastTab; ++id)
        if (const auto* tab = dynamic_cast<const MGL::SwitchControl*>(GetControl(id)); tab && tab->GetValue() != 0)
            return id;
    return 0;
}

void ComponentBoxReiter::ClearTabs() {
    for (int id = kFirstTab; id <= kLastTab; ++id)
        if (auto* tab = dynamic_cast<MGL::SwitchControl*>(GetControl(id))) tab->SetValue(0);
}

// Emits after the switch is set, so a listener that calls GetSelectedTab sees the new tab. The
// signal is sent even if this tab was lit before.
void ComponentBoxReiter::LightTab(int tab) {
    ClearTabs();
    if (auto* sw = dynamic_cast<MGL::SwitchControl*>(GetControl(tab))) sw->SetValue(1);
    categorySelected.Emit(tab);
}

} // namespace MV::TAV::GUI
