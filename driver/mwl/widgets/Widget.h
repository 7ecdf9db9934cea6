#pragma once
// The base of every widget of the driver's widget library: a rectangle in a tree of widgets that a Pane hosts. A
// widget gets its look from stylesheets, paints through a PaintContext and takes part in drag and drop through its
// two bases. Every change of geometry, visibility or style only requests work (a relayout request, dirty bits, the
// restyle flag); the Pane's next update pass carries it out.
//
// GUI thread only, except MarkDirty, and Invalidate on a widget with deferred geometry: they touch only the atomic
// dirty word, the relayout request and the Pane's update word, so any thread may raise them during a pass.

#include "driver/mwl/widgets/WidgetDragDrop.h"
#include "driver/mwl/widgets/WidgetEvents.h"

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/geometry/Region.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MV::UIA {
class Font;
class Painter;
} // namespace MV::UIA

namespace MV::MWL {

class Pane;
class PaintContext;
class StyleSheet;
struct StyleDeclaration;
struct StyleRule;

namespace WidgetFlag {
constexpr std::uint32_t Unowned = 0x1;
constexpr std::uint32_t Shown = 0x2;
constexpr std::uint32_t Realized = 0x4;
constexpr std::uint32_t AncestorsShown = 0x8;
constexpr std::uint32_t Visible = 0x10;
constexpr std::uint32_t Enabled = 0x20;
constexpr std::uint32_t AncestorsEnabled = 0x40;
constexpr std::uint32_t Selected = 0x80;
constexpr std::uint32_t ShowsOver = 0x100;
constexpr std::uint32_t WantsPointerMoves = 0x200;
constexpr std::uint32_t TakesButton1 = 0x400;
constexpr std::uint32_t TakesButton4 = 0x800;
constexpr std::uint32_t TakesButton2 = 0x1000;
constexpr std::uint32_t TracksDownOutside = 0x2000;
constexpr std::uint32_t FocusScope = 0x4000;
constexpr std::uint32_t OverFollowsWhileDown = 0x8000;
constexpr std::uint32_t AcceptsInput = 0x10000;
constexpr std::uint32_t SkippedByBar = 0x40000;
constexpr std::uint32_t DeferredGeometry = 0x80000;
constexpr std::uint32_t PaintsUnderChildren = 0x100000;
constexpr std::uint32_t PaintsOverChildren = 0x200000;
constexpr std::uint32_t MovedDuringPass = 0x400000;
constexpr std::uint32_t ShapeIsVisibleRect = 0x1000000;
constexpr std::uint32_t ShapeIsContentBox = 0x2000000;
constexpr std::uint32_t RestylePending = 0x4000000;
// Shown, ancestors shown, visible, enabled, ancestors enabled, deferred geometry, paints under its children.
constexpr std::uint32_t Default = 0x18007A;
} // namespace WidgetFlag

struct WidgetSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const WidgetSize&, const WidgetSize&) = default;
};

class Widget : public DragDropEventTarget, public DragDropSource {
public:
    static constexpr std::int32_t kDefaultMinimumSize = 18;
    static constexpr std::uint32_t kAllDirtyBits = 0xFFFFFFFFu;

    Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    ~Widget() override;

    bool ProcessEvent(std::uint32_t code, void* data) override { return HandleEvent(code, data); }
    // The drag codes go to the drop handlers; others are not handled.
    bool HandleEvent(std::uint32_t code, void* data) override { return DragDropEventTarget::HandleEvent(code, data); }
    // The class's type name for type selectors ("Bar", "Button", ...).
    [[nodiscard]] virtual std::u16string_view StyleName() const = 0;
    // Arranges the children; run by the update pass after a relayout request.
    virtual void Layout() {}
    virtual void OnRealize(bool realized) { (void)realized; }
    virtual void Paint(PaintContext& context) { (void)context; }
    // Pointer events after the drag-source filter (WidgetEvents.h).
    virtual void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
        (void)code;
        (void)data;
    }
    // Rises to the parent until a class takes it.
    virtual void OnWheel(const WheelData& data);
    virtual bool OnKey(std::uint32_t code, void* data) {
        (void)code;
        (void)data;
        return false;
    }
    virtual void OnTimer() {}
    virtual void OnInputChanged() {}
    // Reads the base style properties and restyles the children.
    virtual void ApplyStyle();
    // Run by the update pass after the children were updated, in a pass with a relayout request.
    virtual void OnLayout() {}
    virtual void SetWidth(std::int32_t width) { SetSize(width, size_.height); }
    virtual void SetHeight(std::int32_t height) { SetSize(size_.width, height); }
    virtual bool GetShape(GP::Region& region);
    // The "isHorizontal" attribute of a stylesheet's selectors: only widgets that have an orientation answer.
    [[nodiscard]] virtual std::optional<bool> GetOrientationAttribute() const { return std::nullopt; }
    // 0: repaint the outline when any dirty bit is set; 1: the outline; 2: only the region given back.
    virtual int GetDirtyMode(GP::Region& region, std::uint32_t dirtyBits) {
        (void)region;
        (void)dirtyBits;
        return 0;
    }

    // Tree.
    std::int32_t AddChild(Widget* child, std::u16string_view name, bool owned = true);
    std::int32_t InsertChildFirst(Widget* child, std::u16string_view name, bool owned = true);
    void AttachChild(Widget* child, std::u16string_view name, bool owned);
    bool RemoveChild(Widget* child);
    void BringToFront();
    [[nodiscard]] Widget* GetChild(std::int32_t index) const;
    [[nodiscard]] Widget* FindChildByName(std::u16string_view name) const;
    [[nodiscard]] const std::vector<Widget*>& GetChildren() const { return children_; }
    [[nodiscard]] std::int32_t GetChildCount() const { return static_cast<std::int32_t>(children_.size()); }
    [[nodiscard]] Widget* GetParent() const { return parent_; }
    [[nodiscard]] Pane* GetPane() const { return pane_; }
    void SetPaneRecursive(Pane* pane);
    void DetachTree() { SetPaneRecursive(nullptr); }
    [[nodiscard]] const std::u16string& GetName() const { return name_; }
    // The name of a root (children get theirs from AddChild).
    void SetName(std::u16string_view name) { name_ = name; }

    // Geometry; each requests a relayout when the value changes.
    void SetSize(std::int32_t width, std::int32_t height);
    void SetMinimumSize(std::int32_t width, std::int32_t height);
    void SetMaximumSize(std::int32_t width, std::int32_t height);
    void ClampToLimits(WidgetSize& size) const;
    void SetPosition(std::int32_t x, std::int32_t y);
    void SetMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetOuterMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetScrollOffset(std::int32_t x, std::int32_t y);
    [[nodiscard]] GP::Point GetPosition() const { return position_; }
    [[nodiscard]] GP::Point GetAbsolutePosition() const { return absolute_; }
    [[nodiscard]] GP::Point GetScrollOffset() const { return contentOffset_; }
    [[nodiscard]] WidgetSize GetSize() const { return size_; }
    [[nodiscard]] std::int32_t GetWidth() const { return size_.width; }
    [[nodiscard]] std::int32_t GetHeight() const { return size_.height; }
    [[nodiscard]] WidgetSize GetMinimumSize() const { return minimum_; }
    [[nodiscard]] WidgetSize GetMaximumSize() const { return maximum_; }
    // left, top, right, bottom.
    [[nodiscard]] const GP::Rect& GetMargins() const { return margins_; }
    [[nodiscard]] const GP::Rect& GetOuterMargins() const { return outerMargins_; }
    [[nodiscard]] const GP::Rect& GetVisibleRect() const { return visibleRect_; }
    // The outline less the margins, in widget coordinates.
    [[nodiscard]] GP::Rect GetContentBox() const;

    // State.
    [[nodiscard]] std::uint32_t GetFlags() const { return flags_; }
    [[nodiscard]] bool HasFlag(std::uint32_t flag) const { return (flags_ & flag) != 0; }
    // Input flags of a class's set-up (the button, move and focus bits); no request is made.
    void SetFlags(std::uint32_t set, std::uint32_t clear = 0) { flags_ = (flags_ | set) & ~clear; }
    void SetShown(bool shown);
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    void SetSelected(bool selected);
    void SetShowsOver(bool showsOver);
    [[nodiscard]] bool IsShown() const { return HasFlag(WidgetFlag::Shown); }
    [[nodiscard]] bool IsShownWithAncestors() const {
        return (flags_ & (WidgetFlag::Shown | WidgetFlag::AncestorsShown)) ==
               (WidgetFlag::Shown | WidgetFlag::AncestorsShown);
    }
    [[nodiscard]] bool IsVisible() const { return HasFlag(WidgetFlag::Visible); }
    [[nodiscard]] bool IsEnabled() const {
        return (flags_ & (WidgetFlag::Enabled | WidgetFlag::AncestorsEnabled)) ==
               (WidgetFlag::Enabled | WidgetFlag::AncestorsEnabled);
    }
    [[nodiscard]] bool IsSelected() const { return HasFlag(WidgetFlag::Selected); }
    [[nodiscard]] bool IsOver() const;
    [[nodiscard]] bool IsDown() const;
    [[nodiscard]] bool IsFocused() const;
    [[nodiscard]] bool IsInFocusChain() const;
    [[nodiscard]] bool IsInput() const;
    void TakeFocus();
    void ReleaseFocus();
    [[nodiscard]] std::int32_t GetRepeatDelay() const;
    [[nodiscard]] std::int32_t GetRepeatInterval() const;
    [[nodiscard]] std::int32_t GetDragHoverDelay() const;
    [[nodiscard]] std::int32_t GetBlinkInterval() const;

    // Style.
    void SetStyleName(const char* styleClass);
    [[nodiscard]] const std::string& GetStyleClass() const { return styleClass_; }
    void SetStyleRules(StyleSheet* sheet);
    [[nodiscard]] StyleSheet* GetStyleRules() const { return ownSheet_; }
    void InvalidateStyle();
    void SetAttribute(const std::string& name, std::u16string_view value);
    [[nodiscard]] std::optional<std::u16string> GetAttribute(const std::string& name) const;
    [[nodiscard]] const std::map<std::string, std::u16string>& GetAttributes() const { return attributes_; }
    [[nodiscard]] const StyleDeclaration* FindStyleValue(const char* property) const;
    [[nodiscard]] StyleSheet* FindStyleRules() const;
    [[nodiscard]] StyleSheet* FindRulesWithProperty(const char* property) const;
    void CollectStyleRules(const char* property, std::vector<const StyleRule*>& rules) const;
    std::int32_t LookupStyleInt(const char* property, std::int32_t fallback, bool& found) const;
    void ReadBoxStyle(GP::Rect& box, const std::string& property) const;
    [[nodiscard]] UIA::Font* GetFont() const;

    // Timers, in ticks of the Pane's timer; one-shot.
    void SetTimer(std::int32_t ticks);
    [[nodiscard]] std::int32_t GetTimerInterval() const;

    // Repaint and relayout requests.
    void MarkDirty(std::uint32_t bits = 0);
    void AddDirtyRect(const GP::Rect& rect);
    void AddDirtyRegion(const GP::Region& region);
    void Invalidate();
    void InvalidateWithParent();
    std::uint32_t TakeDirtyBits() { return dirty_.exchange(0); }
    bool TakeRelayoutRequest() { return relayout_.exchange(0) != 0; }
    [[nodiscard]] bool HasRelayoutRequest() const { return relayout_.load() != 0; }
    [[nodiscard]] const GP::Region& GetDirtyRegion() const { return dirtyRegion_; }

    // Queries.
    [[nodiscard]] Widget* FindChildAt(GP::Point panePoint);
    [[nodiscard]] GP::Point ToScreen(GP::Point widgetPoint) const;
    [[nodiscard]] std::int32_t GetDepth() const;
    [[nodiscard]] std::int32_t CountVisibleChildren() const;
    std::function<bool(GP::Point)> hitTest;

    // Pointer events from the Pane: the drag source first, then OnInput (false).
    bool DispatchEvent(std::uint32_t code, const UIA::MouseButtonEventData* data);

    // "Bar#top; pos:0,4; size:120,20; style Design".
    [[nodiscard]] std::u16string Describe() const;
    [[nodiscard]] std::u16string GetPath() const;
    // Expires when the widget's destruction begins; made on first request. WidgetRef reads it.
    [[nodiscard]] std::weak_ptr<Widget* const> GetLifeToken();
    [[nodiscard]] std::u16string GetIndent() const;

    // The update pass (run by the Pane).
    void UpdateTree(Pane* pane, const GP::Rect& clip, GP::Region& region);
    void SetRealized(Pane* pane, bool realized, bool force);
    bool ComputeVisibleRect(const GP::Rect& clip, GP::Region& region, bool add);
    void UpdateVisibleRectFromParent();
    void CollectDirtyRegion(GP::Region& region);
    void ClearDirtyTree();
    void UpdateShape();
    [[nodiscard]] const GP::Region& GetShapeRegion() const { return shape_; }
    // The content box in Pane coordinates, cut to the visible rectangle.
    [[nodiscard]] GP::Rect GetChildClip() const;

    // The paint walk (run by the Pane on its root).
    void Paint(UIA::Painter& painter, const GP::Region& region);

private:
    void SetPaneLink(Pane* pane);
    void ForgetInStyleCaches();
    void PaintPass(UIA::Painter& painter, PaintContext& context);

    std::u16string name_;
    Widget* parent_ = nullptr;
    std::vector<Widget*> children_;
    GP::Point position_{};
    GP::Point contentOffset_{};
    GP::Point absolute_{};
    WidgetSize size_{};
    WidgetSize minimum_{};
    WidgetSize maximum_{};
    GP::Rect margins_{};
    GP::Rect outerMargins_{};
    GP::Rect visibleRect_{};
    std::string styleClass_;
    StyleSheet* ownSheet_ = nullptr;
    std::map<std::string, std::u16string> attributes_;
    Pane* pane_ = nullptr;
    std::int32_t pendingTimer_ = 0;
    std::uint32_t flags_ = WidgetFlag::Default;
    std::atomic<std::uint32_t> dirty_{0};
    std::atomic<std::uint32_t> relayout_{0};
    GP::Region dirtyRegion_;
    GP::Region shape_;
    std::shared_ptr<Widget* const> life_;
};

// A reference that a tool keeps to a widget it does not own: it reads null once that widget is being destroyed.
class WidgetRef {
public:
    WidgetRef() = default;
    explicit WidgetRef(Widget* widget) {
        if (widget != nullptr) life_ = widget->GetLifeToken();
    }
    [[nodiscard]] Widget* Get() const {
        const std::shared_ptr<Widget* const> alive = life_.lock();
        return alive ? *alive : nullptr;
    }
    [[nodiscard]] bool Refers(const Widget* widget) const { return widget != nullptr && Get() == widget; }

private:
    std::weak_ptr<Widget* const> life_;
};

// The per-class base: the paint function and the layout hook of a concrete widget class W.
template <class W>
class WidgetTemplate : public Widget {
public:
    using PaintFunction = std::function<void(const W&, PaintContext&)>;
    using LayoutHook = std::function<void(W&)>;

    ~WidgetTemplate() override {
        layoutHook = nullptr;
        paintFunction = nullptr;
    }
    using Widget::Paint;
    void Paint(PaintContext& context) override {
        if (paintFunction) paintFunction(static_cast<const W&>(*this), context);
    }
    void OnLayout() override {
        if (layoutHook) layoutHook(static_cast<W&>(*this));
    }

    PaintFunction paintFunction;
    LayoutHook layoutHook;
};

} // namespace MV::MWL
