#include "browser/controller/BrowserUndoCommands.h"

namespace MV::TAV::GUI {

PresetOrderingUndoCommand::PresetOrderingUndoCommand(PresetLibrary& library_, TV4BrowserQueryResults after_)
    : library(library_)
    , after(std::move(after_)) {
    before.SetTagText(after.GetTagText());
}

bool PresetOrderingUndoCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    if (forward) {
        before = library.ReadPresetOrder(after.GetTagText());
        library.ApplyPresetOrdering(after, true);
    } else {
        library.ApplyPresetOrdering(before, true);
    }
    return true;
}

TagPresetUndoCommand::TagPresetUndoCommand(PresetLibrary& library_, MV::DB::Item item_, MV::DB::TagPath path_,
                                           bool assign_, bool commit_, bool notify_)
    : library(library_)
    , item(item_)
    , path(std::move(path_))
    , assign(assign_)
    , commit(commit_)
    , notify(notify_) {}

bool TagPresetUndoCommand::Apply(bool forward, PM::UndoPhase /*phase*/) {
    constexpr bool kSaveFile = true;
    constexpr int kAppend = -1;
    const std::u16string pathText = path.ToText();
    if (forward) {
        tagsBefore = library.GetItemTags(item);
        orderBefore = library.GetOrderNumber(item, pathText);
        if (assign)
            library.AssignTag(item, path, commit, notify, kSaveFile, kAppend);
        else
            (void)library.UnassignTagAndBelow(item, path, commit, notify, kSaveFile);
        return true;
    }
    library.SetOrderNumber(item, pathText, orderBefore);
    library.SetItemTags(item, tagsBefore, commit, notify, kSaveFile);
    return true;
}

} // namespace MV::TAV::GUI
