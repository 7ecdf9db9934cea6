// The controller's share of the component box: the banks and presets of a component type in the tag hierarchy,
// and the stored presets behind them.

#include "browser/controller/PresetNames.h"
#include "browser/controller/TV4BrowserController.h"
#include "components/framework/ComponentDescriptor.h"
#include "presets/browser/TV4BrowserManager.h"

#include <algorithm>
#include <set>

namespace MV::TAV::GUI {

namespace {

constexpr std::u16string_view kNameKey = u"Name";
constexpr std::u16string_view kUrlKey = u"URL";

// The values the item holds on one level of its component-preset tags (1 category, 2 type, 3 bank).
std::set<std::u16string> ComponentTagValues(const PresetLibrary& library, MV::DB::Item item, unsigned level) {
    // A set, because tags can share a value: one type with tags for two banks yields one type and
    // two banks.
    std::set<std::u16string> values;
    for (const std::u16string& text : library.GetItemTags(item)) {
        const MV::DB::TagPath path = MV::DB::TagPath::Parse(text);
        // An item can also carry tags under other roots, whose levels mean something else.
        if (path.GetRootKind() != static_cast<int>(MV::DB::TagRootKind::ComponentPresets)) continue;
        // A tag that stops at the category has no type or bank to contribute.
        if (path.GetDepth() >= level) values.insert(path.GetLevel(level));
    }
    return values;
}

} // namespace

std::vector<std::u16string> TV4BrowserController::CollectTags(const std::u16string& category,
                                                              const std::u16string& component, int kind) const {
    // The parent is built as deep as kind asks, and the names one level below it are returned:
    // kind 0 gives the categories, 1 the types in the category, 2 or more the banks of the
    // component.
    MV::DB::TagPath parent;
    parent.SetRoot(MV::DB::kComponentPresetRoot);
    if (kind >= 1) parent.SetFirstLevel(category);
    if (kind >= 2) parent.SetSecondLevel(component);
    const unsigned depth = parent.GetDepth() + 1;
    std::set<std::u16string> names;
    // CollectSubTags also returns deeper paths, so those are filtered out by depth. The set drops
    // repeated names and hands them back sorted by code unit, not by the rules of a language.
    for (const MV::DB::TagPath& path : library.CollectSubTags(parent))
        if (path.GetDepth() == depth) names.insert(path.GetLeaf());
    return {names.begin(), names.end()};
}

bool TV4BrowserController::IsUsableBankName(const std::u16string& name) {
    return CheckPresetName(name) == PresetNameProblem::None;
}

void TV4BrowserController::AddComponentPreset(const COMP::ComponentDescriptor& type, const std::u16string& name,
                                              const std::u16string& bank) {
    (void)library.AddComponentPresetItem(type, name, bank);
}

MV::DB::Item TV4BrowserController::RenameComponentPreset(MV::DB::Item item, const std::u16string& storedName,
                                                         const std::u16string& componentName, bool notify) {
    return library.RenameComponentPresetItem(item, storedName, componentName, notify);
}

void TV4BrowserController::DeleteComponentPreset(MV::DB::Item item) {
    std::u16string name;
    std::u16string component;
    // An item without a name is left alone, since its stored preset could not be found by name.
    if (!library.GetItemString(item, kNameKey, name)) return;
    // Name and type are read from the item, so the stored preset has to be deleted before
    // RemoveItem. If the item has no single type, only the library item goes.
    if (GetItemFirstLevelTag(item, component)) (void)library.DeleteLocalComponentPreset(component, name);
    library.RemoveItem(item, true, true);
}

void TV4BrowserController::DeleteComponentPresetByName(const COMP::ComponentDescriptor& type,
                                                       const std::u16string& name) {
    (void)library.DeleteLocalComponentPreset(type.displayName, name);
    // The stored preset is deleted by name, whatever the library knows of it; the item is looked
    // up by the URL built from the same two names and may be absent.
    const MV::DB::Item item = library.FindItemByUrl(PM::MGR::MakeTV3ComponentPresetUrl(type.displayName, name));
    if (item.IsValid()) library.RemoveItem(item, true, true);
}

bool TV4BrowserController::GetItemFirstLevelTag(MV::DB::Item item, std::u16string& out) const {
    // The value returned is that of level 2, the component type; level 1 is the category.
    const std::set<std::u16string> types = ComponentTagValues(library, item, 2);
    // No type, or more than one, is no clear answer: the result is false and out keeps its value.
    if (types.size() != 1) return false;
    out = *types.begin();
    return true;
}

bool TV4BrowserController::GetTV3ComponentPresetBank(const std::u16string& componentName,
                                                     const std::u16string& presetName, std::u16string& out) const {
    const MV::DB::Item item = library.FindItemByUrl(PM::MGR::MakeTV3ComponentPresetUrl(componentName, presetName));
    if (!item.IsValid()) return false;
    const std::set<std::u16string> banks = ComponentTagValues(library, item, 3);
    // A preset tagged into two banks reports none, just like one without a bank. Callers must
    // check the result before using out.
    if (banks.size() != 1) return false;
    out = *banks.begin();
    return true;
}

bool TV4BrowserController::GetItemUrl(MV::DB::Item item, std::u16string& out) const {
    return library.GetItemString(item, kUrlKey, out);
}

GP::ScopedConnection TV4BrowserController::ConnectDatabaseChanged(std::function<void()> callback) {
    // This is the same signal the undo commands emit when they are told to notify, so undo and
    // redo reach the callback as well.
    return library.ItemsChanged().Connect(std::move(callback));
}

GP::ScopedConnection
TV4BrowserController::ConnectPresetOrderChanged(std::function<void(const std::u16string&)> callback) {
    return library.OrderingChanged().Connect(std::move(callback));
}

} // namespace MV::TAV::GUI
