/*
 * Shows the rack's components as a column of frames in a scrollable form. Most operations do not
 * touch the frames: they change a component's visibility or view mode, may leave a scroll target,
 * and request a rebuild. RebuildIfNeeded later deletes the frames and builds new ones from the
 * component list. Frames are told from other controls by ids from kFirstFrameId up. The update
 * lock keeps a rebuild from starting inside another, and a read lock is held while the component
 * list is walked.
 */
#include "gui/editor/rack/Rack.h"

#include "gui/editor/rack/RackFrame.h"
#include "gui/editor/rack/RackGroups.h"

#include "components/framework/Component.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "mgl/src/Framework/PictureManager.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include "mgl/src/Detail/PictureClipGuard.h"

#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

namespace {

// Scroll bar pictures of the rack's pane, in the order the pane takes them.
constexpr std::uint32_t kHorizontalThumbPicture = 9;
constexpr std::uint32_t kHorizontalTrackPicture = 56;
constexpr std::uint32_t kVerticalThumbPicture = 743;
constexpr std::uint32_t kVerticalTrackPicture = 742;
constexpr std::uint32_t kUpArrowPicture = 58;
constexpr std::uint32_t kDownArrowPicture = 10;
constexpr std::uint32_t kPicturePartKind = 3;
constexpr std::int32_t kThumbInset = 2;

// Holds a picture cache for its life (none without a resource manager).
class PictureHold {
public:
    explicit PictureHold(MGL::ResourceManager* resources)
        : pictures(resources != nullptr ? resources->GetPictureManager() : nullptr) {
        if (pictures != nullptr) pictures->Hold();
    }
    ~PictureHold() {
        if (pictures != nullptr) pictures->EndHold();
    }
    // A copy would end a hold that it never began, so copying is ruled out.
    PictureHold(const PictureHold&) = delete;
    PictureHold& operator=(const PictureHold&) = delete;

private:
    MGL::PictureManager* pictures;
};

} // namespace

// A null rack begins no change, so callers may take the lock before they test for a rack. Locks
// nest: RebuildIfNeeded holds one while BuildFrames and FindFrame take their own.
Rack::ReadLock::ReadLock(DB::Rack* rack) {
    if (rack != nullptr) rack->BeginAudioChange(holder, DB::AudioChange::Read);
}

Rack::Rack() = default;

Rack::~Rack() {
    // The editor's popup outlives the rack: it must not keep the rack as its listener.
    CloseContextMenu();
    // The frames go with the form's controls; the drag shadow and the drag record must not outlive the view.
    if (UIDatabaseBase* ui = GetUserInterface()) {
        ui->HideDragShadow();
        ComponentDragRecord& drag = ui->GetComponentDrag();
        // The drag record belongs to the user interface, not to this view, so it is cleared only
        // when it names the component dragged from here.
        if (drag.component != nullptr && drag.component == draggedComponent) drag = {};
    }
    DeleteFrames();
}

DB::Rack* Rack::GetRackDocument() const {
    DB::Database* db = GetDatabase();
    return db != nullptr ? db->GetRack() : nullptr;
}

UIDatabaseBase* Rack::GetUserInterface() const {
    DB::Database* db = GetDatabase();
    DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    return ui != nullptr ? ui->GetUserInterface() : nullptr;
}

bool Rack::IsReady() const {
    DB::Rack* rack = GetRackDocument();
    // GetDatabase needs no null test of its own here, because the rack was reached through it.
    return rack != nullptr && GetDatabase()->GetComponentsDatabase() != nullptr &&
           GetDatabase()->GetComponentsDatabase()->IsRegistered();
}

// The view mode is part of the id, so a changed mode makes the old frame's id wrong, which is how
// FramesAreStale notices it. Instance 40 in a mode of value 1 gives kFirstFrameId + 41. Instance
// numbers must therefore lie further apart than the mode values, or two frames could share an id.
std::int32_t Rack::FrameId(const COMP::Component& component) {
    return kFirstFrameId + component.GetInstanceNumber() + static_cast<std::int32_t>(component.GetViewMode());
}

bool Rack::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseWheel) return HandleWheel(*static_cast<const UIA::WheelEventData*>(data));
    return EasyScrollableForm::HandleEvent(code, data);
}

bool Rack::HandleWheel(const UIA::WheelEventData& wheel) {
    const bool fast = (wheel.modifiers & UIA::Modifier::Ctrl) != 0;
    const double step = fast ? kFastWheelStep : kWheelStep;
    // The division is done in doubles, so half a notch moves half a step. Only the final position
    // is cut to whole pixels, towards zero.
    const double y = GetScrollY() + static_cast<double>(wheel.delta) / kWheelNotch * step;
    ScrollTo(GetScrollX(), static_cast<std::int32_t>(std::trunc(y)), false);
    return true;
}

void Rack::OnLoaded() {
    using MGL::DETAIL::PanePart;
    SetPartPicture(PanePart::HorizontalThumb, kHorizontalThumbPicture);
    SetPartPicture(PanePart::HorizontalTrack, kHorizontalTrackPicture);
    SetPartPicture(PanePart::VerticalThumb, kVerticalThumbPicture);
    SetPartPicture(PanePart::VerticalTrack, kVerticalTrackPicture);
    SetPartPicture(PanePart::UpButton, kUpArrowPicture);
    SetPartPicture(PanePart::DownButton, kDownArrowPicture);
    for (PanePart part : {PanePart::HorizontalThumb, PanePart::HorizontalTrack, PanePart::VerticalThumb,
                          PanePart::VerticalTrack, PanePart::UpButton, PanePart::DownButton})
        SetPartKind(part, kPicturePartKind);
    SetScrollBarThicknessAndLayout(kScrollBarThickness);
    SetScrollBarLayout(MGL::DETAIL::PaneButtons::None);
    SetVerticalScrollBarMode(MGL::DETAIL::PaneBar::Always);
    SetHorizontalScrollBarMode(MGL::DETAIL::PaneBar::Never);
    SetMargins(0, 0, 0, 0);
    SetThumbInset(kThumbInset, kThumbInset);
    EasyScrollableForm::OnLoaded();
    // No frames are built here: the database may not be ready yet, and RebuildIfNeeded leaves the
    // request standing until it is.
    RequestRebuild();
    InvalidateAll();
    ShowControl(kDropMarkerId, false);
}

// These are the sizes measured by the last BuildFrames; they do not follow the frames between
// rebuilds.
void Rack::GetContentSize(std::int32_t& width, std::int32_t& height) {
    width = contentWidth;
    height = contentHeight;
}

void Rack::DrawBackground(UIA::Picture& picture, const GP::Rect& area, const GP::Rect& clip) {
    if (drawBackground) EasyScrollableForm::DrawBackground(picture, area, clip);
}

bool Rack::Draw(UIA::Picture& picture, const GP::Region& region) {
    const ReadLock lock(GetRackDocument());
    // The background does not scroll: it is drawn against the whole visible form.
    const MGL::Size size = GetSize();
    const GP::Rect whole{0, 0, size.width, size.height};
    region.ForEachRect([&](const GP::Rect& r) { EasyScrollableForm::DrawBackground(picture, whole, r); });
    // The background has just been painted by the qualified base call, which bypasses the
    // override. With the flag down, the override paints nothing if the base Draw asks for the
    // background again. The flag must be raised again afterwards.
    drawBackground = false;
    const bool drawn = EasyScrollableForm::Draw(picture, region);
    drawBackground = true;
    return drawn;
}

void Rack::OnTimer(std::int32_t elapsed) {
    (void)elapsed;
    AutoScroll();
}

void Rack::ScrollBy(std::int32_t dx, std::int32_t dy) {
    ScrollTo(GetScrollX() + dx, GetScrollY() + dy, false);
}

void Rack::AutoScroll() {
    // One pending request pays for one step and is then cleared, so scrolling goes on only while
    // new requests come in.
    if (!autoScrollPending) return;
    const MGL::Size size = GetSize();
    const GP::Point p = lastDragPosition;
    const GP::Rect top{0, 0, size.width, kAutoScrollBand};
    const GP::Rect bottom{0, size.height - kAutoScrollBand, size.width, size.height};
    const GP::Rect left{0, 0, kAutoScrollBand, size.height};
    const GP::Rect right{size.width - kAutoScrollBand, 0, size.width, size.height};
    // Scroll offsets grow towards the top of the content, so the top band adds to the offset and
    // the bottom band subtracts. The first match wins: in the top left corner the rack scrolls
    // vertically only.
    if (top.ContainsPoint(p))
        ScrollBy(0, kAutoScrollStep);
    else if (bottom.ContainsPoint(p))
        ScrollBy(0, -kAutoScrollStep);
    else if (left.ContainsPoint(p))
        ScrollBy(kAutoScrollStep, 0);
    else if (right.ContainsPoint(p))
        ScrollBy(-kAutoScrollStep, 0);
    autoScrollPending = false;
}

// Compares the components that should have a frame, in list order, with the frames from top to
// bottom. With components A, B, C and frames A, B the third lookup runs past the end; with only A
// left, the final count 1 differs from 2. Both cases are stale.
bool Rack::FramesAreStale() {
    DB::Rack* rack = GetRackDocument();
    if (rack == nullptr) return false;
    const ReadLock lock(rack);
    const std::vector<RackFrameControl*> frames = GetFrames();
    std::size_t i = 0;
    for (COMP::Component* c = rack->GetFirst(); c != nullptr; c = c->next) {
        // This filter must match the one in BuildFrames. If they differed, the frames would look
        // stale straight after a rebuild and be rebuilt again at each check.
        if (!c->IsVisible() || IsShownOutsideTheRack(*c)) continue;
        if (i >= frames.size() || frames[i]->GetComponent() != c || frames[i]->GetId() != FrameId(*c)) return true;
        ++i;
    }
    return i != frames.size();
}

void Rack::RebuildIfNeeded() {
    // Requests made while the lock is up or the database is not ready are not lost: the counter is
    // left as it is for a later call.
    if (updateLock > 0 || !IsReady()) return;
    // A change that asked for nothing (a view's size or menu, a view's edit of the rack) shows as well.
    if (rebuildRequests == 0 && !FramesAreStale()) return;
    const ReadLock lock(GetRackDocument());
    ++updateLock;
    // The counter is cleared before the work, so a request made by a view during the build
    // survives and leads to another rebuild.
    rebuildRequests = 0;
    ResetDragState();
    {
        // The new frames show mostly the pictures the old ones showed: they stay decoded between the two.
        const PictureHold hold(GetResourceManager());
        DeleteFrames();
        BuildFrames();
    }
    --updateLock;
}

void Rack::DeleteFrames() {
    // A frame that goes may hand the focus back; nothing rebuilds the frames while they are being deleted.
    ++updateLock;
    if (UIDatabaseBase* ui = GetUserInterface()) ui->HideDragShadow();
    // The ids are gathered first because DeleteControl changes the list of controls that this loop
    // walks.
    std::vector<std::int32_t> ids;
    for (MGL::Control* control : GetControls())
        if (control->GetId() >= kFirstFrameId) ids.push_back(control->GetId());
    for (std::int32_t id : ids)
        DeleteControl(id);
    // Both may still refer to frames that were just deleted, so they are cleared before the lock
    // is released.
    topAnchorFrame = nullptr;
    dropTarget = {};
    --updateLock;
}

// The foot-controller manager's views are the on-screen controllers of the right frame's panel and the live page:
// a view is hosted in one place, so the manager takes no frame here. The controllers' own components start hidden.
bool Rack::IsShownOutsideTheRack(const COMP::Component& c) const {
    return c.GetTypeId() == COMP::kStompelManagerType.typeId;
}

void Rack::BuildFrames() {
    DB::Rack* rack = GetRackDocument();
    if (rack == nullptr) return;
    const ReadLock lock(rack);
    const GP::Rect& view = GetViewRect();
    // The column starts with one gap, and each frame adds its height and another gap. With a gap
    // of g and heights of 100 and 60, the tops are g and 100 + 2g, and the content height is 160 +
    // 3g.
    std::int32_t y = kFrameGap;
    contentWidth = 0;
    for (COMP::Component* c = rack->GetFirst(); c != nullptr; c = c->next) {
        if (!c->IsVisible() || IsShownOutsideTheRack(*c)) continue;
        const std::int32_t id = FrameId(*c);
        // A frame that already has this id is used again and only moved; otherwise a new one is
        // made.
        auto* frame = dynamic_cast<RackFrameControl*>(GetControl(id));
        if (frame == nullptr) {
            auto created = std::make_unique<RackFrameControl>();
            created->SetId(id);
            created->SetFormId(kFrameFormId);
            created->SetFormClassName(RackFrame::kClassName);
            created->SetComponent(c);
            // The plain pointer is taken before release hands the frame to the form, since the
            // unique pointer is empty after that.
            frame = created.get();
            AddControl(created.release());
        }
        // The frame's own width and height are kept; only its position is set here.
        const GP::Rect b = frame->GetBounds();
        frame->SetBounds({view.left, view.top + y, view.left + b.Width(), view.top + y + b.Height()});
        contentWidth = std::max(contentWidth, b.Width());
        y += b.Height() + kFrameGap;
        frame->SetEnabled(true);
        frame->SetVisible(true);
    }
    contentHeight = y;
    // A target left by a toggle or a deferred scroll can be served only now, when its frame exists
    // and has a position.
    if (scrollTarget != nullptr) ScrollToComponent(scrollTarget, false);
    Layout();
    InvalidateAll();
    // The anchor of drops that find no better place: the last visible component of the fixed head of the rack.
    COMP::Component* anchor = nullptr;
    // The walk ends at the first component that is not fixed, or at the preset volume. If the head
    // is visible A, hidden B, visible C and then the preset volume, C is the anchor; with none
    // visible there is no anchor.
    for (COMP::Component* c = rack->GetFirst(); c != nullptr && c->IsFixed(); c = c->next) {
        if (c->GetTypeId() == DB::Rack::kPresetVolumeType) break;
        if (c->IsVisible()) anchor = c;
    }
    topAnchorFrame = anchor != nullptr ? FindFrame(anchor) : nullptr;
}

std::vector<RackFrameControl*> Rack::GetFrames() const {
    std::vector<RackFrameControl*> frames;
    for (MGL::Control* control : GetControls())
        if (control->GetId() >= kFirstFrameId)
            if (auto* frame = dynamic_cast<RackFrameControl*>(control)) frames.push_back(frame);
    // The order of the form's controls need not be the order on screen. FramesAreStale compares by
    // index and relies on this sort.
    std::sort(frames.begin(), frames.end(), [](const RackFrameControl* a, const RackFrameControl* b) {
        return a->GetBounds().top < b->GetBounds().top;
    });
    return frames;
}

RackFrameControl* Rack::FindFrame(const COMP::Component* component) const {
    if (component == nullptr) return nullptr;
    const ReadLock lock(GetRackDocument());
    for (MGL::Control* control : GetControls()) {
        if (control->GetId() < kFirstFrameId || !control->IsVisible() || !control->IsEnabled()) continue;
        auto* frame = dynamic_cast<RackFrameControl*>(control);
        const COMP::Component* c = frame != nullptr ? frame->GetComponent() : nullptr;
        if (c == nullptr) continue;
        if (c == component) return frame;
        // A component inside a container has no frame of its own in the rack, so the frame of the
        // container around it is returned.
        if (IsContainerType(c->GetTypeId()) && c->ContainsComponent(component)) return frame;
    }
    return nullptr;
}

void Rack::RefreshComponents() {
    DB::Rack* rack = GetRackDocument();
    if (rack == nullptr) return;
    const ReadLock lock(rack);
    // HasCurrentView is tested first because GetCurrentView creates a missing view; a refresh of
    // labels should not build views that nobody has opened.
    for (COMP::Component* c = rack->GetFirst(); c != nullptr; c = c->next)
        if (c->IsVisible() && c->HasCurrentView())
            if (COMP::ComponentUI* view = c->GetCurrentView()) view->RefreshLabel();
}

void Rack::WaitAndRefresh() {
    // Rebuilds run on this thread only: a refresh asked for during one (by a view being built) cannot wait for
    // it to end. The rebuild request below makes the next rebuild pick it up.
    if (updateLock == 0) RefreshComponents();
    RequestRebuild();
}

void Rack::LockedWaitAndRefresh() {
    const ReadLock lock(GetRackDocument());
    WaitAndRefresh();
}

// Gives the bottom of the whole group that a component heads, so that scrolling can bring all of
// it into view. A component without further members, or a last member without a frame, yields the
// fallback.
std::int32_t Rack::GroupBottom(const COMP::Component& head, std::int32_t fallback) const {
    COMP::Component* last = LastGroupMember(head);
    if (last == nullptr || last == &head) return fallback;
    RackFrameControl* frame = FindFrame(last);
    return frame != nullptr ? frame->GetBounds().bottom : fallback;
}

void Rack::ScrollToComponent(COMP::Component* component, bool deferOnly) {
    DB::Rack* rack = GetRackDocument();
    const bool inRack = component != nullptr && rack != nullptr && rack->ContainsComponent(*component);
    // A component that is not in the rack yet is remembered for the next BuildFrames. Passing null
    // ends here too and drops a waiting target.
    if (deferOnly || !inRack) {
        scrollTarget = component;
        return;
    }
    RackFrameControl* frame = FindFrame(component);
    // The waiting target is kept when there is no frame yet, so a later rebuild can try again.
    if (frame == nullptr) return;
    const std::int32_t top = frame->GetBounds().top;
    const std::int32_t bottom = GroupBottom(*component, frame->GetBounds().bottom);
    const GP::Rect& view = GetViewRect();
    // The visible part of the content runs from view.top - scroll to view.bottom - scroll. With a
    // view of 0 to 400 and a scroll of -100 that is 100 to 500. A frame from 450 to 600 ends below
    // it, so the scroll becomes 400 - 600 = -200 and 200 to 600 shows. What already fits is not
    // moved.
    if (top < view.top - GetScrollY())
        ScrollTo(0, view.top - top, false);
    else if (view.bottom - GetScrollY() < bottom)
        ScrollTo(0, view.bottom - bottom, false);
    scrollTarget = nullptr;
}

void Rack::ToggleFixed(COMP::Component* component, bool alwaysTarget) {
    if (component == nullptr) return;
    const bool show = !component->IsVisible();
    component->SetVisible(show);
    // The scroll happens in the rebuild, once the frame exists. With alwaysTarget a component that
    // was just hidden is remembered too; it gets no frame, so the target waits.
    if (show || alwaysTarget) scrollTarget = component;
    WaitAndRefresh();
}

void Rack::ToggleTapeDeck1() {
    if (DB::Rack* rack = GetRackDocument()) ToggleFixed(rack->GetComponentOfType(kTapeDeck1Type), true);
}

void Rack::ToggleTapeDeck2() {
    if (DB::Rack* rack = GetRackDocument()) ToggleFixed(rack->GetComponentOfType(DB::Rack::kTapeDeck2Type), true);
}

void Rack::ToggleMetronome() {
    if (DB::Rack* rack = GetRackDocument()) ToggleFixed(rack->GetMetronome(), false);
}

void Rack::ToggleGlobalFx() {
    if (DB::Rack* rack = GetRackDocument()) ToggleFixed(rack->GetComponentOfType(DB::Rack::kGlobalFxType), false);
}

void Rack::TogglePresetVolume() {
    if (DB::Rack* rack = GetRackDocument()) ToggleFixed(rack->GetComponentOfType(DB::Rack::kPresetVolumeType), false);
}

void Rack::ToggleTuner() {
    DB::Rack* rack = GetRackDocument();
    COMP::Component* tuner = rack != nullptr ? rack->GetTuner() : nullptr;
    if (tuner == nullptr) return;
    // The tuner does not go through ToggleFixed because its audio must follow its visibility: off
    // before it is hidden, on after it is shown.
    if (tuner->IsVisible()) {
        tuner->SwitchOffAudio(true);
        tuner->SetVisible(false);
    } else {
        tuner->SetVisible(true);
        scrollTarget = tuner;
        tuner->SwitchOnAudio(true);
    }
    WaitAndRefresh();
}

void Rack::CollapseAllViews() {
    if (DB::Rack* rack = GetRackDocument()) {
        const ReadLock lock(rack);
        for (COMP::Component* c = rack->GetFirst(); c != nullptr; c = c->next) {
            // The current mode must be stored before it is changed, because RestoreAllViews reads
            // it back from there.
            c->KeepViewModeAsStored();
            // Small is preferred to mid, and a component with neither keeps its mode. The new mode
            // changes the frame's id, so the rebuild makes a frame that fits it.
            if (c->HasSmallView())
                c->SetViewMode(COMP::ViewMode::Small);
            else if (c->HasMidView())
                c->SetViewMode(COMP::ViewMode::Mid);
        }
    }
    viewsCollapsed = true;
    WaitAndRefresh();
}

void Rack::RestoreAllViews() {
    if (DB::Rack* rack = GetRackDocument()) {
        const ReadLock lock(rack);
        for (COMP::Component* c = rack->GetFirst(); c != nullptr; c = c->next)
            c->SetViewMode(c->GetStoredViewMode());
    }
    viewsCollapsed = false;
    WaitAndRefresh();
}

} // namespace MV::TAV::GUI
