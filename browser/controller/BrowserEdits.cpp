// The controller's searches, its undoable edits of the library and its saving.

#include "browser/controller/BrowserUndoCommands.h"
#include "browser/controller/PresetNames.h"
#include "browser/controller/TV4BrowserController.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/Log.h"

#include <exception>
#include <set>

namespace MV::TAV::GUI {

namespace {

constexpr std::u16string_view kName = u"Name";
constexpr std::u16string_view kAuthor = u"Author";
constexpr std::u16string_view kComment = u"Comment";
constexpr std::u16string_view kItemType = u"__ITEM_TYPE";

std::u16string Translate(const char* text) {
    return GP::GetApplicationTranslationTable().TranslateW(text);
}

// Kind 1 the rack-preset root, 2 the component-preset root, else none.
std::u16string_view RootOfKind(int kind) {
    if (kind == 1) return DB::kRackPresetRoot;
    if (kind == 2) return DB::kComponentPresetRoot;
    return {};
}

} // namespace

// Searching.

void TV4BrowserController::AddTagCondition(const std::u16string& pathText, int kind, int mode) {
    const std::u16string_view root = RootOfKind(kind);
    if (root.empty()) return;
    CombineQuery(BrowserQuery::Tagged(std::u16string(root) + pathText), queryRecord, mode);
}

void TV4BrowserController::AddTagSetCondition(const std::vector<std::u16string>& pathTexts, int kind, int innerMode,
                                              int outerMode) {
    if (pathTexts.size() == 1) {
        AddTagCondition(pathTexts.front(), kind, outerMode);
        return;
    }
    const std::u16string_view root = RootOfKind(kind);
    if (root.empty()) return;
    BrowserQuery set;
    for (const std::u16string& text : pathTexts)
        CombineQuery(BrowserQuery::Tagged(std::u16string(root) + text), set, innerMode);
    if (!set.IsEmpty()) CombineQuery(set, queryRecord, outerMode);
}

void TV4BrowserController::AddTextSearch(const std::u16string& text) {
    const int orMode = static_cast<int>(QueryCombine::Or);
    BrowserQuery either;
    CombineQuery(BrowserQuery::Containing(std::u16string(kName), text), either, orMode);
    CombineQuery(BrowserQuery::Containing(std::u16string(kAuthor), text), either, orMode);
    CombineQuery(either, queryRecord, static_cast<int>(QueryCombine::And));
}

void TV4BrowserController::RunQuery(BrowserResultList& out, const std::function<void(BrowserResultList*)>& callback,
                                    int itemKind, const std::u16string& pathText) {
    BrowserQuery query = queryRecord;
    const std::u16string_view root = RootOfKind(itemKind);
    if (!root.empty())
        CombineQuery(BrowserQuery::Equal(std::u16string(kItemType), std::u16string(root)), query,
                     static_cast<int>(QueryCombine::And));
    out = library.RunQuery(query, pathText);
    out.pathText = pathText;
    if (callback) callback(&out);
}

void TV4BrowserController::StoreResultOrder(const DB::TagPath& path, bool commit) {
    const BrowserResultList list = GetResultOrdering();
    const std::u16string pathText = path.ToText();
    for (std::size_t row = 0; row < list.rows.size(); ++row)
        library.SetOrderNumber(list.rows[row].first, pathText, static_cast<std::uint32_t>(row));
    if (commit) library.Commit();
}

// Undoable edits.

void TV4BrowserController::Record(const std::u16string& groupName,
                                  std::vector<std::unique_ptr<PM::UndoCommand>> commands) {
    PM::UndoScope scope(*this, groupName);
    try {
        for (auto& command : commands)
            SubmitCommand(std::move(command));
    } catch (const std::exception& error) {
        // The history no longer matches the library: it is dropped, what was done stays.
        GP::WriteLogLine("+TV4Browser", u"An edit of the preset library could not be recorded.");
        if (PM::UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
    }
}

void TV4BrowserController::SetPresetOrder(const BrowserResultList& ordering) {
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    commands.push_back(std::make_unique<PresetOrderingUndoCommand>(library, ordering));
    Record(Translate("Set Preset Order"), std::move(commands));
}

void TV4BrowserController::AssignTag(DB::Item item, const DB::TagPath& path, bool commit, bool notify) {
    AssignTagToItems({{item, 0u}}, path, commit, notify);
}

void TV4BrowserController::UnassignTag(DB::Item item, const DB::TagPath& path, bool commit, bool notify) {
    UnassignTagFromItems({{item, 0u}}, path, commit, notify);
}

void TV4BrowserController::AssignTagToItems(const std::vector<std::pair<DB::Item, std::uint32_t>>& items,
                                            const DB::TagPath& path, bool commit, bool notify) {
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    // Only the last command commits and announces, so that a batch does both once.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        commands.push_back(std::make_unique<TagPresetUndoCommand>(library, items[i].first, path, true, last && commit,
                                                                  last && notify));
    }
    Record(Translate("Assign Tag: ") + path.GetLeaf(), std::move(commands));
}

void TV4BrowserController::UnassignTagFromItems(const std::vector<std::pair<DB::Item, std::uint32_t>>& items,
                                                const DB::TagPath& path, bool commit, bool notify) {
    std::vector<std::unique_ptr<PM::UndoCommand>> commands;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        commands.push_back(std::make_unique<TagPresetUndoCommand>(library, items[i].first, path, false, last && commit,
                                                                  last && notify));
    }
    Record(Translate("Unassign Tag: ") + path.GetLeaf(), std::move(commands));
}

// Saving.

std::u16string TV4BrowserController::MakeUnusedPresetName(const std::u16string& name) const {
    const std::vector<std::u16string> names = library.RackPresetNames();
    const std::set<std::u16string> taken(names.begin(), names.end());
    return NextFreePresetName(name, [&](const std::u16string& candidate) { return taken.contains(candidate); });
}

DB::Item TV4BrowserController::SavePreset(const std::u16string& name, const std::u16string& author,
                                          const std::u16string& comment, int rating,
                                          const std::u16string& modificationDate,
                                          const std::optional<std::vector<DB::TagPath>>& tags) {
    if (const PresetNameProblem problem = CheckPresetName(name); problem != PresetNameProblem::None) {
        Tell({"PresetNameDialog", BrowserQuestion::kButtonsOk, DescribePresetNameProblem(problem),
              Translate("Preset not saved!")});
        return {};
    }
    const std::u16string path = library.MakePresetFilePath(name);
    const bool overwrite = library.FileExists(path);
    if (overwrite) {
        const std::int32_t answer = Ask({"AskIfRackPresetOverwrite", BrowserQuestion::kButtonsYesNo,
                                         Translate("Overwrite preset?"), Translate("Preset already exists!")});
        if (!BrowserQuestion::IsYes(answer)) return {};
    }
    if (!library.WriteRackPresetFile(path, {name, author, comment, tags})) {
        Tell({"PresetNotSavedDialog", BrowserQuestion::kButtonsOk,
              u"The preset \"" + name + u"\" could not be written to its sound file.", Translate("Preset not saved!")});
        return {};
    }
    const PresetLibrary::AddedSound added = library.AddSoundFile(path);
    if (!added.item.IsValid()) {
        Tell({"PresetNotSavedDialog", BrowserQuestion::kButtonsOk,
              u"The preset \"" + name + u"\" was written but could not be added to the library.",
              Translate("Preset not saved!")});
        return {};
    }
    // An overwritten preset keeps its item; it takes the texts it was saved with.
    if (!added.changed) {
        library.SetItemAttribute(added.item, kAuthor, author, false, false);
        library.SetItemAttribute(added.item, kComment, comment, false, false);
    }
    if (!library.SaveItemAttributesToFile(added.item))
        GP::WriteLogLine("+TV4Browser", u"The attributes of \"" + name + u"\" were not written into its file.");
    library.SetPresetRating(added.item, rating, true);
    library.SetModificationDate(added.item, modificationDate);
    library.TakeSoundInfoFromItem(added.item);
    instrument.ClearModified();
    SetCurrentItem(added.item);
    PresetChanged.Emit(added.item);
    return added.item;
}

void TV4BrowserController::StoreResultOrderIfUnplaced(DB::Item item) {
    const DB::TagPath path = GetActiveTagPath();
    if (path.GetDepth() > 0 && !library.GetOrderNumber(item, path.ToText())) StoreResultOrder(path, false);
}

void TV4BrowserController::UpdateCurrentPresetItem() {
    const DB::Item current = GetCurrentItem();
    if (!current.IsValid()) return;
    const DB::Item stored = library.StoreRackIntoItem(current);
    if (!stored.IsValid()) {
        std::u16string name;
        (void)library.GetItemString(current, kName, name);
        Tell({"PresetNotSavedDialog", BrowserQuestion::kButtonsOk,
              u"The preset \"" + name + u"\" could not be written to its sound file.", Translate("Preset not saved!")});
        return;
    }
    if (stored != current && view != nullptr && !OnWorker()) view->SelectResult(stored, true, true);
    SetCurrentItem(stored);
    instrument.ClearModified();
}

void TV4BrowserController::SaveCurrentPreset() {
    const DB::Item current = GetCurrentItem();
    if (!current.IsValid()) return;
    if (library.IsTV3RackPreset(current)) StoreResultOrderIfUnplaced(current);
    UpdateCurrentPresetItem();
}

DB::Item TV4BrowserController::RenamePreset(DB::Item item, const std::u16string& newName, bool flag) {
    if (!item.IsValid() || library.IsTV3RackPreset(item)) return {};
    std::u16string oldName;
    (void)library.GetItemString(item, kName, oldName);
    if (newName == oldName) return {};
    PresetNameProblem problem = CheckPresetName(newName);
    if (problem == PresetNameProblem::None && library.FileExists(library.MakePresetFilePath(newName)))
        problem = PresetNameProblem::Taken;
    if (problem != PresetNameProblem::None) {
        Tell({"PresetNameDialog", BrowserQuestion::kButtonsOk, DescribePresetNameProblem(problem),
              Translate("Preset not renamed!")});
        return {};
    }
    StoreResultOrderIfUnplaced(item);
    const DB::Item renamed = library.RenamePreset(item, newName, flag);
    if (renamed.IsValid() && item == GetCurrentItem()) SetCurrentItem(renamed);
    return renamed;
}

void TV4BrowserController::NewPreset() {
    const std::u16string name = MakeUnusedPresetName(u"New Preset");
    {
        std::lock_guard hold(stateLock);
        currentItem = DB::Item{};
    }
    PresetMetadata metadata;
    metadata.name = name;
    instrument.SetPresetMetadata(metadata);
    UpdateShownNumber();
    ResultsChanged.Emit();
    NewPresetStarted.Emit();
}

bool TV4BrowserController::SetItemAuthor(DB::Item item, const std::u16string& text) {
    library.SetItemAttribute(item, kAuthor, text, true, true);
    return library.IsTV3RackPreset(item) || library.SaveItemAttributesToFile(item);
}

bool TV4BrowserController::SetItemComment(DB::Item item, const std::u16string& text) {
    library.SetItemAttribute(item, kComment, text, true, true);
    return library.IsTV3RackPreset(item) || library.SaveItemAttributesToFile(item);
}

} // namespace MV::TAV::GUI
