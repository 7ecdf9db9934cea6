// The previous version's component presets brought into the library: their files are copied into the component
// presets folder, where the component preset store reads them, and every preset the store knows gets an item
// tagged under its component's category, its type and its bank.

#include "components/framework/ComponentDescriptor.h"
#include "presets/browser/FolderFiles.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/components/LocalPresetsDB.h"
#include "presets/store/TagHierarchy.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::PM::MGR {

namespace {

constexpr std::u16string_view kComponentPresetExtension = u"lpd";
constexpr std::u16string_view kDefaultBankName = u"Default";
constexpr int kComponentTree = static_cast<int>(DB::TagRootKind::ComponentPresets);

DB::AttributeRef Key(std::u16string_view name) {
    return DB::AttributeRef(name);
}

// The instrument's registry and component preset store; null without a database.
TAV::DB::ComponentsDatabase* Registry(const TAV::DB::DatabaseOwner& owner) {
    TAV::DB::Database* database = owner.GetDatabase();
    return database ? database->GetComponentsDatabase() : nullptr;
}

// Null without a registry or when its store is of another type. A store in hand therefore proves
// that the registry is not null either, which the methods below rely on when they check only the
// store.
TAV::DB::LocalPresetsDB* LocalPresets(TAV::DB::ComponentsDatabase* registry) {
    return registry ? dynamic_cast<TAV::DB::LocalPresetsDB*>(registry->GetLocalPresets()) : nullptr;
}

} // namespace

// Works in two passes: the files are copied first, then items are made from what the store holds,
// not from the list of files. Presets the store already had can thus gain items too. The result
// tells whether an item was created, so copying files whose presets all have items already gives
// false.
bool TV4BrowserManager::ImportTV3ComponentTemplates(const GP::FilePath& folder, std::u16string_view bankName,
                                                    const BrowserProgress& progress) {
    bool copied = false;
    for (const GP::FilePath& file : ListFolderFiles(folder, kComponentPresetExtension, true)) {
        if (progress) progress(file.GetFileName(true));
        // The |= still calls the import for every file after one has succeeded, and a file that
        // fails does not end the loop.
        copied |= ImportComponentPresetFile(file, {}, false);
    }
    if (!copied) return false;
    // The store reads its folders again, new files and all.
    if (TAV::DB::LocalPresetsDB* presets = LocalPresets(Registry(*this))) presets->Clear();
    return AddComponentPresetItems(true, bankName, progress);
}

bool TV4BrowserManager::AddComponentPresetItems(bool commit, std::u16string_view bankName,
                                                const BrowserProgress& progress) {
    TAV::DB::ComponentsDatabase* registry = Registry(*this);
    TAV::DB::LocalPresetsDB* presets = LocalPresets(registry);
    if (!presets) return false;
    bool created = false;
    for (const TAV::COMP::ComponentDescriptor* descriptor : registry->GetDescriptorList()) {
        const int count = presets->GetPresetCount(descriptor->typeId);
        for (int i = 0; i < count; ++i) {
            const TAV::DB::ComponentPresetRecord* record = presets->GetPresetAt(descriptor->typeId, i);
            if (!record) continue;
            if (progress) progress(u"Importing ... " + record->name);
            // The bank named in the record wins, then the caller's, then the default: a record
            // without a bank goes to "Old" when bankName is "Old", and to "Default" when bankName
            // is empty.
            const std::u16string_view bank = !record->bankName.empty() ? std::u16string_view(record->bankName)
                                             : !bankName.empty()       ? bankName
                                                                       : kDefaultBankName;
            // Items are added without a commit or a signal of their own; the single commit after
            // the loop covers them all, and is skipped when nothing new was created.
            created |= AddTV3ComponentPresetItem(*descriptor, record->name, bank, false, false);
        }
    }
    if (commit && created) (void)DB::AttributeStore::Instance().Commit();
    return created;
}

bool TV4BrowserManager::AddTV3ComponentPresetItem(const TAV::COMP::ComponentDescriptor& descriptor,
                                                  std::u16string_view presetName, std::u16string_view bankName,
                                                  bool commit, bool signal) {
    // The address is made of the component's display name and the preset name, without the bank. A
    // preset that already has an item is left as it is, tags included, even if another bank is
    // passed, so a repeated import adds nothing.
    const std::u16string address = MakeTV3ComponentPresetUrl(descriptor.displayName, presetName);
    if (FindItemByUrl(address).IsValid()) return false;
    const DB::Item item = GetOrCreateItem(address);
    item.SetValue(Key(ItemKey::ItemType), DB::AttributeValue(std::u16string(kComponentPresetItemType)));
    item.SetValue(Key(ItemKey::Name), DB::AttributeValue(std::u16string(presetName)));
    const std::u16string& category = descriptor.category;
    const std::u16string& type = descriptor.displayName;
    const std::u16string bank(bankName);
    // The tags are made from the top down, each missing level before the one beneath it: category,
    // then type, then bank. The item is tagged along the way for the first two levels, and
    // AssignTag at the end gives it the full path down to the bank.
    if (!DB::IsRootLevelTag(category, kComponentTree)) (void)DB::AddRootLevelTag(category, kComponentTree, false);
    AddItemTagLevels(item, category, kComponentTree, false);
    if (!DB::IsFirstLevelTag(category, type, kComponentTree))
        (void)DB::AddFirstLevelTag(category, type, kComponentTree, false);
    AddItemTagLevels(item, category, type, kComponentTree, false);
    if (!DB::IsSecondLevelTag(category, type, bank, kComponentTree))
        (void)DB::AddSecondLevelTag(category, type, bank, kComponentTree, false);
    DB::TagPath path;
    path.SetLevels(DB::kComponentPresetRoot, category, type, bank);
    AssignTag(item, path, false, false, true, -1);
    if (commit) (void)DB::AttributeStore::Instance().Commit();
    if (signal) itemsChanged.Emit();
    return true;
}

// Only the store's preset is deleted; the item and its tags are not touched here. False also when
// there is no store.
bool TV4BrowserManager::DeleteLocalComponentPreset(std::u16string_view componentName, std::u16string_view presetName) {
    TAV::DB::LocalPresetsDB* presets = LocalPresets(Registry(*this));
    return presets != nullptr && presets->DeletePreset(componentName, presetName);
}

// Moves the items from one bank tag to another and writes the new bank name into their records.
// Both paths must be three levels deep (category, type, bank) in the component tree. The result is
// the number of records rewritten: 0 still means the tags were moved, while -1 means a path was
// refused, there is no store, or the move failed.
int TV4BrowserManager::RenameComponentPresetBank(const DB::TagPath& from, const DB::TagPath& to) {
    constexpr auto kComponentKind = static_cast<int>(DB::TagRootKind::ComponentPresets);
    if (from.GetDepth() != 3 || to.GetDepth() != 3 || from.GetRootKind() != kComponentKind ||
        to.GetRootKind() != kComponentKind)
        return -1;
    TAV::DB::ComponentsDatabase* registry = Registry(*this);
    TAV::DB::LocalPresetsDB* presets = LocalPresets(registry);
    if (!presets) return -1;
    TV4BrowserManagerDatabaseResults results;
    DB::QueryTerm term;
    DB::Query(BuildTagQuery(term, from, true), {}).Execute(results);
    // The items are gathered before the move, because the query looks for the old tag, which the
    // move takes from them.
    std::vector<DB::Item> items;
    for (std::int32_t i = 0; i < results.GetWorker().GetCount(); ++i)
        items.emplace_back(results.GetWorker().GetAt(i));
    (void)DB::AddTagPath(to, true, true);
    if (!MoveTaggedPresets(from, to, false, false)) return -1;
    int rewritten = 0;
    for (const DB::Item item : items) {
        std::u16string url;
        if (!GetItemString(item, ItemKey::Url, url) || !url.starts_with(kTV3ComponentPresetScheme)) continue;
        const std::u16string rest = url.substr(kTV3ComponentPresetScheme.size());
        // Behind the scheme stand the component name, a tab and the preset name: "Delay", tab,
        // "Warm" looks up the type named "Delay" and its preset "Warm". Items whose address has
        // another form or whose record is not found keep their new tag but are not counted.
        const std::size_t tab = rest.find(u'\t');
        if (tab == std::u16string::npos) continue;
        const int typeId = registry->FindTypeByName(rest.substr(0, tab));
        const TAV::DB::ComponentPresetRecord* found = presets->FindPreset(typeId, rest.substr(tab + 1));
        if (!found) continue;
        // SetBankName needs a record it may change, and the store hands out a const one, so a copy
        // is renamed. The store itself shows the new name only after the Clear below.
        TAV::DB::ComponentPresetRecord record = *found;
        if (record.SetBankName(to.GetThirdLevel(), true)) ++rewritten;
    }
    presets->Clear(); // read again with their new bank names
    // The old tag goes only once its items have been moved, and the commit comes after both, ahead
    // of the signals, so listeners find the finished state.
    RemoveTag(from, false, false, false, false);
    (void)DB::AttributeStore::Instance().Commit();
    itemsChanged.Emit();
    tagLevelChanged.Emit(3);
    return rewritten;
}

} // namespace MV::PM::MGR
