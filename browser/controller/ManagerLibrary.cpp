/*
 * Carries the browser controller's requests to the browser manager and, for tag lookups, commits
 * and exact-tag searches, straight to the attribute store. Searches arrive as a BrowserQuery tree,
 * become a store term and come back as results ordered under a tag path. Some operations are put
 * together here from smaller steps: replacing an item's tags, keeping and restoring a preset file,
 * finding the items with one exact tag. Nothing is cached between calls. To make a deletion
 * reversible, a caller has to keep the file before deleting the preset, because the file is found
 * through the item.
 */
#include "browser/controller/ManagerLibrary.h"

#include "browser/controller/BrowserQuery.h"
#include "gp/files/FileOperations.h"
#include "gp/files/FilePath.h"
#include "gp/files/SafeSave.h"
#include "gp/text/Convert.h"
#include "presets/browser/PresetOrder.h"
#include "presets/browser/TV4BrowserLog.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/library/Synth.h"
#include "presets/store/Query.h"
#include "presets/store/TagHierarchy.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace MV::TAV::GUI {

namespace {

// Turns the query tree into one store term, recursing into the children and joining them from left
// to right. For All over A, B, C the term is first A, then And(A, B), then And(And(A, B), C). A
// group with one child is therefore just that child, and a group with none gives the default term,
// the same as Empty.
MV::DB::QueryTerm ToStoreTerm(const BrowserQuery& query) {
    switch (query.kind) {
    case QueryNodeKind::Empty:
        return {};
    case QueryNodeKind::All:
    case QueryNodeKind::Any: {
        MV::DB::QueryTerm term;
        for (const BrowserQuery& child : query.children) {
            MV::DB::QueryTerm next = ToStoreTerm(child);
            // Kind 0 means the term holds nothing yet, so the next child replaces it instead of
            // being joined to it. Leading empty children drop out this way: Empty, A, B under Any
            // gives Or(A, B).
            if (term.kind == 0)
                term = std::move(next);
            else
                term = query.kind == QueryNodeKind::All ? MV::DB::QueryTerm::And(term, next)
                                                        : MV::DB::QueryTerm::Or(term, next);
        }
        return term;
    }
    // Equals and Contains differ only in the second argument: the AttributeValue wrapper here and
    // the plain text below select different QueryTerm constructors. Dropping the wrapper would
    // turn an Equals into a Contains.
    case QueryNodeKind::Equals:
        return MV::DB::QueryTerm(MV::DB::AttributeRef(query.attribute), MV::DB::AttributeValue(query.text));
    case QueryNodeKind::Contains:
        return MV::DB::QueryTerm(MV::DB::AttributeRef(query.attribute), query.text);
    case QueryNodeKind::Tag:
        return MV::DB::QueryTerm(query.text);
    }
    // Reached only with a kind outside the cases above; it then counts as Empty.
    return {};
}

} // namespace

ManagerLibrary::ManagerLibrary(PM::MGR::TV4BrowserManager& manager_, PM::MGR::Synth& instrument_)
    : manager(manager_)
    , instrument(instrument_) {}

bool ManagerLibrary::GetItemString(MV::DB::Item item, std::u16string_view attribute, std::u16string& out) const {
    return manager.GetItemString(item, attribute, out);
}

void ManagerLibrary::SetItemAttribute(MV::DB::Item item, std::u16string_view attribute, const std::u16string& value,
                                      bool commit, bool notify) {
    manager.SetItemAttribute(item, MV::DB::AttributeRef(attribute), MV::DB::AttributeValue(value), commit, notify);
}

int ManagerLibrary::GetPresetRating(MV::DB::Item item) const {
    return manager.GetPresetRating(item);
}

void ManagerLibrary::SetPresetRating(MV::DB::Item item, int rating, bool commit) {
    manager.SetPresetRating(item, rating, commit);
}

void ManagerLibrary::SetModificationDate(MV::DB::Item item, const std::u16string& date) {
    manager.SetModificationDate(item, date);
}

MV::DB::Item ManagerLibrary::FindItemByUrl(const std::u16string& url) const {
    return manager.FindItemByUrl(url);
}

bool ManagerLibrary::IsTV3RackPreset(MV::DB::Item item) const {
    return manager.IsTV3RackPreset(item);
}

bool ManagerLibrary::RackPresetNameExists(const std::u16string& name) const {
    return manager.RackPresetNameExists(name);
}

// The lookup goes by address: the name is turned into a rack preset address first, so a change to
// how addresses are built also changes what is found here.
MV::DB::Item ManagerLibrary::FindRackPreset(const std::u16string& name) const {
    return manager.FindItemByUrl(PM::MGR::MakeTV4RackPresetUrl(name));
}

// Tries to build the file name and keeps only whether that worked; the name itself is dropped.
// Whether the name is already taken is a separate question, answered by RackPresetNameExists.
bool ManagerLibrary::IsUsablePresetName(const std::u16string& name) const {
    std::u16string fileName;
    return PM::MGR::MakePresetFileName(name, fileName);
}

std::u16string ManagerLibrary::GetLastError() const {
    return manager.GetLastError();
}

bool ManagerLibrary::LoadPresetItem(MV::DB::Item item) {
    return manager.LoadPresetItem(item);
}

MV::DB::Item ManagerLibrary::SaveRackToPreset(MV::DB::Item item) {
    return manager.SaveRackToPreset(item);
}

MV::DB::Item ManagerLibrary::SaveRackAsNewPreset(const std::u16string& name, const MV::DB::TagPath* path) {
    return manager.SaveRackAsNewPreset(name, path);
}

bool ManagerLibrary::SaveItemAttributesToFile(MV::DB::Item item) {
    return manager.SaveItemAttributesToFile(item);
}

// The file's existence is not tested here, so a path can come back for a file that has gone.
// KeepPresetFile finds that out by opening it.
std::optional<std::u16string> ManagerLibrary::GetOwnPresetFilePath(MV::DB::Item item) const {
    if (!item.IsValid() || manager.IsTV3RackPreset(item)) return std::nullopt;
    GP::FilePath path;
    manager.GetItemFilePath(item, path);
    return path.GetFullPath();
}

// Copies the whole file into memory, so the result no longer depends on the item or the disk. A
// file of zero length still gives a value, with the path and no bytes; nothing comes back when
// there is no path or the file does not open.
std::optional<PresetLibrary::KeptPresetFile> ManagerLibrary::KeepPresetFile(MV::DB::Item item) const {
    const std::optional<std::u16string> path = GetOwnPresetFilePath(item);
    if (!path) return std::nullopt;
    // Binary mode keeps the bytes exact. Text mode can translate line ends on some platforms, and
    // RestorePresetFile would then write back a different file.
    std::ifstream in(std::filesystem::path(GP::WStringToUtf8(*path)), std::ios::binary);
    if (!in) return std::nullopt;
    KeptPresetFile kept{*path, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    if (in.bad()) return std::nullopt;
    return kept;
}

// The path is read through the item, so the file has to be dealt with before the item is removed.
// A file that is already missing does not stop the item from going. An invalid item is ignored,
// with no commit and no signal.
void ManagerLibrary::DeletePreset(MV::DB::Item item, bool commit, bool notify) {
    if (!item.IsValid()) return;
    // A preset of the previous version lives in its bank: only its item goes.
    if (!manager.IsTV3RackPreset(item)) {
        GP::FilePath path;
        manager.GetItemFilePath(item, path);
        if (GP::FileExists(path)) (void)GP::DeleteFilePath(path);
    }
    manager.RemoveItem(item, commit, notify);
}

// The file has to be in place before the manager is asked to add it; when the write fails, the
// library is not touched. Callers must go on with the item returned here, as DeletePreset took the
// earlier one out of the library.
MV::DB::Item ManagerLibrary::RestorePresetFile(const KeptPresetFile& file, bool commit, bool notify) {
    if (!GP::SaveFileSafely(GP::WStringToUtf8(file.path), file.bytes)) return {};
    return manager.AddPresetFile(GP::FilePath(file.path), true, commit, true, notify, true).item;
}

MV::DB::Item ManagerLibrary::RenamePreset(MV::DB::Item item, const std::u16string& newName, bool notify) {
    return manager.RenamePreset(item, newName, notify);
}

// The instrument is given the record only when the manager could fill it. Without the test, a
// failed read would replace the current sound info with a blank one.
void ManagerLibrary::TakeSoundInfoFromItem(MV::DB::Item item) {
    PM::PRS::TVSoundInfo info;
    if (manager.FillSoundInfoFromItem(info, item)) instrument.SetSoundInfo(info);
}

int ManagerLibrary::RemoveMissingPresets() {
    // A new log for each call keeps the count to this run. The number is that of the log's removal
    // entries, not the manager's return value, so it relies on the manager logging every preset it
    // removes.
    PM::MGR::TV4BrowserLog log;
    (void)manager.RemoveMissingPresets(log);
    return log.Count(PM::MGR::BrowserLogKind::PresetRemoved);
}

bool ManagerLibrary::RescanSoundsFolder(const std::function<void(const std::u16string&)>& progress) {
    GP::FilePath folder;
    folder.SetDirectory(manager.GetSoundsFolder(), true);
    return manager.RescanPresetFolder(folder, progress);
}

bool ManagerLibrary::ImportSoundFile(const std::u16string& file, const MV::DB::TagPath* path) {
    return manager.ImportPresetFile(GP::FilePath(file), true, true, path);
}

PresetLibrary::SynchronisationCounts ManagerLibrary::GetLastSynchronisation() const {
    const auto counts = manager.GetLastSynchronisation();
    // Filled by position: removed comes first, as in SynchronisationCounts. Reordering that
    // struct's fields would silently swap the two numbers.
    return {counts.removed, counts.added};
}

// Counts as RemoveMissingPresets does, but over the added entries: a log with three PresetAdded
// entries and two of other kinds gives 3.
int ManagerLibrary::ImportExpansionPresets() {
    PM::MGR::TV4BrowserLog log;
    manager.ImportExpansionPresets(log);
    return log.Count(PM::MGR::BrowserLogKind::PresetAdded);
}

bool ManagerLibrary::ImportTV3BankFolder(const std::u16string& folder, const Progress& progress) {
    GP::FilePath path;
    path.SetDirectory(folder, true);
    return manager.ImportTV3BankFolder(path, true, true, progress);
}

bool ManagerLibrary::RegisterComponentPresets(const Progress& progress) {
    return manager.AddComponentPresetItems(true, {}, progress);
}

bool ManagerLibrary::ImportTV3BankFile(const std::u16string& file, const Progress& progress) {
    return manager.ImportTV3BankFile(file, true, true, true, progress);
}

bool ManagerLibrary::ImportTV3ComponentTemplates(const std::u16string& folder, const std::u16string& bankName,
                                                 const Progress& progress) {
    GP::FilePath path;
    path.SetDirectory(folder, true);
    return manager.ImportTV3ComponentTemplates(path, bankName, progress);
}

// The store's level names run one behind the path's depth: depth 1 is a root level tag, depth 2 a
// first level tag, depth 3 a second level tag. Depth 0, a bare root, and anything deeper than 3
// count as not existing.
bool ManagerLibrary::TagExists(const MV::DB::TagPath& path) const {
    const int kind = path.GetRootKind();
    switch (path.GetDepth()) {
    case 1:
        return MV::DB::IsRootLevelTag(path.GetFirstLevel(), kind);
    case 2:
        return MV::DB::IsFirstLevelTag(path.GetFirstLevel(), path.GetSecondLevel(), kind);
    case 3:
        return MV::DB::IsSecondLevelTag(path.GetFirstLevel(), path.GetSecondLevel(), path.GetThirdLevel(), kind);
    default:
        return false;
    }
}

void ManagerLibrary::AddTag(const MV::DB::TagPath& path, bool commit, bool notify, bool withParents) {
    manager.AddTagToHierarchy(path, commit, notify, withParents);
    // The commit has to come after the manager's change, or the new tag would not be part of it.
    if (commit) Commit();
}

void ManagerLibrary::RemoveTag(const MV::DB::TagPath& path, bool withSubTags, bool untagItems, bool commit,
                               bool notify) {
    manager.RemoveTag(path, withSubTags, untagItems, commit, notify);
    if (commit) Commit();
    // Items change only when the tag is also taken off them, so without untagItems their signal
    // stays quiet even if notify is set.
    if (notify && untagItems) manager.itemsChanged.Emit();
}

std::vector<MV::DB::TagPath> ManagerLibrary::CollectSubTags(const MV::DB::TagPath& path) const {
    std::vector<MV::DB::TagPath> below;
    MV::DB::CollectTagPathsBelow(path, below);
    return below;
}

// The depth selects the query one level down: depth 0 lists the root level, depth 1 the children
// of the first level, depth 2 the grandchildren below the first and second. Depth 3 is the lowest
// level, so it gives an empty list.
std::vector<std::u16string> ManagerLibrary::CollectChildTags(const MV::DB::TagPath& path) const {
    std::vector<std::u16string> names;
    const int kind = path.GetRootKind();
    switch (path.GetDepth()) {
    case 0:
        (void)MV::DB::GetRootLevelTags(names, kind);
        break;
    case 1:
        (void)MV::DB::GetChildTags(path.GetFirstLevel(), names, kind);
        break;
    case 2:
        (void)MV::DB::GetGrandChildTags(path.GetFirstLevel(), path.GetSecondLevel(), names, kind);
        break;
    default:
        break;
    }
    return names;
}

std::vector<MV::DB::Item> ManagerLibrary::ItemsTagged(const MV::DB::TagPath& path) const {
    const std::u16string text = path.ToText();
    std::vector<MV::DB::Item> items;
    const auto hits = MV::DB::Query(MV::DB::QueryTerm(text), {}).Execute();
    // A query without a result object counts as zero hits, so the loop is skipped and the list
    // stays empty.
    for (std::int32_t i = 0, n = hits ? hits->GetCount() : 0; i < n; ++i) {
        const MV::DB::Item item(hits->GetAt(i));
        // Each hit is checked against the item's own tags, so that only an exact match of the
        // whole text, root included, gets into the result, however widely the store's search
        // matches.
        const std::vector<std::u16string> tags = GetItemTags(item);
        if (std::find(tags.begin(), tags.end(), text) != tags.end()) items.push_back(item);
    }
    return items;
}

int ManagerLibrary::RenameComponentPresetBank(const MV::DB::TagPath& from, const MV::DB::TagPath& to) {
    return manager.RenameComponentPresetBank(from, to);
}

bool ManagerLibrary::AddComponentPresetItem(const COMP::ComponentDescriptor& type, const std::u16string& name,
                                            const std::u16string& bank) {
    return manager.AddTV3ComponentPresetItem(type, name, bank, true, true);
}

MV::DB::Item ManagerLibrary::RenameComponentPresetItem(MV::DB::Item item, const std::u16string& newName,
                                                       const std::u16string& componentName, bool notify) {
    return manager.RenameComponentPreset(item, newName, componentName, notify);
}

bool ManagerLibrary::DeleteLocalComponentPreset(const std::u16string& componentName, const std::u16string& presetName) {
    return manager.DeleteLocalComponentPreset(componentName, presetName);
}

void ManagerLibrary::RemoveItem(MV::DB::Item item, bool commit, bool notify) {
    manager.RemoveItem(item, commit, notify);
}

std::vector<std::u16string> ManagerLibrary::GetItemTags(MV::DB::Item item) const {
    std::vector<std::u16string> tags;
    manager.GetItemTags(item, tags);
    return tags;
}

// Works out the difference between the present tags and the wanted ones and touches only that.
// With A, B present and B, C wanted, A is taken off, C is added and B is left alone.
void ManagerLibrary::SetItemTags(MV::DB::Item item, const std::vector<std::u16string>& tags, bool commit, bool notify,
                                 bool saveFile) {
    // Taken once, before any change: both loops compare with this snapshot, so the removals do not
    // affect what gets added.
    const std::vector<std::u16string> now = GetItemTags(item);
    for (const std::u16string& tag : now)
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            (void)manager.UnassignTag(item, MV::DB::TagPath::Parse(tag), PM::MGR::UnassignMode::Alone, false, false,
                                      false);
    for (const std::u16string& tag : tags)
        if (std::find(now.begin(), now.end(), tag) == now.end())
            if (item.IsValid()) item.AddTag(tag); // the exact text, root included
    // The steps above neither save, commit nor signal, so each happens once at the end. The file
    // is written after both loops to carry the final tags, and the signal comes last so that
    // listeners see the finished state.
    if (saveFile && manager.IsTV4RackPreset(item)) (void)manager.SaveItemAttributesToFile(item);
    if (commit) Commit();
    if (notify) manager.itemsChanged.Emit();
}

void ManagerLibrary::AssignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify, bool saveFile,
                               int position) {
    manager.AssignTag(item, path, commit, notify, saveFile, position);
}

// Mode Below takes the sub-tags too, unlike the Alone mode with which SetItemTags removes single
// tags.
bool ManagerLibrary::UnassignTagAndBelow(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify,
                                         bool saveFile) {
    return manager.UnassignTag(item, path, PM::MGR::UnassignMode::Below, commit, notify, saveFile);
}

// A negative number stands for none, while 0 is a real position: -1 gives nullopt, 0 gives 0.
std::optional<std::uint32_t> ManagerLibrary::GetOrderNumber(MV::DB::Item item, const std::u16string& pathText) const {
    const std::int32_t number = PM::MGR::GetItemIntAttribute(item, pathText);
    return number >= 0 ? std::optional(static_cast<std::uint32_t>(number)) : std::nullopt;
}

// The store keeps signed 32-bit numbers and GetOrderNumber reads negative ones as none, so values
// have to stay within 0 to 2147483647. Neither branch commits; the caller does that with Commit
// once all numbers are set.
void ManagerLibrary::SetOrderNumber(MV::DB::Item item, const std::u16string& pathText,
                                    std::optional<std::uint32_t> value) {
    if (value)
        (void)PM::MGR::SetItemIntAttribute(item, pathText, static_cast<std::int32_t>(*value), false);
    else
        PM::MGR::RemoveItemOrderNumber(item, pathText, false);
}

TV4BrowserQueryResults ManagerLibrary::ReadPresetOrder(const std::u16string& pathText) const {
    TV4BrowserQueryResults results;
    results.SetTagText(pathText);
    (void)manager.ReadPresetOrder(pathText, results);
    return results;
}

void ManagerLibrary::ApplyPresetOrdering(const TV4BrowserQueryResults& ordering, bool notify) {
    manager.ApplyPresetOrdering(ordering, notify);
}

// The query decides which items are found and the path text which order numbers sort them; the two
// are independent, so a text search can still be shown in a tag's order.
TV4BrowserQueryResults ManagerLibrary::RunQuery(const BrowserQuery& query, const std::u16string& pathText) {
    TV4BrowserQueryResults results;
    manager.QueryTagInPresetOrder(results, MV::DB::Query(ToStoreTerm(query), {}), pathText);
    return results;
}

// Goes to the store's one shared instance, not through the manager.
void ManagerLibrary::Commit() {
    (void)MV::DB::AttributeStore::Instance().Commit();
}

// This is the manager's own signal, not a copy. SetItemTags and RemoveTag emit it directly, so its
// handlers hear those changes along with the manager's.
GP::EventSignaling<>& ManagerLibrary::ItemsChanged() {
    return manager.itemsChanged;
}

GP::EventSignaling<int>& ManagerLibrary::TagHierarchyChanged() {
    return manager.tagLevelChanged;
}

GP::EventSignaling<std::u16string>& ManagerLibrary::OrderingChanged() {
    return manager.orderingChanged;
}

} // namespace MV::TAV::GUI
