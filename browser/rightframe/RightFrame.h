#pragma once
// The right-hand part of the editor: the rack view at the top and, when switched on, the on-screen foot controller
// at the bottom with the controller-assignment panel above it. The parts are stacked from the bottom edge up
// whenever one is shown or hidden. A part with nothing behind it (no rack view class, no foot-controller view, no
// assignment form) is never shown and takes no room.
//
// Threads: GUI thread only.

#include "browser/rightframe/StompelControls.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstdint>

namespace MV::TAV::GUI {

class RightFrame : public MGL::Form, public DB::DatabaseOwner, public MGL::ControlListener {
public:
    static constexpr std::int32_t kFormId = 18;
    static constexpr std::int32_t kRackControlId = 1;
    static constexpr std::int32_t kSeparatorId = 2;
    static constexpr std::int32_t kSideElementId = 3;
    static constexpr std::int32_t kAssignmentControlId = 5;
    static constexpr std::int32_t kStompel2ControlId = 50;
    static constexpr std::int32_t kStompel3ControlId = 51;
    static constexpr std::int32_t kStompel2FormId = 400;
    static constexpr std::int32_t kStompel3FormId = 508;
    // Left edge of the lower panels, bottom margin under them, and the gaps between the stacked parts (pixels).
    static constexpr std::int32_t kPanelLeft = 22;
    static constexpr std::int32_t kBottomMargin = 20;
    static constexpr std::int32_t kAssignmentGap = 3;
    static constexpr std::int32_t kSeparatorGap = 1;
    // "VirtualSKStyle": 1 the second-generation panel, 0 the third.
    static constexpr std::int32_t kStyleStompel2 = 1;
    static constexpr std::int32_t kStyleStompel3 = 0;

    RightFrame() = default;

    void OnLoaded() override;
    void OnDatabaseSet() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Style 1 the second-generation panel, 0 the third; other values change nothing. Relayout follows when asked.
    void SelectFootControllerPanel(std::int32_t style, bool relayout);
    void SetPanelVisible(bool visible);
    void SetAssignmentVisible(bool visible);
    void TogglePanel();
    void Relayout();

    [[nodiscard]] bool IsPanelVisible() const { return panelVisible; }
    [[nodiscard]] bool IsAssignmentVisible() const { return assignmentVisible; }
    // The rack view form; null when the rack view has nothing behind it.
    [[nodiscard]] MGL::Form* GetRackView() const { return rackView; }
    [[nodiscard]] MGL::Control* GetRackControl() const { return rackControl; }
    // The chosen on-screen foot controller, when it has a view; else null.
    [[nodiscard]] StompelControl* GetStompelControl() const;
    [[nodiscard]] MGL::Form* GetCurrentView() const;
    [[nodiscard]] MGL::Form* GetAssignmentForm() const { return assignmentForm; }
    // The foot-controller panel is shown: switched on and there to show.
    [[nodiscard]] bool IsPanelShown() const { return panelVisible && GetStompelControl() != nullptr; }
    [[nodiscard]] std::int32_t GetPanelHeight() const;
    // The size of the current panel's view; empty without one.
    [[nodiscard]] MGL::Size GetPanelSize() const;

private:
    StompelControl* AddStompelControl(std::unique_ptr<StompelControl> control, std::int32_t frmId, std::int32_t id);
    // The form was read from its resource (a missing one leaves an empty stand-in).
    [[nodiscard]] static bool IsLoadedForm(const MGL::Form* form) { return form != nullptr && form->GetFrmId() > 0; }

    MGL::Form* rackView = nullptr;
    MGL::SubFormControl* rackControl = nullptr;
    StompelControl* stompel2 = nullptr;
    StompelControl* stompel3 = nullptr;
    StompelControl* currentPanel = nullptr;
    MGL::Form* assignmentForm = nullptr;
    MGL::SubFormControl* assignmentControl = nullptr;
    MGL::Control* separator = nullptr;
    MGL::Control* sideElement = nullptr;
    bool panelVisible = false;
    bool assignmentVisible = false;
    bool setUp = false;
};

} // namespace MV::TAV::GUI
