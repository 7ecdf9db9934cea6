#include "browser/rightframe/RightFrame.h"

#include "rack/databases/UIDatabaseBase.h"

#include <algorithm>

namespace MV::TAV::GUI {
namespace {

// A new height, the top kept.
void SetHeight(MGL::Control& control, std::int32_t height) {
    GP::Rect r = control.GetBounds();
    r.bottom = r.top + std::max(0, height);
    control.SetBounds(r);
}

// A new bottom edge, the height kept.
void MoveBottomTo(MGL::Control& control, std::int32_t bottom) {
    GP::Rect r = control.GetBounds();
    const std::int32_t height = r.Height();
    r.bottom = bottom;
    r.top = bottom - height;
    control.SetBounds(r);
}

// A new left edge, the width kept.
void MoveLeftTo(MGL::Control& control, std::int32_t left) {
    GP::Rect r = control.GetBounds();
    const std::int32_t width = r.Width();
    r.left = left;
    r.right = left + width;
    control.SetBounds(r);
}

void Show(MGL::Control* control, bool on) {
    if (control == nullptr) return;
    control->SetVisible(on);
    control->SetEnabled(on);
}

} // namespace

void RightFrame::OnLoaded() {
    MGL::Form::OnLoaded();
    if (setUp) return;
    setUp = true;
    rackControl = dynamic_cast<MGL::SubFormControl*>(GetControl(kRackControlId));
    if (rackControl != nullptr) {
        rackView = rackControl->GetEmbeddedForm();
        // Without its class or its form resource the rack view is an empty stand-in: nothing is shown then.
        if (!IsLoadedForm(rackView)) {
            rackView = nullptr;
            Show(rackControl, false);
        }
    }
    separator = GetControl(kSeparatorId);
    Show(separator, false);
    assignmentControl = dynamic_cast<MGL::SubFormControl*>(GetControl(kAssignmentControlId));
    if (assignmentControl != nullptr) {
        assignmentForm = assignmentControl->GetEmbeddedForm();
        Show(assignmentControl, false);
        MoveLeftTo(*assignmentControl, kPanelLeft);
    }
    sideElement = GetControl(kSideElementId);
}

StompelControl* RightFrame::AddStompelControl(std::unique_ptr<StompelControl> control, std::int32_t frmId,
                                              std::int32_t id) {
    ShareDatabaseWith(*control);
    control->SetFormId(static_cast<std::uint32_t>(frmId));
    control->SetId(id);
    control->SetBounds({kPanelLeft, 0, GetSize().width, 0});
    Show(control.get(), false);
    StompelControl* added = control.get();
    AddControl(control.release());
    return added;
}

void RightFrame::OnDatabaseSet() {
    DB::Database* db = GetDatabase();
    if (db == nullptr) return;
    if (rackView != nullptr) {
        if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(rackView)) ShareDatabaseWith(*owner);
    }
    if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(assignmentForm)) ShareDatabaseWith(*owner);
    // The panels are made once; a database attached again reaches them through their owner part.
    if (stompel2 == nullptr) {
        stompel2 = AddStompelControl(std::make_unique<Stompel2Control>(), kStompel2FormId, kStompel2ControlId);
        stompel3 = AddStompelControl(std::make_unique<Stompel3Control>(), kStompel3FormId, kStompel3ControlId);
    } else {
        ShareDatabaseWith(*stompel2);
        ShareDatabaseWith(*stompel3);
    }
    // Only the two styles are ever stored; any other value (a damaged or foreign setting) shows the default panel
    // rather than none.
    const std::uint32_t stored = UIDatabaseBase::GetVirtualStompelStyle();
    SelectFootControllerPanel(stored == kStyleStompel2 ? kStyleStompel2 : kStyleStompel3, false);
}

bool RightFrame::OnControlEvent(std::int32_t /*controlId*/, std::uint32_t /*code*/, void* /*data*/) {
    return false;
}

StompelControl* RightFrame::GetStompelControl() const {
    return currentPanel != nullptr && currentPanel->HasView() ? currentPanel : nullptr;
}

MGL::Form* RightFrame::GetCurrentView() const {
    const StompelControl* panel = GetStompelControl();
    return panel != nullptr ? panel->GetEmbeddedForm() : nullptr;
}

MGL::Size RightFrame::GetPanelSize() const {
    const MGL::Form* view = GetCurrentView();
    if (view == nullptr) return {};
    // A view loaded from its form is as large as the form says, whatever room it was first given.
    const MGL::Size size = view->GetDefaultSize();
    return size.width > 0 && size.height > 0 ? size : view->GetSize();
}

std::int32_t RightFrame::GetPanelHeight() const {
    return GetPanelSize().height;
}

void RightFrame::SelectFootControllerPanel(std::int32_t style, bool relayout) {
    StompelControl* shown = nullptr;
    StompelControl* hidden = nullptr;
    if (style == kStyleStompel2) {
        shown = stompel2;
        hidden = stompel3;
    } else if (style == kStyleStompel3) {
        shown = stompel3;
        hidden = stompel2;
    }
    if (shown != nullptr) {
        // The chosen one is shown by Relayout, and only while the panel is switched on and has a view.
        Show(hidden, false);
        currentPanel = shown;
    }
    if (relayout) Relayout();
}

void RightFrame::SetPanelVisible(bool visible) {
    panelVisible = visible;
    Relayout();
}

void RightFrame::SetAssignmentVisible(bool visible) {
    assignmentVisible = visible;
    Relayout();
}

void RightFrame::TogglePanel() {
    panelVisible = !panelVisible;
    Relayout();
}

void RightFrame::Relayout() {
    if (!IsLoaded() || GetDatabase() == nullptr) return;
    const std::int32_t height = GetSize().height;
    StompelControl* panel = GetStompelControl();
    const bool panelShown = panelVisible && panel != nullptr;
    const bool assignmentShown =
        panelShown && assignmentVisible && assignmentControl != nullptr && IsLoadedForm(assignmentForm);

    // A chosen panel without a view stays hidden like the other one.
    Show(currentPanel, panelShown);
    Show(assignmentControl, assignmentShown);
    if (separator != nullptr) separator->SetVisible(panelShown);

    std::int32_t rackBottom = height - kBottomMargin;
    if (panelShown) {
        const GP::Rect at = panel->GetBounds();
        const MGL::Size size = GetPanelSize();
        panel->SetBounds({at.left, at.top, at.left + size.width, at.top + size.height});
        MoveBottomTo(*panel, height - kBottomMargin);
        std::int32_t top = panel->GetBounds().top;
        if (assignmentShown) {
            MoveBottomTo(*assignmentControl, top - kAssignmentGap);
            top = assignmentControl->GetBounds().top;
        }
        if (separator != nullptr) {
            MoveBottomTo(*separator, top - kSeparatorGap);
            top = separator->GetBounds().top;
        }
        rackBottom = top;
    }
    if (rackControl != nullptr) {
        // The rack takes the frame's whole width beside the rail, whatever sizes the frame went through before.
        const GP::Rect b = rackControl->GetBounds();
        rackControl->SetBounds({b.left, b.top, GetSize().width, b.bottom});
        SetHeight(*rackControl, rackBottom - rackControl->GetBounds().top);
        if (sideElement != nullptr) SetHeight(*sideElement, rackControl->GetBounds().Height());
    }
    if (FootControllerViews* views = GetFootControllerViews()) {
        for (StompelControl* control : {stompel2, stompel3})
            if (control != nullptr && control->HasView() && control->GetEmbeddedForm() != nullptr)
                views->HighlightAssignedControl(*control->GetEmbeddedForm());
    }
    InvalidateAll();
}

} // namespace MV::TAV::GUI
