#pragma once
// The undoable edits of the preset library that the browser records: a tag's preset order, a tag given to or
// taken from a preset, and a tag added to or removed from the hierarchy. Each keeps what it changed as it was before,
// and undo puts exactly that back; they reach only the library, so undo and redo work while the editor is closed.

#include "browser/controller/PresetLibrary.h"
#include "rack/undo/UndoCommand.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace MV::TAV::GUI {

// Stores an order under its path; undo stores the order that was there when it was last done, and takes the number
// away again from each preset that had none under the path then.
class PresetOrderingUndoCommand final : public PM::UndoCommand {
public:
    PresetOrderingUndoCommand(PresetLibrary& library, TV4BrowserQueryResults after);
    bool Apply(bool forward, PM::UndoPhase phase) override;

private:
    PresetLibrary& library;
    TV4BrowserQueryResults before;
    TV4BrowserQueryResults after;
    // The presets of the new order that had no number under its tag before the last execution.
    std::vector<MV::DB::Item> unplaced;
};

// Gives the preset the tag path (each level up to the path's depth, the preset appended to the path's order) or
// takes the path and everything below it away. The preset's tags and its order number under the path are recorded
// before each forward step, and undo restores them as they were.
class TagPresetUndoCommand final : public PM::UndoCommand {
public:
    TagPresetUndoCommand(PresetLibrary& library, MV::DB::Item item, MV::DB::TagPath path, bool assign, bool commit,
                         bool notify);
    bool Apply(bool forward, PM::UndoPhase phase) override;

private:
    PresetLibrary& library;
    MV::DB::Item item;
    MV::DB::TagPath path;
    bool assign;
    bool commit;
    bool notify;
    std::vector<std::u16string> tagsBefore;
    std::optional<std::uint32_t> orderBefore;
};

// Adds a tag to the hierarchy or removes it with everything below it. The removing direction records the paths
// below and, for every preset that carried any of them, its tags and its order numbers under them; the adding
// direction brings the paths back, shallowest first, and gives each preset exactly what it had. Adding a tag that
// is there already changes nothing, so its undo takes nothing away.
class TagHierarchyUndoCommand final : public PM::UndoCommand {
public:
    TagHierarchyUndoCommand(PresetLibrary& library, MV::DB::TagPath path, bool add, bool commit, bool notify);
    bool Apply(bool forward, PM::UndoPhase phase) override;

private:
    struct PresetTags {
        MV::DB::Item item;
        std::vector<std::u16string> tags;
        std::map<std::u16string, std::optional<std::uint32_t>> orders;
    };
    void Remove();
    void Restore();

    PresetLibrary& library;
    MV::DB::TagPath path;
    bool add;
    bool commit;
    bool notify;
    bool unchanged = false;
    bool executed = false;
    std::vector<MV::DB::TagPath> subPaths;
    std::vector<PresetTags> savedPresets;
};

// Deletes a preset from the disk and the library. The forward step keeps the sound file's bytes, the preset's tags,
// its order numbers under them and its rating; undo writes the file back, takes it in again and gives it exactly those,
// so the preset comes back where it stood. Redo deletes the preset that undo brought back.
class DeletePresetUndoCommand final : public PM::UndoCommand {
public:
    DeletePresetUndoCommand(PresetLibrary& library, MV::DB::Item item, PresetLibrary::KeptPresetFile file, bool commit,
                            bool notify);
    bool Apply(bool forward, PM::UndoPhase phase) override;
    // The item that holds the preset now; invalid while it is deleted.
    [[nodiscard]] MV::DB::Item GetItem() const { return item; }

private:
    PresetLibrary& library;
    MV::DB::Item item;
    PresetLibrary::KeptPresetFile file;
    bool commit;
    bool notify;
    std::vector<std::u16string> tags;
    std::map<std::u16string, std::optional<std::uint32_t>> orders;
    int rating = -1;
};

} // namespace MV::TAV::GUI
