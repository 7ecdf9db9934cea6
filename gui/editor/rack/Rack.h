#pragma once
// The rack view: one rack frame per visible component of the instance's rack document, stacked top to bottom in
// the rack's order inside a vertical scroll view. It rebuilds its frames from the document whenever something
// changed what it shows, scrolls by wheel and while a drag hovers near its edges, and is where components are
// arranged: selection, keys, the context menu and drag and drop (RackEditing.cpp).
//
// Threads: GUI thread only. The rack document's read lock is held while frames are built, hit-tested and drawn;
// it is never held across an edit, since an edit takes the write side.

#include "gui/controls/rack/DragDropComponent.h"

#include "gui/editor/forms/PanelInterfaces.h"
#include "mgl/src/Forms/EasyScrollableForm.h"
#include "rack/database/BlockingUndoSubscriber.h"
#include "rack/database/Database.h"
#include "rack/model/AudioLink.h"

#include "mgl/src/Controls/Control.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MV::TAV::COMP {
class Component;
class ComponentContainer;
} // namespace MV::TAV::COMP

namespace MV::MGL {
class PopupMenuControl;
}

namespace MV::TAV::DB {
class ComponentsDatabase;
class Rack;
} // namespace MV::TAV::DB

namespace MV::TAV::GUI {

class RackFrameControl;
class UIDatabaseBase;

// Where a drop goes, relative to the reference component.
enum class DropMode : std::int32_t {
    Nothing = 0,
    Before = 1,  // inserted before the reference
    Replace = 2, // the reference's group is replaced
    After = 3,   // inserted after the reference
    Into = 4,    // into the chain a container's face shows, before the reference (at its end without one)
};

struct DropTarget {
    RackFrameControl* frame = nullptr;
    DropMode mode = DropMode::Nothing;
    COMP::Component* reference = nullptr;
    ComponentDragKind kind = ComponentDragKind::None;
    // Into: the chain, and where the marker stands (rack content coordinates).
    COMP::ComponentContainer* chain = nullptr;
    std::int32_t chainY = 0;
};

// One entry of the rack's context menu.
struct RackMenuEntry {
    std::u16string text; // empty for a separator
    std::int32_t id = -1;
    bool enabled = false;
};

class Rack final : public MGL::EasyScrollableForm,
                   public DB::DatabaseOwner,
                   public DB::BlockingUndoSubscriber,
                   public MGL::ControlListener,
                   public RackViewPanel,
                   public RackToolbarCommands {
public:
    static constexpr const char* kClassName = "Rack";
    static constexpr std::int32_t kFormId = 73;
    static constexpr std::int32_t kDropMarkerId = 1;
    // Frame controls have ids from here: 100 + the component's rack number + its view mode.
    static constexpr std::int32_t kFirstFrameId = 100;
    static constexpr std::int32_t kFrameFormId = 72;
    static constexpr std::int32_t kFrameGap = 1;
    // A drag within this many pixels of an edge scrolls by kAutoScrollStep per tick.
    static constexpr std::int32_t kAutoScrollBand = 50;
    static constexpr std::int32_t kAutoScrollStep = 10;
    // Pixels per wheel notch, and with Ctrl held.
    static constexpr std::int32_t kWheelStep = 60;
    static constexpr std::int32_t kFastWheelStep = 180;
    static constexpr std::int32_t kScrollBarThickness = 13;
    // The form manager's focused-panel kind of the rack: keys go to HandleKey while it is set.
    static constexpr std::int32_t kRackPanelKind = 1;

    // Context menu entry ids.
    enum MenuId : std::int32_t { kUndo = 0, kRedo = 1, kDeleteSelected = 2, kPaste = 3, kCopy = 4, kCut = 5 };

    Rack();
    ~Rack() override;

    // EasyScrollableForm.
    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnLoaded() override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    void DrawBackground(UIA::Picture& picture, const GP::Rect& area, const GP::Rect& clip) override;
    bool OnDragOver(UIA::DragDropRequestEventData& drag) override;
    bool OnDrop(UIA::DragDropRequestEventData& drag) override;
    bool OnDragGroup(void* data) override;
    bool OnDragLeave(void* data) override;
    void OnDragEnd() override;
    bool OnLeftPress(GP::Point p, std::uint32_t state) override;
    bool OnLeftRelease(GP::Point p, std::uint32_t state) override;
    bool OnRightPress(GP::Point p, std::uint32_t state) override;
    bool OnRightRelease(GP::Point p, std::uint32_t state) override;
    void OnTimer(std::int32_t elapsed) override;
    void ResetDragState() override;
    void GetContentSize(std::int32_t& width, std::int32_t& height) override;

    // ControlListener: the context menu's notifications.
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    // BlockingUndoSubscriber.
    [[nodiscard]] DB::Database* GetSubscriberDatabase() const override { return GetDatabase(); }

    // The editor's form manager: keys while the rack has the focus, the window made and gone, the end of every
    // outermost event.
    bool HandlePanelKey(MGL::Control* focused, const UIA::KeyEventData& key, std::uint32_t modifiers) override;
    void OnEditorWindowCreated() override;
    void OnEditorWindowDestroyed() override;

    // Rebuilds the frames when a rebuild was requested and none is running. Called after every editor event.
    void RebuildIfNeeded() override;
    void RequestRebuild() override { ++rebuildRequests; }
    void BuildFrames();
    void DeleteFrames();
    [[nodiscard]] bool IsShownOutsideTheRack(const COMP::Component& c) const;
    // Whether the frames no longer show the rack's visible components, in their order and view sizes.
    [[nodiscard]] bool FramesAreStale();
    // Every shown view refreshes its bound controls.
    void RefreshComponents();
    // Refreshes and asks for a rebuild. During a rebuild on this thread nothing can finish meanwhile, so the
    // refresh is left to the rebuild that follows instead of waiting for it.
    void WaitAndRefresh();
    void LockedWaitAndRefresh();
    // Brings the component's frame into view, now or (deferOnly, or not in the rack yet) after the next rebuild.
    void ScrollToComponent(COMP::Component* component, bool deferOnly);
    // The first shown frame of the component, or of the container that holds it.
    [[nodiscard]] RackFrameControl* FindFrame(const COMP::Component* component) const;

    // The toolbar's commands for the fixed components, and the view sizes of all components.
    void ToggleTapeDeck1() override;
    void ToggleTapeDeck2() override;
    void ToggleMetronome() override;
    void ToggleGlobalFx() override;
    void TogglePresetVolume() override;
    void ToggleTuner() override;
    void CollapseAllViews() override;
    void RestoreAllViews() override;
    [[nodiscard]] bool AreViewsCollapsed() const { return viewsCollapsed; }

    // Editing.
    // Backspace or Delete remove the selection; Ctrl+C, Ctrl+V and Ctrl+X copy, paste and cut. True when taken.
    bool HandleKey(std::uint32_t key, std::uint32_t modifiers);
    // The context menu's entries as the rack's state has them now, and what choosing one does.
    [[nodiscard]] std::vector<RackMenuEntry> GetContextMenuEntries() const;
    bool ExecuteMenuEntry(std::int32_t id);
    // A view starts dragging its component; grabbed is the component under the press (null: the component).
    void BeginComponentDrag(COMP::Component& component, COMP::Component* grabbed = nullptr);
    // The result of a drag of a rack component: cancelled or dropped where nothing took it removes the component
    // (undoably); kept apart from the drag loop so that the rule is one place.
    void FinishComponentDrag(COMP::Component& component, std::uint32_t dragResult);
    [[nodiscard]] DropTarget FindDropTarget(GP::Point windowPoint, ComponentDragKind kind, COMP::Component* dragged);
    void ShowDropMarker(const DropTarget& target);
    void MoveDragShadow(GP::Point windowPoint, ComponentDragKind kind);
    void HideDropMarker();
    // The drop itself, from the payloads of a drop event. False when refused; then nothing changed.
    bool DropComponent(const DragDropComponent* component, const ComponentPresetDragDropData* preset);

    [[nodiscard]] const DropTarget& GetDropTarget() const { return dropTarget; }
    [[nodiscard]] COMP::Component* GetHighlightedComponent() const { return highlightedComponent; }
    [[nodiscard]] bool IsAutoScrollPending() const { return autoScrollPending; }
    [[nodiscard]] bool IsDropPending() const { return dropPending; }
    [[nodiscard]] std::int32_t GetContentHeight() const { return contentHeight; }
    [[nodiscard]] std::int32_t GetContentWidth() const { return contentWidth; }
    [[nodiscard]] std::int32_t GetPendingRebuilds() const { return rebuildRequests; }
    [[nodiscard]] COMP::Component* GetScrollTarget() const { return scrollTarget; }
    [[nodiscard]] RackFrameControl* GetTopAnchorFrame() const { return topAnchorFrame; }
    [[nodiscard]] std::vector<RackFrameControl*> GetFrames() const;
    [[nodiscard]] static std::int32_t FrameId(const COMP::Component& component);

private:
    // Holds the rack document's read lock for its scope (nothing without a rack).
    class ReadLock {
    public:
        explicit ReadLock(DB::Rack* rack);

    private:
        DB::ReadWriteLockHolder holder;
    };

    [[nodiscard]] DB::Rack* GetRackDocument() const;
    [[nodiscard]] UIDatabaseBase* GetUserInterface() const;
    [[nodiscard]] bool IsReady() const;
    [[nodiscard]] MGL::PopupMenuControl* GetPopup() const;
    // The rack stops listening to the editor's popup; an open menu of the rack closes.
    void CloseContextMenu();
    void FocusRackPanel() const;
    void AutoScroll();
    void ScrollBy(std::int32_t dx, std::int32_t dy);
    bool HandleWheel(const UIA::WheelEventData& wheel);
    // Hides or shows a fixed component; becoming visible makes it the scroll target.
    void ToggleFixed(COMP::Component* component, bool alwaysTarget);
    [[nodiscard]] bool DropUpdate(GP::Point windowPoint, ComponentDragKind kind, COMP::Component* component);
    [[nodiscard]] GP::Point ToContent(GP::Point windowPoint) const;
    [[nodiscard]] RackFrameControl* FrameAt(std::int32_t y) const;
    [[nodiscard]] std::int32_t GroupBottom(const COMP::Component& head, std::int32_t fallback) const;

    // The steps of DropComponent. The component dropped is one of this rack's, or a new one that the drop owns
    // until it is in (created).
    struct DroppedComponent {
        std::unique_ptr<COMP::Component> created;
        COMP::Component* component = nullptr;
        bool isNew = false;
        ComponentDragKind kind = ComponentDragKind::None;
    };
    enum class DropResolution { Refused, OntoItself, Ready };
    [[nodiscard]] DropResolution ResolveDropped(DB::Rack& rack, DB::ComponentsDatabase& registry,
                                                const DragDropComponent* payload,
                                                const ComponentPresetDragDropData* preset,
                                                DroppedComponent& dropped) const;
    bool DropIntoChain(DB::Rack& rack, DB::Database* db, DroppedComponent& dropped,
                       const ComponentPresetDragDropData* preset);
    bool MoveOutOfContainer(DB::Rack& rack, DB::Database* db, COMP::Component& x, COMP::Component* reference);
    void PlaceDropped(DB::Rack& rack, DroppedComponent& dropped, const DragDropComponent* payload,
                      COMP::Component* reference);
    void AddCompanions(DB::Rack& rack, DB::ComponentsDatabase& registry, COMP::Component& x);
    static void ApplyDroppedPreset(DB::Database* db, COMP::Component& x, const ComponentPresetDragDropData* preset);

    std::int32_t updateLock = 0;
    std::int32_t rebuildRequests = 0;
    GP::Point lastDragPosition{};
    COMP::Component* highlightedComponent = nullptr;
    COMP::Component* draggedComponent = nullptr;
    bool autoScrollPending = false;
    bool dropPending = false;
    bool viewsCollapsed = false;
    std::int32_t grabOffsetX = 0;
    std::int32_t grabOffsetY = 0;
    std::int32_t contentWidth = 0;
    std::int32_t contentHeight = 0;
    bool drawBackground = true;
    COMP::Component* scrollTarget = nullptr;
    DropTarget dropTarget;
    RackFrameControl* topAnchorFrame = nullptr;
    // The context menu's entry ids by row while the rack's menu is open.
    std::vector<std::int32_t> menuIds;
    bool menuOpen = false;
};

} // namespace MV::TAV::GUI
