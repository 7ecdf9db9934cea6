#pragma once
// A tree of text nodes shown as indented rows with an expander icon, in a scrolling pane. Nodes open and close,
// are selected (several with Shift when multi-selection is on), dragged out and dropped on; the listeners hear of
// each. The control owns its nodes; the root is made with it and may be shown as a row.
//
// Record after the common control record, version 6: u8 multi-select, i32 row spacing, icon gap, indent, icon
// picture, i32 row height, the row item, the background panel and the pane's scroll look. Versions 0 to 5 are older
// layouts.

#include "mgl/src/Controls/ScrollablePaneControl.h"
#include "mgl/src/Detail/PanelItem.h"
#include "mgl/src/Detail/SelectableTextPanelItem.h"
#include "mgl/src/Framework/PictureManager.h"

#include "uia/events/Events.h"

#include <memory>
#include <string>
#include <vector>

namespace MV::MGL {

namespace TreeNotify {
constexpr std::uint32_t Button = 100101;
constexpr std::uint32_t DragStart = 100102;
constexpr std::uint32_t DragOver = 100103;
constexpr std::uint32_t Drop = 100104;
constexpr std::uint32_t Selected = 100106;
constexpr std::uint32_t Deselected = 100107;
constexpr std::uint32_t Expanded = 100108;
constexpr std::uint32_t Collapsed = 100109;
} // namespace TreeNotify

class TreeControl : public ScrollablePaneControl {
public:
    static constexpr std::int32_t kNewestVersion = 6;
    static constexpr std::int32_t kOldVersion = 4;
    // The expander's width and a row's height without an icon picture or a font.
    static constexpr std::int32_t kFallbackSize = 10;
    static constexpr std::uint32_t kSelectionColour = 0x80FFFFFF;
    static constexpr std::uint32_t kOldFormatMarker = 0x80800000;

    struct Node {
        std::u16string text;
        std::u16string secondText;
        std::int32_t userValue = 0;
        std::int32_t depth = 0;
        // Expander frames; -1 draws "+" instead.
        std::int32_t collapsedFrame = -1;
        std::int32_t expandedFrame = -1;
        std::vector<std::unique_ptr<Node>> children;
        Node* parent = nullptr;
        bool selected = false;
        bool expanded = false;
        bool spare = false;
        // The children show while the node is selected, even when collapsed.
        bool openWhenSelected = false;
    };

    // Notification data; node is null where no row is concerned.
    struct TreeEventData {
        std::int32_t cause = 0;
        void* source = nullptr;
        std::int32_t x = 0;
        std::int32_t y = 0;
        Node* node = nullptr;
    };

    TreeControl();
    ~TreeControl() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    [[nodiscard]] bool IsTransparent() const override { return background_.IsTransparent(); }
    void Invalidate(std::uint32_t flags = 0) override;
    void SetForm(Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] bool ReadFromStream(GP::Stream& stream) override;
    [[nodiscard]] bool WriteToStream(GP::Stream& stream) override;
    virtual std::int32_t DrawRows(UIA::Picture& picture, const GP::Rect& clip);
    // Draws the node's row at y and, when they show, its children; returns the height drawn.
    virtual std::int32_t DrawNode(UIA::Picture& picture, const Node& node, std::int32_t y, const GP::Rect& clip);

    void GetContentSize(std::int32_t& width, std::int32_t& height) override;
    [[nodiscard]] std::int32_t GetLineStepY() const override { return rowHeight_ + rowSpacing_; }
    void Layout() override;

    void SetFont(std::int32_t fontId);
    // The node under a point (form coordinates); onIcon tells whether the point lies on its expander.
    [[nodiscard]] Node* FindNodeAt(GP::Point point, bool& onIcon) const;

    // Building the tree: a new last child of the parent (the root when null).
    Node& AddNode(Node* parent, std::u16string text);
    // Removes the node and everything below it; the root stays.
    void RemoveNode(Node& node);
    void Clear();
    void SetExpanded(Node& node, bool expanded, bool notify);
    void SetSelected(Node& node, bool selected, bool notify);
    void DeselectAll(bool notify);

    [[nodiscard]] Node& GetRoot() { return root_; }
    [[nodiscard]] Node* GetCurrent() const { return current_; }
    [[nodiscard]] Node* GetDropTarget() const { return dropTarget_; }
    [[nodiscard]] std::int32_t GetAutoScrollStep() const { return autoScrollStep_; }
    [[nodiscard]] std::int32_t GetRowHeight() const { return rowHeight_; }
    [[nodiscard]] DETAIL::SelectableTextPanelItem& GetItem() { return item_; }
    [[nodiscard]] DETAIL::PanelItem& GetBackground() { return background_; }
    void SetIconPicture(std::uint32_t id) { iconId_ = id; }
    void SetRowHeight(std::int32_t h) { rowHeight_ = h; }
    void SetRowSpacing(std::int32_t n) { rowSpacing_ = n; }
    void SetIconGap(std::int32_t n) { iconGap_ = n; }
    void SetIndent(std::int32_t n) { indent_ = n; }
    void SetIconHitTrim(std::int32_t n) { iconHitTrim_ = n; }
    void SetFullRowHit(bool on) { fullRowHit_ = on; }
    void SetExpandAll(bool on) { expandAll_ = on; }
    void SetMultiSelect(bool on) { multiSelect_ = on; }
    void SetShowRoot(bool on) { showRoot_ = on; }
    void SetDragEnabled(bool on) { dragEnabled_ = on; }
    void SetAcceptDrops(bool on) { acceptDrops_ = on; }

private:
    [[nodiscard]] bool ChildrenShown(const Node& node, bool drawing) const;
    [[nodiscard]] std::int32_t TextWidth(const Node& node) const;
    [[nodiscard]] std::int32_t IconWidth() const;
    [[nodiscard]] std::int32_t Pitch() const { return rowHeight_ + rowSpacing_; }
    // Calls f(node, row top) over the visible rows in order; f returns true to stop.
    template <class F>
    bool ForEachRow(F&& f) const;
    bool Notify(std::uint32_t code, std::int32_t cause, void* source, GP::Point at, Node* node);
    bool Click(const UIA::MouseButtonEventData& mouse);
    void DeselectAllBut(const Node* keep, bool notify);

    std::uint32_t iconId_ = 0;
    PictureRef icon_;
    PictureManager* picturesFrom_ = nullptr;
    std::int32_t rowSpacing_ = 1;
    std::int32_t iconGap_ = 3;
    std::int32_t indent_ = 4;
    std::int32_t iconHitTrim_ = 0;
    std::int32_t autoScrollStep_ = 0;
    bool fullRowHit_ = false;
    DETAIL::SelectableTextPanelItem item_;
    DETAIL::PanelItem background_;
    std::int32_t rowHeight_ = 10;
    std::int32_t contentWidth_ = 0;
    std::int32_t contentHeight_ = 0;
    Node root_;
    Node* current_ = nullptr;
    bool expandAll_ = false;
    bool multiSelect_ = false;
    bool showRoot_ = true;
    bool dragEnabled_ = false;
    bool acceptDrops_ = false;
    bool dragPending_ = false;
    Node* dropTarget_ = nullptr;
};

} // namespace MV::MGL
