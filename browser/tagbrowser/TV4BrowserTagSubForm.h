#pragma once
// The rack presets' tag tree as three lists side by side, one per level: the first level shows the children of
// every selected root-level tag, the second the children of every selected first-level row. Each row keeps the index
// of its parent row one level up, so that equal names under different parents stay apart. A change of the selection
// ends in one tagSelectionChanged, on which the tagging panel runs its query; the lists also take dropped presets,
// and create and delete tags, always through the controller as undoable steps.
//
// Threads: GUI thread only.

#include "browser/tagbrowser/TV4BrowserTagList.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/store/TagPath.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace MV::TAV::GUI {

class TV4BrowserController;
using PM::MGR::TV4BrowserQueryResults;

class TV4BrowserTagSubForm final : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "TV4BrowserTagSubForm";
    static constexpr std::uint32_t kFormId = 585;
    enum ControlId : std::int32_t { kRootLevelList = 1, kFirstLevelList = 2, kSecondLevelList = 3 };
    static constexpr int kLevelCount = 3;

    TV4BrowserTagSubForm();

    // The query's results, before the tagging panel's RunQuery returns.
    GP::EventSignaling<TV4BrowserQueryResults*> queryResultsReady;
    GP::EventSignaling<> tagSelectionChanged;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;

    // Installs the lists' hooks; before any tag operation.
    void SetController(TV4BrowserController* controller);
    // The lists' context menu (see TV4BrowserTagList::SetContextMenuHook).
    void SetContextMenuHook(const std::function<void(TV4BrowserTagList&, GP::Point)>& hook);
    // Three default rows of the root-level list.
    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);

    // Fills the root level again from the hierarchy, keeping the selected tags selected on every level (the lower
    // levels are rebuilt below them); with notify, tagSelectionChanged.
    void ReloadTags(bool notify);
    // Row -1: the children of every selected row one level up, then the level below (-1); else only the children of
    // that row, nothing below and no notice.
    void FillFirstLevel(std::int32_t row, bool notify);
    void FillSecondLevel(std::int32_t row, bool notify);
    // The library's hierarchy changed at a depth (1 to 3).
    void OnTagHierarchyChanged(int depth);
    void ClearRootSelection(bool notify);
    void SelectTagPath(const MV::DB::TagPath& path);
    // Only when exactly one root-level tag is selected, and as deep as single selections go; else path is left.
    void GetActiveTagPath(MV::DB::TagPath& path) const;
    // Exactly one root-level tag is selected.
    [[nodiscard]] bool IsTagSelected() const;
    // Every selected row's path, from the root level down, each with the prefix.
    void CollectSelectedTagPaths(std::deque<MV::DB::TagPath>& paths, const std::u16string& prefix) const;
    // The level-joined text of a row (without the prefix); empty when a parent on the way is missing.
    [[nodiscard]] std::u16string GetTagPathText(int level, std::int32_t row) const;
    // Around a drag of presets (and while the save panel borrows the tag lists).
    void RememberTagSelection();
    void RestoreTagSelection();
    void NotifyActiveTagPathChanged() { tagSelectionChanged.Emit(); }

    [[nodiscard]] TV4BrowserTagList* GetList(int level) const;
    [[nodiscard]] const MV::DB::TagPath& GetDragSourcePath() const { return dragSourcePath; }

    // The hooks' work, by level (0 root, 1 first, 2 second).
    void OnDropTargetRow(int level, std::int32_t row);
    void AssignDroppedItem(int level, MV::DB::Item item, const std::u16string& name, AssignTagOperation operation);
    void AssignDroppedItems(int level, const TV4BrowserTagList::Rows& items, const std::u16string& name,
                            AssignTagOperation operation);
    bool CreateTagAtLevel(int level, const std::u16string& name);
    bool RemoveTagAtLevel(int level, const std::u16string& name, bool commit, bool notify);
    [[nodiscard]] bool CanCreateTag(int level) const;
    [[nodiscard]] bool CanDeleteTags(int level) const;
    [[nodiscard]] bool IsDraggingFromTag() const { return dragSourcePath.GetDepth() > 0; }

private:
    void FillTagList(TV4BrowserTagList& list, const std::vector<std::u16string>& tags, std::int32_t parentRow,
                     bool append);
    void FillTagPath(unsigned depth, std::int32_t row, MV::DB::TagPath& path) const;
    // The target of a drop onto a row named name at a level, its parents taken from the drop marker's row.
    [[nodiscard]] MV::DB::TagPath DropTarget(int level, const std::u16string& name) const;
    // The path of a tag named name at a level below the single selections above it: a second-level tag hangs
    // under the selected first-level row's own root (creating) or under the single selected root (removing).
    [[nodiscard]] std::optional<MV::DB::TagPath> PathBelowSelection(int level, const std::u16string& name,
                                                                    bool rootOfFirstLevelRow) const;
    [[nodiscard]] static MV::DB::TagPath RackPath();

    // Set while this form changes the hierarchy itself, so that the library's notices do not rebuild halfway.
    struct ChangingTags {
        explicit ChangingTags(TV4BrowserTagSubForm& f)
            : form(f) {
            form.changingTags = true;
        }
        ~ChangingTags() { form.changingTags = false; }
        TV4BrowserTagSubForm& form;
    };

    TV4BrowserController* controller = nullptr;
    bool changingTags = false;
    TV4BrowserTagList* rootLevelList = nullptr;
    TV4BrowserTagList* firstLevelList = nullptr;
    TV4BrowserTagList* secondLevelList = nullptr;
    MV::DB::TagPath dragSourcePath;
    std::array<std::vector<std::uint32_t>, kLevelCount> savedSelection;
};

} // namespace MV::TAV::GUI
