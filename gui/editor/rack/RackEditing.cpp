// The rack view's editing: where a dragged component would go and the marker that shows it, the drop turned into
// document edits inside one named undo group, the drag of a rack component, the keys and the context menu.

#include "gui/editor/rack/ComponentContainerMoveComponentCommand.h"
#include "gui/editor/rack/Rack.h"
#include "gui/editor/rack/RackFrame.h"
#include "gui/editor/rack/RackGroups.h"

#include "components/framework/Component.h"
#include "components/framework/ContainerComponent.h"
#include "components/modulators/tools/ContainerViews.h"
#include "gp/locale/TranslationTable.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include "mgl/src/Lists/ListControlDefImpl.h"
#include "mgl/src/Menus/PopupMenuControl.h"

#include "uia/keys/KeyCodes.h"

#include <algorithm>

namespace MV::TAV::GUI {

namespace {

// Letters with Ctrl: copy, paste and cut.
constexpr std::uint32_t kKeyCopy = 'C', kKeyPaste = 'V', kKeyCut = 'X';
constexpr std::int32_t kMarkerThickness = 2;
// The marker of a drop into a chain starts this far in, under the container's own rail.
constexpr std::int32_t kChainMarkerIndent = 24;
// The middle band of a frame that replaces its component, as a share of the frame's height on either side.
constexpr double kReplaceBand = 0.1;
// The shadow of a component that has no frame yet.
constexpr std::int32_t kNewShadowHeight = 80;
// Where the pointer holds such a shadow, from its top: with the pointer at content y 300 the
// shadow spans 280 to 360.
constexpr std::int32_t kNewShadowGrab = 20;

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// Without a database, or for a type it has no name for, the component's own name is used instead.
std::u16string TypeName(const DB::Database* db, const COMP::Component& c) {
    const std::u16string* name = db != nullptr ? db->GetTypeName(c.GetTypeId()) : nullptr;
    return name != nullptr ? *name : c.GetName();
}

// Opens and closes one named undo group with the chain's compilation paused, so a drop rebuilds the chain once.
class DropEdit {
public:
    // The undo group opens first, in the initializer list, and only then is compilation paused.
    DropEdit(DB::Rack& rack, std::u16string name)
        : rack(rack)
        , scope(rack, std::move(name)) {
        rack.SuppressCompilation(true);
    }
    // The destructor's body runs before the members are destroyed, so compilation resumes while
    // the undo group is still open and the group closes last. Early returns pass through here as
    // well.
    ~DropEdit() { rack.SuppressCompilation(false); }
    DropEdit(const DropEdit&) = delete;
    DropEdit& operator=(const DropEdit&) = delete;

private:
    DB::Rack& rack;
    PM::UndoScope scope;
};

// A drop into the chain that a container's face shows: over the lower half of the face's own controls or over the
// faces of its chain (rack content coordinates). The chain, the face to go before (null: the end) and the marker's
// place; no chain elsewhere.
struct ChainDrop {
    COMP::ComponentContainer* chain = nullptr;
    COMP::Component* before = nullptr;
    std::int32_t y = 0;
};

// Goes from the frame through its embedded form and view control to the view. A view that is no
// chain face, or a face that shows no chain, gives the empty result, and the caller goes on with
// its ordinary targets.
ChainDrop FindChainDrop(const RackFrameControl& frame, std::int32_t y) {
    const auto* rackFrame = dynamic_cast<const RackFrame*>(frame.GetEmbeddedForm());
    const ComponentUIControl* control = rackFrame != nullptr ? rackFrame->GetViewControl() : nullptr;
    const auto* view =
        control != nullptr ? dynamic_cast<const COMP::ComponentUI*>(control->GetEmbeddedForm()) : nullptr;
    const auto* face = dynamic_cast<const COMP::ChainFace*>(view);
    if (face == nullptr || face->GetShownChain() == nullptr) return {};
    const COMP::NestedViews& faces = face->GetChainFaces();
    // Bounds are nested: the frame's are in rack content, the control's within the frame, the
    // hosted faces' within the view. Each level's top must be added before comparing with y.
    const std::int32_t top = frame.GetBounds().top + control->GetBounds().top;
    const std::int32_t bottom = top + control->GetBounds().Height();
    // With top 100, bottom 300 and the first hosted face at 80, the own controls end at 180, so y
    // from 140 to 299 belongs to the chain. An empty chain has no first face: the own controls
    // reach to 300 and the zone starts at 200.
    const std::int32_t ownBottom = faces.GetCount() > 0 ? top + faces.GetControl(*view, 0)->GetBounds().top : bottom;
    if (y < (top + ownBottom) / 2 || y >= bottom) return {};
    ChainDrop drop{face->GetShownChain(), nullptr, bottom};
    for (std::size_t i = 0; i < faces.GetCount(); ++i) {
        const COMP::HostedViewControl* shown = faces.GetControl(*view, i);
        const GP::Rect& b = shown->GetBounds();
        // The middle of a hosted face decides. A face from 80 to 120 in a view at 100 has its
        // middle at 200, so y 190 goes before it with the marker at 180, while y 200 passes on to
        // the next face. Past the last middle the initial end-of-chain values stay.
        if (y < top + (b.top + b.bottom) / 2) {
            drop.before = shown->GetComponent();
            drop.y = top + b.top;
            break;
        }
    }
    return drop;
}

// What may go into a chain: one component on its own, none of the rack's fixed ones, no group and no cabinet head
// (their members stand beside them in one list), and no container into its own chain.
bool FitsIntoChain(const COMP::Component& c, const COMP::ComponentContainer& chain) {
    if (c.IsFixed() || c.GetDependentCount() > 0 || GroupHead(c) != &c) return false;
    if (c.GetTypeId() == COMP::Component::kCabinetHeadType) return false;
    const auto* owner = dynamic_cast<const COMP::Component*>(&chain);
    // The ContainsComponent test keeps a container out of a chain that belongs to something inside
    // it, which would make a cycle. The last test refuses a component that already stands in this
    // chain.
    return &c != owner && !c.ContainsComponent(owner) && c.GetContainer() != &chain;
}

} // namespace

// Frame bounds are in content coordinates, so pointer positions are converted before they are
// compared. With a scroll offset of -200, window y 50 is content y 250.
GP::Point Rack::ToContent(GP::Point p) const {
    return {p.x - GetScrollX(), p.y - GetScrollY()};
}

// HandleKey expects the modifier flags where a combined key code carries them, in the top byte,
// hence the shift by 24.
bool Rack::HandlePanelKey(MGL::Control* /*focused*/, const UIA::KeyEventData& key, std::uint32_t modifiers) {
    return HandleKey(key.key, modifiers << 24);
}

// Builds the frames at once instead of leaving them to the next RebuildIfNeeded.
void Rack::OnEditorWindowCreated() {
    LockedWaitAndRefresh();
    BuildFrames();
}

void Rack::OnEditorWindowDestroyed() {
    DeleteFrames();
}

bool Rack::HandleKey(std::uint32_t key, std::uint32_t modifiers) {
    DB::Rack* rack = GetRackDocument();
    if (rack == nullptr) return false;
    const std::uint32_t k = key & UIA::Key::KeyMask;
    // Ctrl may arrive in modifiers or inside the key code, so both are tested. The letters without
    // Ctrl end in the false branch and stay free for other handlers.
    const bool ctrl = ((modifiers | key) & UIA::Modifier::Ctrl) != 0;
    if (k == UIA::Key::Backspace || k == UIA::Key::Delete) {
        rack->ClearSelectedComponents();
    } else if (ctrl && k == kKeyCopy) {
        rack->CopyComponents();
    } else if (ctrl && k == kKeyPaste) {
        rack->PasteComponents();
    } else if (ctrl && k == kKeyCut) {
        rack->CutComponents();
    } else {
        return false;
    }
    WaitAndRefresh();
    return true;
}

// A missing rack or undo buffer only disables the entries that need it; the rows stay the same.
// Their order matters, since OnRightRelease stores the ids by row and OnControlEvent looks them up
// by index.
std::vector<RackMenuEntry> Rack::GetContextMenuEntries() const {
    DB::Rack* rack = GetRackDocument();
    PM::UndoBuffer* undo = GetDatabase() != nullptr ? GetDatabase()->GetUndoBuffer() : nullptr;
    const bool selected = rack != nullptr && rack->GetSelectedCount() > 0;
    const RackMenuEntry separator{};
    return {
        {Translated("Cut"), kCut, false},
        {Translated("Copy"), kCopy, false},
        {Translated("Paste"), kPaste, true},
        separator,
        {Translated("Delete Selected"), kDeleteSelected, selected},
        separator,
        {Translated("Undo"), kUndo, undo != nullptr && undo->CanUndo()},
        {Translated("Redo"), kRedo, undo != nullptr && undo->CanRedo()},
        separator,
        {Translated("Enable Automation"), kUndo, false},
        {Translated("Cleanup Automation List"), kUndo, false},
    };
}

// The result tells whether the id is a known command, not whether anything changed: Undo without
// an undo buffer still gives true, while a separator's -1 gives false.
bool Rack::ExecuteMenuEntry(std::int32_t id) {
    DB::Rack* rack = GetRackDocument();
    PM::UndoBuffer* undo = GetDatabase() != nullptr ? GetDatabase()->GetUndoBuffer() : nullptr;
    switch (id) {
    case kUndo:
    case kRedo:
        if (undo == nullptr) return true;
        // CanUndo and CanRedo are asked again under the same lock as the step, because the buffer
        // may have changed since the menu was filled.
        undo->Lock();
        if (id == kUndo && undo->CanUndo()) (void)undo->Undo();
        if (id == kRedo && undo->CanRedo()) (void)undo->Redo();
        undo->Unlock();
        break;
    case kDeleteSelected:
        if (rack != nullptr) rack->ClearSelectedComponents();
        break;
    case kPaste:
        if (rack != nullptr) rack->PasteComponents();
        break;
    case kCopy:
    case kCut:
        return true;
    default:
        return false;
    }
    WaitAndRefresh();
    return true;
}

MGL::PopupMenuControl* Rack::GetPopup() const {
    UIDatabaseBase* ui = GetUserInterface();
    return ui != nullptr ? ui->GetPopupMenuControl() : nullptr;
}

// The popup belongs to the editor, so its events count only while menuOpen says that the rack
// filled it.
bool Rack::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    MGL::PopupMenuControl* popup = GetPopup();
    if (popup == nullptr || controlId != popup->GetId() || !menuOpen) return false;
    auto* event = static_cast<MGL::PopupMenuEventData*>(data);
    // A level keeps the look the editor's popup gives every menu: disabled entries stay readable.
    if (code == MGL::PopupMenuNotify::LevelCreated) return true;
    // A path of one index is a row of the top level, the level the rack fills. Rows 0 to 2 are
    // Cut, Copy and Paste and row 3 is a separator, so row 4 gives menuIds[4], kDeleteSelected.
    if (code != MGL::PopupMenuNotify::Activated || event == nullptr || event->path == nullptr ||
        event->path->size() != 1)
        return false;
    const auto index = static_cast<std::size_t>(event->path->front());
    if (index >= menuIds.size()) return false;
    // The menu is let go before the command runs, so a popup event arriving during the command or
    // its refresh finds menuOpen false and is ignored.
    menuOpen = false;
    popup->RemoveListener(this);
    return ExecuteMenuEntry(menuIds[index]);
}

// The flag is cleared and the listener removed before Close, so nothing the popup reports while
// closing is taken as a choice.
void Rack::CloseContextMenu() {
    if (!menuOpen) return;
    menuOpen = false;
    if (MGL::PopupMenuControl* popup = GetPopup()) {
        popup->RemoveListener(this);
        if (popup->IsOpen()) popup->Close();
    }
}

void Rack::FocusRackPanel() const {
    if (UIDatabaseBase* ui = GetUserInterface())
        if (TolvarFormManagerBase* manager = ui->GetFormManager()) manager->SetFocusedPanelKind(kRackPanelKind);
}

bool Rack::OnLeftPress(GP::Point p, std::uint32_t state) {
    (void)p;
    (void)state;
    FocusRackPanel();
    return true;
}

bool Rack::OnLeftRelease(GP::Point p, std::uint32_t state) {
    (void)p;
    (void)state;
    // The selection is cleared on release rather than on press, and the whole view is redrawn
    // because any frame may have shown it.
    if (DB::Rack* rack = GetRackDocument()) rack->ClearSelection();
    InvalidateAll();
    FocusRackPanel();
    return true;
}

bool Rack::OnRightPress(GP::Point p, std::uint32_t state) {
    // Taken, so that the release on the empty area reaches the rack and opens its menu.
    (void)p;
    (void)state;
    return true;
}

bool Rack::OnRightRelease(GP::Point p, std::uint32_t state) {
    (void)state;
    UIDatabaseBase* ui = GetUserInterface();
    MGL::PopupMenuControl* popup = GetPopup();
    if (ui == nullptr || popup == nullptr) return false;
    // Closing an earlier menu also takes the rack off the popup's listeners, so the AddListener
    // below does not register it twice.
    CloseContextMenu();
    popup->Clear();
    menuIds.clear();
    for (const RackMenuEntry& e : GetContextMenuEntries()) {
        (void)popup->AppendEntry({}, MGL::DETAIL::MakePlainOrSeparatorEntry(e.text, e.enabled));
        // One id per row, separators included; leaving them out would shift the later ids against
        // the popup's row index.
        menuIds.push_back(e.id);
    }
    popup->AddListener(this);
    menuOpen = true;
    // The window conversion scrolls content coordinates into view.
    GP::Point at = ToContent(p);
    PointToWindow(at);
    ui->ShowPopupMenu(at, this);
    return true;
}

// Runs the whole drag. The payload is a local passed by address, so it has to live until
// StartInternalDrag returns the result. The component is the one whose view started the drag, and
// grabbed may be one hosted inside it.
void Rack::BeginComponentDrag(COMP::Component& component, COMP::Component* grabbed) {
    DB::Rack* rack = GetRackDocument();
    if (rack == nullptr) return;
    if (grabbed == nullptr) grabbed = &component;
    DragDropComponent payload;
    payload.kind = ComponentDragKind::Rack;
    payload.component = &component;
    // Two or more selected components travel together, collected in rack order along next, and the
    // first stands for the payload. draggedComponent stays the one passed in, which MoveDragShadow
    // measures.
    if (rack->GetSelectedCount() >= 2) {
        for (COMP::Component* c = rack->GetFirst(); c != nullptr; c = c->next)
            if (rack->IsSelected(*c)) payload.selection.push_back(c);
        payload.component = payload.selection.front();
    }
    draggedComponent = &component;
    RackFrameControl* frame = FindFrame(grabbed);
    const COMP::Component* host = frame != nullptr ? frame->GetComponent() : nullptr;
    // FindFrame falls back to the frame of the holding container, so a host other than grabbed
    // means that grabbed sits inside one. The type comparison leaves a drag of the container
    // itself a rack drag.
    if (host != nullptr && host != grabbed && IsContainerType(host->GetTypeId()) &&
        component.GetTypeId() != host->GetTypeId()) {
        // Out of a container's chain: the grabbed component alone, moved rather than deleted when refused.
        payload.kind = ComponentDragKind::FromContainer;
        payload.component = grabbed;
        payload.selection.clear();
    }
    const GP::Point press = GetLastPressPosition();
    RackFrameControl* own = FindFrame(&component);
    grabOffsetX = frame != nullptr ? press.x - frame->GetBounds().left - GetScrollX() : 0;
    // With the press at window y 130, a scroll offset of -300 and the frame's top at 400, the
    // offset is 30. MoveDragShadow subtracts it, so the shadow stays put under the pointer.
    grabOffsetY = own != nullptr ? press.y - GetScrollY() - own->GetBounds().top : 0;
    highlightedComponent = nullptr;
    UIDatabaseBase* ui = GetUserInterface();
    // Filled in before the drag starts, so that it is there for the whole of it; OnDragEnd empties
    // it again.
    if (ui != nullptr)
        ui->GetComponentDrag() = {payload.component, payload.component->GetTypeId(),
                                  static_cast<std::int32_t>(payload.kind)};
    UIA::WindowBase* window = ui != nullptr ? ui->GetDialogParent() : nullptr;
    const std::uint32_t result = UIA::DragDropManager::StartInternalDrag(&payload, UIA::DropEffect::Link, window);
    if (payload.kind == ComponentDragKind::Rack) FinishComponentDrag(component, result);
    autoScrollPending = false;
}

void Rack::FinishComponentDrag(COMP::Component& component, std::uint32_t dragResult) {
    // Dropped outside the rack, or cancelled: the component is taken out of the rack, undoably.
    if (dragResult != UIA::DropEffect::Cancelled && dragResult != UIA::DropEffect::NotDropped) return;
    DB::Rack* rack = GetRackDocument();
    // The component may have left the rack during the drag, and then there is nothing to remove.
    if (rack == nullptr || !rack->ContainsComponent(component)) return;
    (void)rack->RemoveComponent(component, true);
    draggedComponent = nullptr;
    WaitAndRefresh();
}

// A component payload brings its own kind and component. A preset counts as New without a
// component, so the target is searched without the checks that need an instance.
bool Rack::OnDragOver(UIA::DragDropRequestEventData& drag) {
    ComponentDragKind kind = ComponentDragKind::None;
    COMP::Component* component = nullptr;
    if (auto* c = static_cast<DragDropComponent*>(drag.GetInternalData(DragDropComponent::GetFormatId()))) {
        kind = c->kind;
        component = c->component;
    } else if (drag.GetInternalData(ComponentPresetDragDropData::GetFormatId()) != nullptr) {
        kind = ComponentDragKind::New;
    }
    // Position and flag are set before the early return, because scrolling near the edges has to
    // work for foreign payloads too.
    lastDragPosition = drag.point;
    autoScrollPending = true;
    // Anything but a component (a modulator's handle, a controller) is for the controls of the frames under the
    // pointer; the rack only scrolls for it.
    if (kind == ComponentDragKind::None) return false;
    // An impossible place still takes the event and answers with the effect None.
    const bool possible = DropUpdate(drag.point, kind, component);
    (void)drag.AcceptEffect(this, possible ? UIA::DropEffect::Link : UIA::DropEffect::None);
    return true;
}

bool Rack::OnDragGroup(void* data) {
    (void)data;
    return true;
}

// Stores the target that DropComponent reads later, so a drop goes where the last drag-over put
// the marker and no second search is made. The read lock spans search and marker, and
// FindDropTarget takes it again inside.
bool Rack::DropUpdate(GP::Point windowPoint, ComponentDragKind kind, COMP::Component* component) {
    dropPending = true;
    const ReadLock lock(GetRackDocument());
    dropTarget = FindDropTarget(windowPoint, kind, component);
    if (dropTarget.mode == DropMode::Nothing) {
        ShowControl(kDropMarkerId, false);
        return false;
    }
    ShowDropMarker(dropTarget);
    // The replace marker covers the frame itself, and the shadow would lie over it.
    if (dropTarget.mode == DropMode::Replace) {
        if (UIDatabaseBase* ui = GetUserInterface()) ui->HideDragShadow();
    } else {
        MoveDragShadow(windowPoint, kind);
    }
    InvalidateAll();
    autoScrollPending = true;
    return true;
}

// A point in a gap, above the first frame or below the last still finds the nearest one. Null
// means that there is no visible, enabled frame.
RackFrameControl* Rack::FrameAt(std::int32_t y) const {
    RackFrameControl* nearest = nullptr;
    std::int32_t nearestDistance = 0;
    for (MGL::Control* control : GetControls()) {
        // The drop marker is a control of the same form with id 1, which the id limit skips.
        if (control->GetId() < kFirstFrameId || !control->IsVisible() || !control->IsEnabled()) continue;
        auto* frame = dynamic_cast<RackFrameControl*>(control);
        if (frame == nullptr) continue;
        const GP::Rect& b = frame->GetBounds();
        // Both edges are excluded. With frames at 0 to 100 and 101 to 201, y 100 lies in neither;
        // the distances to their tops are 100 and 1, so the second is taken. On a tie the earlier
        // control stays.
        if (b.top < y && y < b.bottom) return frame;
        const std::int32_t distance = std::abs(b.top - y);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = frame;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The tests run in a fixed order and the first match wins: a container's chain, the dragged
// component's own group, the replace band, the upper half, the lower half. A mode still at Nothing
// is a refusal. This is no pure query, since highlightedComponent is set on the way.
DropTarget Rack::FindDropTarget(GP::Point windowPoint, ComponentDragKind kind, COMP::Component* dragged) {
    DB::Rack* rack = GetRackDocument();
    const ReadLock lock(rack);
    const std::int32_t y = windowPoint.y - GetScrollY();
    DropTarget result;
    result.kind = kind;
    // With a top anchor frame the drop is redirected to the place after the metronome. Without one
    // the target returns as it came: Nothing over a fixed component, or Before without a reference
    // when no usable frame was found.
    auto fallback = [&](DropTarget found) {
        if (topAnchorFrame != nullptr && rack != nullptr) {
            found.frame = topAnchorFrame;
            found.mode = DropMode::After;
            found.reference = rack->GetMetronome();
            highlightedComponent = rack->GetComponentOfType(DB::Rack::kPresetVolumeType);
        }
        found.kind = kind;
        return found;
    };
    RackFrameControl* frame = FrameAt(y);
    // If no reference is set, DropComponent takes the preset volume component, and a rack without
    // that one gets the drop appended.
    if (frame == nullptr || frame->GetComponent() == nullptr) {
        result.mode = DropMode::Before;
        return fallback(result);
    }
    COMP::Component* b = frame->GetComponent();
    result.frame = frame;
    // A new component or a preset has no instance yet, so dragged is null and the fit stays
    // unchecked until DropIntoChain has one.
    if (const ChainDrop into = FindChainDrop(*frame, y);
        into.chain != nullptr && (dragged == nullptr || FitsIntoChain(*dragged, *into.chain))) {
        highlightedComponent = b;
        result.mode = DropMode::Into;
        result.reference = into.before;
        result.chain = into.chain;
        result.chainY = into.y;
        return result;
    }
    if (dragged != nullptr) {
        COMP::Component* head = GroupHead(*dragged);
        // Over its own split group the target is the place before the head, not one between the
        // members. If the payload is the head itself, ResolveDropped then reports OntoItself and
        // nothing is edited.
        if (IsSplitHead(*head) && b->LiesBetween(head, LastGroupMember(*head))) {
            highlightedComponent = head;
            result.frame = FindFrame(head);
            result.mode = DropMode::Before;
            result.reference = head;
            return result;
        }
    }
    const GP::Rect& f = frame->GetBounds();
    // For a frame from 100 to 300 the margin is 20 and the middle 200, so y 180 to 220 replaces,
    // 179 goes before and 221 after. A drag of kind Rack has no such band: y 200 means before and
    // 201 after.
    const auto margin = static_cast<std::int32_t>((f.bottom - f.top) * kReplaceBand);
    const std::int32_t mid = (f.top + f.bottom) / 2;
    COMP::Component* bHead = GroupHead(*b);
    if (kind != ComponentDragKind::Rack && mid - margin <= y && y <= mid + margin) {
        highlightedComponent = b;
        // In the band a fixed component or a split group refuses the drop; it does not turn into
        // before or after.
        if (b->IsFixed() || IsSplitHead(*bHead)) return result;
        result.mode = DropMode::Replace;
        result.reference = b;
        return result;
    }
    if (y <= mid) {
        // A place before a member that is not the head would break a complete group open, so it is
        // refused.
        if (bHead != b && IsGroupComplete(*bHead)) return result;
        // Of the fixed components only the preset volume takes something before it.
        if (!b->IsFixed() || b->GetTypeId() == DB::Rack::kPresetVolumeType) {
            highlightedComponent = b;
            result.mode = DropMode::Before;
            result.reference = b;
            return result;
        }
        return fallback(result);
    }
    if (b->IsFixed()) return fallback(result);
    highlightedComponent = b;
    result.mode = DropMode::After;
    COMP::Component* last = LastGroupMember(*b);
    // After the head of a complete group means after its last member, which keeps the group
    // together.
    result.reference = bHead == b && last != b && IsGroupComplete(*b) ? last : b;
    return result;
}

void Rack::ShowDropMarker(const DropTarget& target) {
    if (target.mode == DropMode::Nothing) return;
    MGL::Control* marker = GetControl(kDropMarkerId);
    if (marker == nullptr) return;
    // The wider of content and view, so that a marker without a frame crosses the whole view at
    // the top.
    const std::int32_t width = std::max(contentWidth, GetSize().width);
    GP::Rect r{0, 0, width, kMarkerThickness};
    if (target.frame != nullptr) {
        const COMP::Component* c = target.frame->GetComponent();
        if (c != nullptr && !c->IsVisible()) return;
        const GP::Rect& f = target.frame->GetBounds();
        // The line modes straddle their edge by a pixel on either side: a top at 101 gives 100 to
        // 102, a bottom at 300 gives 299 to 301.
        switch (target.mode) {
        case DropMode::Before:
            r = {f.left, f.top - 1, f.right, f.top - 1 + kMarkerThickness};
            break;
        case DropMode::After:
            r = {f.left, f.bottom - 1, f.right, f.bottom - 1 + kMarkerThickness};
            break;
        case DropMode::Into:
            r = {f.left + kChainMarkerIndent, target.chainY - 1, f.right, target.chainY - 1 + kMarkerThickness};
            break;
        // For a group's head the rectangle reaches down to the last member's bottom, because the
        // drop replaces the group. If that member has no frame, it ends with the head's own.
        case DropMode::Replace: {
            r = {f.left, f.top, f.right, f.bottom - 1};
            if (c != nullptr && GroupHead(*c) == c)
                if (COMP::Component* last = LastGroupMember(*c); last != c)
                    if (RackFrameControl* end = FindFrame(last)) r.bottom = end->GetBounds().bottom;
            break;
        }
        default:
            break;
        }
    }
    marker->SetBounds(r);
    marker->SetLayer(MGL::kTopResourceLayer);
    ShowControl(kDropMarkerId, true);
}

void Rack::MoveDragShadow(GP::Point windowPoint, ComponentDragKind kind) {
    UIDatabaseBase* ui = GetUserInterface();
    if (ui == nullptr) return;
    const GP::Point p{windowPoint.x - GetScrollX(), windowPoint.y - GetScrollY()};
    std::int32_t height = kNewShadowHeight;
    // A group's shadow runs from the dragged component's top to the last member's bottom: frames
    // at 100 to 180 and 181 to 260 give 160.
    if (kind == ComponentDragKind::Rack && draggedComponent != nullptr) {
        if (RackFrameControl* frame = FindFrame(draggedComponent)) {
            height = frame->GetBounds().Height();
            if (COMP::Component* last = LastGroupMember(*draggedComponent); last != draggedComponent)
                if (RackFrameControl* end = FindFrame(last)) height = end->GetBounds().bottom - frame->GetBounds().top;
        }
    } else if (kind == ComponentDragKind::New) {
        grabOffsetX = kNewShadowGrab;
        grabOffsetY = kNewShadowGrab;
    }
    // Only y follows the pointer; x stays at the view's left edge. Content y 430 with a grab
    // offset of 30 puts the top at 400, which is then converted back to window coordinates.
    GP::Point at{GetViewRect().left, p.y - grabOffsetY};
    PointToWindow(at);
    ui->MoveDragShadow(at, contentWidth, height, this);
}

// Marker, shadow, highlight and the pending flags go together, after a drop as well as on a leave,
// and a mouse capture still held is given back.
void Rack::HideDropMarker() {
    const ReadLock lock(GetRackDocument());
    dropPending = false;
    autoScrollPending = false;
    if (UIDatabaseBase* ui = GetUserInterface()) ui->HideDragShadow();
    highlightedComponent = nullptr;
    ShowControl(kDropMarkerId, false);
    if (HasCapture()) ReleaseCapture();
}

bool Rack::OnDragLeave(void* data) {
    (void)data;
    HideDropMarker();
    InvalidateAll();
    autoScrollPending = false;
    return true;
}

// After a leave the same drag may return, so only the end forgets the dragged component and
// empties the shared drag record.
void Rack::OnDragEnd() {
    (void)OnDragLeave(nullptr);
    draggedComponent = nullptr;
    if (UIDatabaseBase* ui = GetUserInterface()) ui->GetComponentDrag() = {};
}

// Beyond what OnDragEnd clears, the grab offsets and the last pointer position go back to zero and
// the shown views refresh.
void Rack::ResetDragState() {
    EasyScrollableForm::ResetDragState();
    highlightedComponent = nullptr;
    autoScrollPending = false;
    draggedComponent = nullptr;
    dropPending = false;
    grabOffsetX = grabOffsetY = 0;
    lastDragPosition = {};
    if (UIDatabaseBase* ui = GetUserInterface()) ui->HideDragShadow();
    if (HasCapture()) ReleaseCapture();
    RefreshComponents();
}

bool Rack::OnDrop(UIA::DragDropRequestEventData& drag) {
    autoScrollPending = false;
    auto* component = static_cast<DragDropComponent*>(drag.GetInternalData(DragDropComponent::GetFormatId()));
    auto* preset =
        static_cast<ComponentPresetDragDropData*>(drag.GetInternalData(ComponentPresetDragDropData::GetFormatId()));
    const bool dropped = DropComponent(component, preset);
    HideDropMarker();
    return dropped;
}

// First settles what is dropped, then takes one of three ways: into a chain, out of a container,
// or to a place in the rack. True means that the drop was taken, which includes a component
// dropped onto itself, where no undo group opens.
bool Rack::DropComponent(const DragDropComponent* payload, const ComponentPresetDragDropData* preset) {
    DB::Rack* rack = GetRackDocument();
    DB::Database* db = GetDatabase();
    DB::ComponentsDatabase* registry = db != nullptr ? db->GetComponentsDatabase() : nullptr;
    if (rack == nullptr || registry == nullptr || (payload == nullptr && preset == nullptr)) return false;
    if (dropTarget.mode == DropMode::Nothing) return false;

    DroppedComponent dropped;
    switch (ResolveDropped(*rack, *registry, payload, preset, dropped)) {
    case DropResolution::Refused:
        return false;
    case DropResolution::OntoItself:
        return true;
    case DropResolution::Ready:
        break;
    }
    if (dropTarget.mode == DropMode::Into) return DropIntoChain(*rack, db, dropped, preset);

    COMP::Component* reference = dropTarget.reference;
    if (reference == nullptr) reference = rack->GetComponentOfType(DB::Rack::kPresetVolumeType);
    // created is null when ResolveDropped found the component in this rack. One from elsewhere
    // arrives as a new instance and takes the ordinary way below.
    if (dropped.kind == ComponentDragKind::FromContainer && dropped.created == nullptr)
        return MoveOutOfContainer(*rack, db, *dropped.component, reference);

    // PlaceDropped moves a new component's owning pointer away and leaves dropped.created empty,
    // so the later steps reach the object through x.
    COMP::Component& x = *dropped.component;
    const DropEdit edit(*rack, Translated("Drag'n Drop ") + TypeName(db, x));
    PlaceDropped(*rack, dropped, payload, reference);
    // A moved component would otherwise gain another set of companions with each move.
    if (dropped.isNew && x.WantsCompanions()) AddCompanions(*rack, *registry, x);
    ApplyDroppedPreset(db, x, preset);
    WaitAndRefresh();
    return true;
}

Rack::DropResolution Rack::ResolveDropped(DB::Rack& rack, DB::ComponentsDatabase& registry,
                                          const DragDropComponent* payload, const ComponentPresetDragDropData* preset,
                                          DroppedComponent& dropped) const {
    // The component to drop: one of this rack's, or a new one that nothing owns but the drop until it is in.
    dropped.kind = dropTarget.kind;
    std::int32_t typeId = -1;
    COMP::Component*& x = dropped.component;
    // When both are given, the payload decides and the preset is only loaded afterwards.
    if (preset != nullptr && payload == nullptr) {
        typeId = preset->typeId;
        dropped.kind = ComponentDragKind::New;
    } else {
        typeId = payload->component != nullptr ? payload->component->GetTypeId() : payload->typeId;
        if (payload->component != nullptr && payload->component == dropTarget.reference)
            return DropResolution::OntoItself;
        // A component that this rack does not contain leaves x null, and a new one of the same
        // type is created below.
        if (payload->component != nullptr && rack.ContainsComponent(*payload->component)) x = payload->component;
    }
    // One loop station per rack: a drop that would bring a second one in is refused, whatever its payload.
    if (x == nullptr && typeId == DB::Rack::kLoopStationType && rack.GetLoopStation() != nullptr)
        return DropResolution::Refused;
    if (x == nullptr) {
        dropped.created = registry.CreateComponent(typeId);
        // On refusal the created component is destroyed together with the caller's
        // DroppedComponent, before any edit has begun.
        if (!dropped.created || dropped.created->IsFixed()) return DropResolution::Refused;
        x = dropped.created.get();
        dropped.isNew = true;
    }
    return DropResolution::Ready;
}

bool Rack::DropIntoChain(DB::Rack& rack, DB::Database* db, DroppedComponent& dropped,
                         const ComponentPresetDragDropData* preset) {
    COMP::Component& x = *dropped.component;
    COMP::ComponentContainer* chain = dropTarget.chain;
    if (chain == nullptr || !FitsIntoChain(x, *chain)) return false;
    if (dropped.created != nullptr) {
        const DropEdit edit(rack, Translated("Drag'n Drop ") + TypeName(db, x));
        if (chain->InsertContained(std::move(dropped.created), dropTarget.reference) == nullptr) return false;
        ApplyDroppedPreset(db, x, preset);
    } else {
        // The component stays the same object and changes its container in one structural command.
        // x.next is read before the command runs, so it still names the neighbour in the old
        // chain.
        DB::ComponentContainer* source = x.GetContainer();
        if (source == nullptr) return false;
        const DropEdit edit(rack, Translated("Move ") + TypeName(db, x));
        using Position = COMP::ComponentContainerMoveComponentCommand::Position;
        (void)rack.PerformCommand(
            std::make_unique<COMP::ComponentContainerMoveComponentCommand>(
                x, *source, *chain, x.next, dropTarget.reference, Position::Before, Position::Before),
            DB::AudioChange::Structure);
    }
    // Both branches have ended their DropEdit by now, so the undo group is closed and compilation
    // resumed before the refresh.
    WaitAndRefresh();
    return true;
}

bool Rack::MoveOutOfContainer(DB::Rack& rack, DB::Database* db, COMP::Component& x, COMP::Component* reference) {
    DB::ComponentContainer* source = x.GetContainer();
    // Without a container, or with the rack itself as the container, there is nothing to move out
    // of, and no undo group is opened.
    if (source == nullptr || source == &rack) return false;
    const DropEdit edit(rack, Translated("Move ") + TypeName(db, x));
    using Position = COMP::ComponentContainerMoveComponentCommand::Position;
    (void)rack.PerformCommand(std::make_unique<COMP::ComponentContainerMoveComponentCommand>(
                                  x, *source, rack, x.next, reference, Position::Before,
                                  dropTarget.mode == DropMode::Before ? Position::Before : Position::After),
                              DB::AudioChange::Structure);
    WaitAndRefresh();
    return true;
}

void Rack::PlaceDropped(DB::Rack& rack, DroppedComponent& dropped, const DragDropComponent* payload,
                        COMP::Component* reference) {
    const DropMode mode = dropTarget.mode;
    // Puts a component (the new one or one of this rack) before the successor; null appends.
    auto place = [&](COMP::Component& c, COMP::Component* successor) {
        // The first placing of a new component empties dropped.created. A component that is its
        // own successor already stands in place and is left alone.
        if (dropped.created != nullptr && &c == dropped.created.get()) {
            (void)rack.InsertComponent(std::move(dropped.created), false, successor, false, true, true);
        } else if (successor == nullptr) {
            rack.MoveComponent(c, nullptr, true);
        } else if (&c != successor) {
            rack.MoveComponent(c, successor, false);
        }
    };
    auto after = [](COMP::Component* c) { return c != nullptr ? c->next : nullptr; };
    COMP::Component& x = *dropped.component;

    if (payload != nullptr && !payload->selection.empty()) {
        // A dragged selection keeps its order in the rack.
        std::vector<COMP::Component*> selected;
        for (COMP::Component* c : payload->selection)
            if (rack.ContainsComponent(*c) && c != reference) selected.push_back(c);
        std::sort(selected.begin(), selected.end(), [&](COMP::Component* a, COMP::Component* b) {
            return rack.GetComponentPosition(*a, false) < rack.GetComponentPosition(*b, false);
        });
        // Taken before the removal below, while the reference is still linked into the rack.
        COMP::Component* successor = after(reference);
        if (mode == DropMode::Replace && reference != nullptr) (void)rack.RemoveComponent(*reference, true);
        // For A and C placed before R, each goes directly before R, giving A, C, R. After R, the
        // reference moves on to the component just placed, giving R, A, C; with R kept it would be
        // R, C, A.
        for (COMP::Component* c : selected) {
            if (mode == DropMode::Before) {
                place(*c, reference);
            } else if (mode == DropMode::After) {
                place(*c, after(reference));
                reference = c;
            } else {
                place(*c, successor);
            }
        }
    } else if (mode == DropMode::Replace && reference != nullptr) {
        // For a group H, M followed by N, a drop on M finds H as the head and N as the successor,
        // so the new component goes before N.
        COMP::Component* head = GroupHead(*reference);
        COMP::Component* successor = after(LastGroupMember(*head));
        (void)rack.RemoveComponent(*head, true);
        place(x, successor);
    } else if (mode == DropMode::Before) {
        place(x, reference);
    } else {
        // Without a reference this gives a null successor, so the component is appended.
        place(x, after(reference));
    }
}

void Rack::AddCompanions(DB::Rack& rack, DB::ComponentsDatabase& registry, COMP::Component& x) {
    // The type's companions (an amplifier's cabinet) go right after it; the last one ends next to it.
    for (int i = 0; i < x.GetCompanionCount(); ++i) {
        std::unique_ptr<COMP::Component> child = registry.CreateComponent(x.GetCompanionTypeId(i));
        if (!child) continue;
        // The target is set while child still holds the component, since the insertion empties it,
        // and deferred because a frame exists only after the next rebuild.
        ScrollToComponent(child.get(), true);
        // Each companion goes directly behind x, so companions 0 and 1 end up in the order x, 1,
        // 0.
        COMP::Component* placed = rack.InsertComponent(std::move(child), false, x.next, false, true, true);
        x.SetupCompanion(i, placed);
    }
}

// Runs inside the caller's DropEdit, so the preset falls into the same undo group as the
// insertion. db is not null here, as DropComponent refuses a drop without a components database.
void Rack::ApplyDroppedPreset(DB::Database* db, COMP::Component& x, const ComponentPresetDragDropData* preset) {
    if (preset == nullptr || preset->presetName.empty()) return;
    if (COMP::ComponentPresetSource* presets = db->GetLocalPresets())
        (void)presets->LoadComponentPreset(x, preset->presetName);
}

} // namespace MV::TAV::GUI
