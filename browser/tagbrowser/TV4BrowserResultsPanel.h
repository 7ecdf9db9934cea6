#pragma once
// The lower half of the sound library page: the list of found presets with the buttons under it (the preset's
// details, save over the current preset, save as a new one) and the count of what is shown. It fills the list
// from query results, builds the list's context menu ("Rename Preset", "Remove from this list", "Remove from
// disk"), asks before anything leaves the disk, and passes renames to the controller; removing and deleting go out
// as signals, for the page to carry out.
//
// Threads: GUI thread only.

#include "browser/controller/DistributedConstraint.h"
#include "browser/controller/PresetLibrary.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"

#include <cstdint>
#include <vector>

namespace MV::MGL {
class SwitchControl;
class LabelControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

class TV4BrowserController;

class TV4BrowserResultsPanel final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4BrowserResultsPanel";
    static constexpr std::int32_t kFormId = 15;
    enum ControlId : std::int32_t {
        kResults = 3,
        kUnusedField = 4,
        kScanButton = 6,
        kInfoButton = 7,
        kSaveButton = 8,
        kSaveAsButton = 9,
        kCountLabel = 22,
    };
    enum class ButtonState : int { Disabled = 0, Enabled = 1, Unchanged = 3 };
    enum MenuCommand : std::int32_t { kRename = 0, kRemoveFromList = 1, kRemoveFromDisk = 2 };
    // Space between the list and the buttons (pixels).
    static constexpr std::int32_t kButtonGap = 5;

    GP::EventSignaling<> InfoButtonPressed;
    GP::EventSignaling<> SavePressed;
    GP::EventSignaling<> SaveAsPressed;
    // Once per selected preset, in row order.
    GP::EventSignaling<MV::DB::Item> RemoveFromTagRequested;
    // Once per selected preset after the question was answered yes; commit and notify only for the last.
    GP::EventSignaling<MV::DB::Item, bool, bool> DeleteRequested;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // The controller the list's names, ratings and renames go through; starting a new preset disables Save.
    void SetController(TV4BrowserController* controller);
    void SetContextMenuManager(TV4BrowserContextMenuManager* manager);
    [[nodiscard]] TV4BrowserResultsSubForm* GetResults() const { return results; }
    [[nodiscard]] DistributedConstraint& GetInfoConstraint() { return infoConstraint; }

    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    // The buttons' bottoms on the panel's bottom, the list ending above them.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);
    // The info button's state is not set here: the constraint decides it.
    void SetButtonStates(ButtonState info, ButtonState save, ButtonState saveAs);
    // The info button shows off again.
    void RefreshInfoButton();
    // The list becomes the results, in their order, keeping the selected presets selected. Items whose name
    // cannot be read are left out.
    void ShowQueryResults(const TV4BrowserQueryResults& results);
    // A rename typed into the list goes to the controller, which checks the name and tells the user what is wrong.
    void OnRenameRequested(MV::DB::Item item, const std::u16string& name);
    void BuildContextMenu(ContextMenu& menu);
    bool OnResultsMenuCommand(std::int32_t command);
    // Delete or Backspace: out of the selected tag, or off the disk (after the question) when no tag is selected.
    void OnDeleteKey();

private:
    [[nodiscard]] std::vector<MV::DB::Item> CollectSelected() const;
    [[nodiscard]] bool IsTagSelected() const;
    void RemoveFromList();
    void RemoveFromDisk();
    void ShowCount(std::size_t count);

    TV4BrowserResultsSubForm* results = nullptr;
    TV4BrowserController* controller = nullptr;
    MGL::SwitchControl* infoButton = nullptr;
    MGL::SwitchControl* saveButton = nullptr;
    MGL::SwitchControl* saveAsButton = nullptr;
    MGL::LabelControl* countLabel = nullptr;
    DistributedConstraint infoConstraint;
    std::vector<GP::ScopedConnection> connections;
    GP::ScopedConnection newPresetConnection;
};

} // namespace MV::TAV::GUI
