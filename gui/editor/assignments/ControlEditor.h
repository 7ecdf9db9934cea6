#pragma once
// The controller-assignment editor of the controller settings: the list of the instance's controllers (the foot
// controller's elements first, then the MIDI controllers), and under it the head and the assignments of the
// controller chosen in the list. Rows are made as the editor's height allows and scroll with the wheel. The editor
// follows the assignment layer by its revision on every timer tick, so undo and redo show at once, and the layer
// tells it directly of its own edits while it is open.
//
// Threads: GUI thread only.

#include "gui/controls/faders/TavResizeBar2.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"

#include <cstdint>
#include <vector>

namespace MV::TAV::GUI {

class ControlAssignment;
class ControlElement;
class ControlHead;

class ControlEditor final : public MGL::Form,
                            public DB::DatabaseOwner,
                            public DB::ControllerEditorLink,
                            public SplitOwner {
public:
    static constexpr const char* kClassName = "ControlEditor";
    static constexpr std::int32_t kFormId = 9450;
    enum ControlId : std::int32_t {
        kListCaption = 1,
        kListArea = 2,
        kAssignmentCaption = 3,
        kHead = 4,
        kAssignmentArea = 5,
        kAssignmentHint = 6,
        kCountCaption = 7,
        kListHint = 8,
        kSplitBar = 9,
        kFirstElementId = 100,
        kFirstAssignmentId = 200,
    };
    static constexpr std::int32_t kElementHeight = 24;
    static constexpr std::int32_t kAssignmentHeight = 44;
    static constexpr std::int32_t kSplitBarFormId = 9454;
    // The list takes this share of the height the two parts divide, from the first to the last; the bar between
    // them moves it.
    static constexpr float kDefaultListShare = 0.55f;
    static constexpr float kMinimumListShare = 0.2f;
    static constexpr float kMaximumListShare = 0.8f;

    ~ControlEditor() override;

    void OnLoaded() override;
    void OnDatabaseSet() override;
    void SetSize(MGL::Size size) override;
    void SetViewSize(MGL::Size size) override { SetSize(size); }
    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnLayerChanged() override { Refresh(); }
    // y: the bar's new top; the list's share follows, within its bounds.
    void SetSplit(std::int32_t y) override;
    [[nodiscard]] float GetListShare() const { return listShare; }

    // Shows the layer as it is now.
    void Refresh();
    [[nodiscard]] ControlHead* GetHead() const;
    [[nodiscard]] std::vector<ControlElement*> GetElements() const;
    [[nodiscard]] std::vector<ControlAssignment*> GetAssignmentRows() const;
    [[nodiscard]] std::size_t GetFirstShownController() const { return firstController; }

private:
    void Layout();
    // Makes or hides row controls so that `count` of them fit; the rows are sub-forms of their form classes.
    void EnsureRows(std::int32_t firstId, std::int32_t count, const char* formClass, std::int32_t frmId,
                    const GP::Rect& area, std::int32_t rowHeight);
    void Scroll(std::int32_t notches, bool list);

    // The height the list and the chosen controller's assignments divide.
    [[nodiscard]] std::int32_t SharedHeight() const;

    float listShare = kDefaultListShare;
    std::size_t firstController = 0;
    std::size_t firstAssignment = 0;
    std::uint32_t shownRevision = 0;
    bool refreshed = false;
    std::int32_t elementRows = 0;
    std::int32_t assignmentRows = 0;
};

} // namespace MV::TAV::GUI
