#pragma once
// The upper half of the sound library page: the title, the tag tree (TV4BrowserTagSubForm) and, under it, the
// quick-search field with its clear button. A change of the selected tags or of the search text runs the query at
// once: presets whose name or author holds the text, tagged with one of the selected tags of every level that has
// one selected. The results come back through the tag sub-form's queryResultsReady before RunQuery returns.
//
// Threads: GUI thread only.

#include "browser/tagbrowser/TV4BrowserTagSubForm.h"
#include "mgl/src/Controls/SubFormControl.h"

namespace MV::TAV::GUI {

class TV4BrowserController;
class TV4BrowserQuickSearchTextEdit;

class TV4BrowserTaggingPanel final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4BrowserTaggingPanel";
    static constexpr std::uint32_t kFormId = 12;
    enum ControlId : std::int32_t { kSearchField = 1, kTitle = 2, kBackground = 3, kClearButton = 7, kTagSubForm = 12 };
    // Room between the tag lists and the search field, and between the background's edge and the field.
    static constexpr std::int32_t kSearchGap = 6;
    static constexpr std::int32_t kBackgroundGap = 5;
    static constexpr std::int32_t kMinimumHeightRoom = 7;

    TV4BrowserTaggingPanel();

    void SetForm(MGL::Form* form) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    void SetController(TV4BrowserController* controller);
    // The tag lists' context menu.
    void SetContextMenuHook(const std::function<void(TV4BrowserTagList&, GP::Point)>& hook);
    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    // The panel takes the height bottom - top; the search row sits at its bottom and the tag lists fill the rest.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);
    // The search row is hidden while the save panel borrows the tag lists.
    void ShowBrowseControls(bool show);
    void RunQuery();

    [[nodiscard]] TV4BrowserTagSubForm* GetTagSubForm() const { return tagSubForm; }
    [[nodiscard]] TV4BrowserQuickSearchTextEdit* GetQuickSearchField() const { return quickSearchField; }
    [[nodiscard]] const TV4BrowserQueryResults& GetQueryResults() const { return queryResults; }

private:
    TV4BrowserTagSubForm* tagSubForm = nullptr;
    TV4BrowserQuickSearchTextEdit* quickSearchField = nullptr;
    TV4BrowserController* controller = nullptr;
    TV4BrowserQueryResults queryResults;
    GP::ScopedConnection selectionRuns, searchRuns;
};

} // namespace MV::TAV::GUI
