/*
 * Shows a tree of nodes as scrollable rows and handles selecting, expanding and dragging them.
 * Nodes own their children, and one built-in root, which may be hidden, owns the top level.
 * ForEachRow and DrawNode walk the open branches in the same order, so content size, hit tests and
 * painting agree on where a row is. A click goes through FindNodeAt to SetSelected or SetExpanded,
 * which tell the listeners and then call Invalidate to lay out and redraw. Fonts and pictures are
 * acquired in SetForm, which also settles the row height, and are given back in DetachFromForm.
 */
#include "mgl/src/Controls/TreeControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/LibraryVersions.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/dragdrop/DragDrop.h"

#include "gp/system/FatalError.h"

#include <algorithm>

namespace MV::MGL {

namespace {

constexpr std::int32_t kDropZone = 16;
// Larger than the zone, so the scroll step worked out in DragOver is at least 5 anywhere inside it
// and does not drop to 0 at its inner edge.
constexpr std::int32_t kDropLead = 20;

} // namespace

TreeControl::TreeControl() {
    (void)item_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::None));
    item_.SetSelectionColour(kSelectionColour);
    item_.SetTextInsetLeft(1);
    item_.SetTextInsetRight(1);
    item_.SetTextInsetTop(1);
    item_.SetSelectionOverText(true);
    (void)background_.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::None));
    root_.text = u"<root>";
    // The root starts open; otherwise a tree that shows its root would hide the top level until it
    // is expanded.
    root_.expanded = true;
    SetMargins(3, 3, 3, 3);
    ApplyLibraryDefaults();
}

// The icon goes back to the manager it was acquired from, which SetForm remembered in
// picturesFrom_.
TreeControl::~TreeControl() {
    icon_.Release(picturesFrom_);
    item_.ReleaseResources();
    background_.ReleasePicture();
}

// A node with children shows them if it is expanded, if the whole tree is forced open, or while it
// is selected and set to open on selection. The second argument has no effect.
bool TreeControl::ChildrenShown(const Node& node, bool) const {
    // Hit tests, sizes and drawing agree on what shows, so that a click lands on the row that is drawn there.
    return !node.children.empty() && (node.expanded || expandAll_ || (node.openWhenSelected && node.selected));
}

std::int32_t TreeControl::TextWidth(const Node& node) const {
    const Font* font = item_.GetFont();
    return font != nullptr ? font->MeasureText(node.text) : 0;
}

std::int32_t TreeControl::IconWidth() const {
    return icon_.resource != nullptr ? icon_.resource->GetFrameWidth() : kFallbackSize;
}

// Visits the shown nodes from top to bottom, parents before children, and numbers them from 0. The
// callback returns true to stop, and the result tells whether it did. With a hidden root, an open
// A holding A1 and A2, and then B, the rows are A 0, A1 1, A2 2, B 3.
template <class F>
bool TreeControl::ForEachRow(F&& f) const {
    std::int32_t row = 0;
    // The lambda receives itself as an argument because it cannot call itself by name.
    const auto walk = [&](const auto& self, const Node& node) -> bool {
        if (f(node, row++)) return true;
        if (ChildrenShown(node, false))
            for (const auto& child : node.children)
                if (self(self, *child)) return true;
        return false;
    };
    if (showRoot_) return walk(walk, root_);
    for (const auto& child : root_.children)
        if (walk(walk, *child)) return true;
    return false;
}

// Width is the widest indented text plus one icon and gap: text 50 at depth 2, indent 16, gap 4
// and icon 16 give 50 + 32 + 4 + 16 = 102. Without a font only icon and gap count. Closed branches
// add nothing, so opening a node changes the size.
void TreeControl::GetContentSize(std::int32_t& width, std::int32_t& height) {
    std::int32_t widest = 0, rows = 0;
    const bool font = item_.GetFont() != nullptr;
    (void)ForEachRow([&](const Node& node, std::int32_t) {
        ++rows;
        if (font) widest = std::max(widest, std::max(TextWidth(node) + indent_ * node.depth, 0));
        return false;
    });
    width = widest + iconGap_ + IconWidth();
    height = rows * Pitch();
}

// The content size is refreshed first, so that the pane does not lay out with the size from before
// a change.
void TreeControl::Layout() {
    GetContentSize(contentWidth_, contentHeight_);
    ScrollablePaneControl::Layout();
}

void TreeControl::Invalidate(std::uint32_t flags) {
    // The pane's layout asks for a redraw itself; one layout per invalidation is enough.
    static thread_local bool laying = false;
    // A nested call skips the layout and goes straight to the redraw; without the flag, Layout and
    // Invalidate would keep calling each other.
    if (!laying) {
        laying = true;
        Layout();
        laying = false;
    }
    Control::Invalidate(flags);
}

// Finds the row under a point, or null outside the view, below the last row, or beside a row's
// icon and text unless fullRowHit_ makes the whole row count. onIcon separates a click that
// expands from one that selects.
TreeControl::Node* TreeControl::FindNodeAt(GP::Point point, bool& onIcon) const {
    onIcon = false;
    const GP::Rect& view = GetViewRect();
    if (view.IsEmpty() || !view.ContainsPoint(point)) return nullptr;
    const Node* hit = nullptr;
    const std::int32_t top = view.top + GetScrollY();
    (void)ForEachRow([&](const Node& node, std::int32_t row) {
        const std::int32_t y = top + row * Pitch();
        if (point.y < y || point.y >= y + Pitch()) return false;
        const std::int32_t x = view.left + GetScrollX() + indent_ * node.depth;
        const bool inside = fullRowHit_ || (point.x >= x && point.x < x + TextWidth(node) + iconGap_ + IconWidth());
        if (inside) {
            hit = &node;
            // The icon's share includes the gap, less the trim: with x = 16, gap 4, icon 16 and
            // trim 2 it covers 16 to 33.
            onIcon = point.x >= x && point.x < x + iconGap_ + IconWidth() - iconHitTrim_;
        }
        // Stops even without a hit, since no other row can hold this y.
        return true;
    });
    return const_cast<Node*>(hit);
}

// Draws a node and its open branch, and returns the height they take. A row outside the clip is
// not drawn, but its children are still visited, because they may lie inside and their height is
// needed to place what follows.
std::int32_t TreeControl::DrawNode(UIA::Picture& picture, const Node& node, std::int32_t y, const GP::Rect& clip) {
    const GP::Rect& view = GetViewRect();
    if (y < clip.bottom && y + Pitch() > clip.top) {
        // This differs from ChildrenShown for a node without children: if it opens on selection
        // and is selected, it still gets the expanded frame.
        const bool open =
            ((node.expanded || expandAll_) && !node.children.empty()) || (node.openWhenSelected && node.selected);
        const std::int32_t frame = open ? node.expandedFrame : node.collapsedFrame;
        const GP::Rect row{view.left, y, view.right, y + rowHeight_};
        // If the item has a panel, the selection covers the whole row; if its kind is None, the
        // text alone is marked, further down.
        const bool rowSelection = item_.GetKind() != static_cast<std::uint32_t>(DETAIL::PanelKind::None);
        item_.BeginRow(picture, row, node.selected && rowSelection, &node == dropTarget_);
        item_.PanelItem::Draw(picture, row, item_.GetStateFrame(), row);
        std::int32_t x = view.left + GetScrollX() + indent_ * node.depth;
        const bool highlighted = item_.GetSelectedTextHighlight() && item_.IsSelected();
        // A plus sign stands in when there is no icon picture or the node's frame is -1.
        if (frame == -1 || icon_.resource == nullptr) {
            static const std::u16string plus = u"+";
            item_.DrawText(picture, {x, y, view.right, y + rowHeight_}, &plus, highlighted);
        } else {
            picture.DrawFrame(x, y, *icon_.resource, frame);
        }
        x += IconWidth() + iconGap_;
        if (node.selected && !rowSelection) {
            const std::int32_t w = TextWidth(node) + item_.GetTextInsetLeft() + item_.GetTextInsetRight();
            item_.DrawText(picture, {x, y, x + w, y + rowHeight_}, &node.text, true);
        } else {
            item_.DrawText(picture, {x, y, view.right, y + rowHeight_}, &node.text, highlighted);
        }
        item_.EndRow(picture, row);
    }
    // The height starts with the node's own row and grows child by child: at pitch 18, a node with
    // two leaves draws them at y + 18 and y + 36 and returns 54.
    std::int32_t height = Pitch();
    if (ChildrenShown(node, true))
        for (const auto& child : node.children)
            height += DrawNode(picture, *child, y + height, clip);
    return height;
}

// Starts at the same offset as FindNodeAt. Changing one without the other would make clicks hit
// the wrong row.
std::int32_t TreeControl::DrawRows(UIA::Picture& picture, const GP::Rect& clip) {
    std::int32_t y = GetViewRect().top + GetScrollY();
    if (showRoot_) return DrawNode(picture, root_, y, clip);
    const std::int32_t start = y;
    for (const auto& child : root_.children)
        y += DrawNode(picture, *child, y, clip);
    return y - start;
}

void TreeControl::Paint(UIA::Picture& picture) {
    const GP::Rect& b = GetBounds();
    background_.Draw(picture, b, 0, b);
    ScrollablePaneControl::Paint(picture);
    PictureClipGuard guard(picture);
    guard.InitWithClip(GetViewRect());
    (void)DrawRows(picture, GetViewRect());
}

// The record lives on the stack, so listeners can use it only during the call. What they return is
// passed on, and DragOver takes it as their consent.
bool TreeControl::Notify(std::uint32_t code, std::int32_t cause, void* source, GP::Point at, Node* node) {
    TreeEventData record{cause, source, at.x, at.y, node};
    return NotifyListeners(code, &record);
}

// Does nothing, and sends nothing, if the state is already right. Listeners run after the change
// and so see the new state.
void TreeControl::SetExpanded(Node& node, bool expanded, bool notify) {
    if (node.expanded == expanded) return;
    node.expanded = expanded;
    if (notify) (void)Notify(expanded ? TreeNotify::Expanded : TreeNotify::Collapsed, 0, nullptr, {}, &node);
    Invalidate(0);
}

void TreeControl::SetSelected(Node& node, bool selected, bool notify) {
    if (node.selected == selected) return;
    node.selected = selected;
    if (notify) (void)Notify(selected ? TreeNotify::Selected : TreeNotify::Deselected, 0, nullptr, {}, &node);
    Invalidate(0);
}

// Walks the children directly rather than with ForEachRow, so nodes in closed branches lose their
// selection too. The kept node is left as it is, not selected.
void TreeControl::DeselectAllBut(const Node* keep, bool notify) {
    const auto walk = [&](const auto& self, Node& node) -> void {
        if (&node != keep) SetSelected(node, false, notify);
        for (const auto& child : node.children)
            self(self, *child);
    };
    walk(walk, root_);
}

void TreeControl::DeselectAll(bool notify) {
    DeselectAllBut(nullptr, notify);
}

TreeControl::Node& TreeControl::AddNode(Node* parent, std::u16string text) {
    Node& owner = parent != nullptr ? *parent : root_;
    auto node = std::make_unique<Node>();
    node->text = std::move(text);
    node->parent = &owner;
    // Top-level nodes have depth 0, a child of one has depth 1, and so on. The depth is fixed
    // here, from a parent that is already in place.
    node->depth = &owner == &root_ ? 0 : owner.depth + 1;
    owner.children.push_back(std::move(node));
    Invalidate(0);
    // The reference stays valid when more nodes are added, because the list holds pointers and the
    // nodes do not move.
    return *owner.children.back();
}

// Destroys the node with its whole branch, so the reference passed in is dead afterwards. The root
// is refused. No event is sent, even for selected nodes.
void TreeControl::RemoveNode(Node& node) {
    if (&node == &root_ || node.parent == nullptr) return;
    // Pointers into the removed branch are dropped with it.
    const auto inside = [&](const Node* n) {
        for (; n != nullptr; n = n->parent)
            if (n == &node) return true;
        return false;
    };
    // This has to come before the erase, since the check climbs the parent links of nodes that the
    // erase may destroy.
    if (inside(current_)) current_ = nullptr;
    if (inside(dropTarget_)) dropTarget_ = nullptr;
    auto& siblings = node.parent->children;
    std::erase_if(siblings, [&](const std::unique_ptr<Node>& n) { return n.get() == &node; });
    Invalidate(0);
}

void TreeControl::Clear() {
    current_ = dropTarget_ = nullptr;
    root_.children.clear();
    Invalidate(0);
}

bool TreeControl::Click(const UIA::MouseButtonEventData& mouse) {
    bool onIcon = false;
    Node* node = FindNodeAt({mouse.x, mouse.y}, onIcon);
    if (node == nullptr) return false;
    // A click on the icon opens or closes the node and leaves selection and pending drag alone.
    if (onIcon) {
        SetExpanded(*node, !node->expanded, true);
        Invalidate(0);
        return true;
    }
    if (node == &root_) {
        DeselectAll(true);
        current_ = nullptr;
    } else {
        // Shift toggles one node in a multi-select tree. A plain click on a selected node keeps
        // the whole selection, so several nodes can be dragged together; on another node it first
        // deselects the rest, so Deselected events come before Selected.
        if (multiSelect_ && (mouse.modifiers & UIA::Modifier::Shift) != 0) {
            SetSelected(*node, !node->selected, true);
        } else if (!node->selected) {
            DeselectAllBut(node, true);
            SetSelected(*node, true, true);
        }
        current_ = node;
    }
    // The press only arms the drag. The next mouse move reports it, unless a release or the mouse
    // leaving comes first.
    if (dragEnabled_) dragPending_ = true;
    Invalidate(0);
    return true;
}

bool TreeControl::HandleEvent(std::uint32_t code, void* data) {
    // The pane gets events first and ends them if it handles them, except the timer, which also
    // drives the scrolling during a drag.
    if (ScrollablePane::HandleEvent(code, data) && code != UIA::Event::Timer) return true;
    switch (code) {
    case UIA::Event::MouseButton: {
        const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
        bool onIcon = false;
        Node* hit = FindNodeAt({mouse.x, mouse.y}, onIcon);
        (void)Notify(TreeNotify::Button, static_cast<std::int32_t>(code), data, {mouse.x, mouse.y}, hit);
        (void)Control::HandleEvent(code, data);
        if (mouse.button != UIA::MouseButtonBit::Left) return false;
        if (mouse.action == UIA::ButtonAction::Pressed) return Click(mouse);
        if (mouse.action == UIA::ButtonAction::Released) {
            dragPending_ = false;
            return false;
        }
        // Left-button actions other than press and release toggle the node when they hit its text.
        // On the icon they are skipped, since the press has already toggled it.
        if (hit != nullptr && !onIcon) {
            SetExpanded(*hit, !hit->expanded, true);
            Invalidate(0);
        }
        return true;
    }
    case UIA::Event::MouseMove:
        if (!dragPending_) return false;
        // Cleared before the event is sent, so one press starts at most one drag.
        dragPending_ = false;
        (void)Notify(TreeNotify::DragStart, static_cast<std::int32_t>(code), data, {}, nullptr);
        return true;
    case UIA::Event::MouseLeave:
        dragPending_ = false;
        if (dropTarget_ != nullptr) {
            dropTarget_ = nullptr;
            Invalidate(0);
        }
        return false;
    case UIA::Event::DragOver: {
        if (!acceptDrops_) return false;
        auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
        bool onIcon = false;
        Node* node = FindNodeAt(request.point, onIcon);
        // The listeners are asked even when no row is under the pointer, but a drop is accepted
        // only with both their consent and a row.
        const bool accepted =
            Notify(TreeNotify::DragOver, static_cast<std::int32_t>(code), data, request.point, node) && node;
        if (!accepted) node = nullptr;
        const GP::Rect& view = GetViewRect();
        const std::int32_t y = request.point.y;
        // The step grows towards the edge. With the view from 100 to 300, y = 110 gives 100 - 110
        // + 20 = 10, which scrolls up, and y = 290 gives 300 - 290 - 20 = -10, which scrolls down.
        autoScrollStep_ = y < view.top + kDropZone      ? view.top - y + kDropLead
                          : y > view.bottom - kDropZone ? view.bottom - y - kDropLead
                                                        : 0;
        // DragOver keeps arriving while the pointer moves, so a redraw is asked for only when the
        // target row changes.
        if (node != dropTarget_) {
            dropTarget_ = node;
            Invalidate(0);
        }
        if (accepted) {
            (void)request.AcceptEffect(this, request.allowedEffects);
            if (autoScrollStep_ != 0) {
                request.effect |= UIA::DropEffect::Scroll;
                request.acceptingTarget = this;
            }
        }
        return true;
    }
    case UIA::Event::Drop:
        // The target is the one left by the last DragOver, and null if that was not accepted.
        if (!acceptDrops_) return false;
        (void)Notify(TreeNotify::Drop, static_cast<std::int32_t>(code), data, {}, dropTarget_);
        return true;
    case UIA::Event::DragLeave:
        if (dropTarget_ != nullptr) Invalidate(0);
        dropTarget_ = nullptr;
        autoScrollStep_ = 0;
        return true;
    case UIA::Event::Timer:
        if (autoScrollStep_ != 0) {
            ScrollTo(GetScrollX(), GetScrollY() + autoScrollStep_, false);
            Invalidate(0);
        }
        return false;
    default:
        return Control::HandleEvent(code, data);
    }
}

void TreeControl::SetFont(std::int32_t fontId) {
    if (SetItemFont(item_, fontId)) Invalidate(0);
}

void TreeControl::SetForm(Form* form) {
    ScrollablePaneControl::SetForm(form);
    ResourceManager* resources = GetResourceManager();
    if (resources != nullptr) {
        (void)item_.AcquireResources(*resources);
        background_.AcquirePicture(*resources);
        // The manager has to be known before the icon is acquired from it below.
        picturesFrom_ = resources->GetPictureManager();
    }
    icon_.id = static_cast<std::int32_t>(iconId_);
    (void)icon_.Acquire(picturesFrom_);
    // A height of 0 means not set. It then becomes the taller of font and icon, say 16 for a font
    // of 14 and an icon of 16, so both must have been acquired by now.
    if (rowHeight_ == 0) {
        const Font* font = item_.GetFont();
        rowHeight_ = std::max(font != nullptr ? font->GetHeight() : kFallbackSize,
                              icon_.resource != nullptr ? icon_.resource->GetFrameHeight() : kFallbackSize);
    }
    Invalidate(0);
}

void TreeControl::DetachFromForm() {
    // Must come before picturesFrom_ is cleared, because the icon is released into that manager.
    icon_.Release(picturesFrom_);
    picturesFrom_ = nullptr;
    background_.ReleasePicture();
    item_.ReleaseResources();
    ScrollablePaneControl::DetachFromForm();
}

bool TreeControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid Tree control resource version!");
    // Records below version 2 have nothing more that is read, and the control keeps its present
    // settings.
    if (version < 2) return DETAIL::StreamTest(stream);
    multiSelect_ = stream.ReadUInt8() != 0;
    rowSpacing_ = stream.ReadInt32();
    iconGap_ = stream.ReadInt32();
    indent_ = stream.ReadInt32();
    iconId_ = stream.ReadUInt32();
    // Versions 2 to 4 store plain colours instead of item records, so the insets are set as in the
    // constructor. A background whose top byte is 0 turns the panel off: 0x00FFFFFF gives None,
    // 0xFF202020 a colour.
    if (version <= 4) {
        item_.SetTextInsetLeft(1);
        item_.SetTextInsetRight(1);
        item_.SetTextInsetTop(1);
        item_.SetSelectionOverText(true);
        const std::uint32_t back = stream.ReadUInt32();
        (void)background_.SetColour(back);
        (void)background_.SetKind(
            static_cast<std::uint32_t>((back >> 24) != 0 ? DETAIL::PanelKind::Colour : DETAIL::PanelKind::None));
        const std::uint32_t rowColour = stream.ReadUInt32();
        (void)item_.SetColour(rowColour);
        SetPartColours(rowColour);
        item_.SetSelectionColour(stream.ReadUInt32());
        (void)stream.ReadInt32();
        // Version 2 ends before these fields, and version 4 has one byte more than version 3. The
        // values that are not used must still be read to reach the font id.
        if (version >= 3) {
            if (version == 4) (void)stream.ReadUInt8();
            (void)stream.ReadInt32();
            (void)item_.SetFontId(stream.ReadInt32());
        }
        // These records have no row height; 0 makes SetForm work it out.
        rowHeight_ = 0;
        return DETAIL::StreamTest(stream);
    }
    rowHeight_ = stream.ReadInt32();
    if (!item_.ReadFromStream(stream) || !background_.ReadFromStream(stream)) return false;
    // The pane's own record comes last, and in version 6 only, which is why this function begins
    // with Control and not with the pane.
    if (version == 6 && !ScrollablePane::ReadFromStream(stream)) return false;
    return DETAIL::StreamTest(stream);
}

bool TreeControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    const std::uint32_t target = GetTargetLibraryVersion();
    const bool old = IsLibrary3_0(target);
    stream.WriteInt32(old ? kOldVersion : kNewestVersion);
    stream.WriteBool(multiSelect_);
    stream.WriteInt32(rowSpacing_);
    stream.WriteInt32(iconGap_);
    stream.WriteInt32(indent_);
    stream.WriteUInt32(iconId_);
    // The old layout follows the order in which ReadFromStream takes version 4. Row height, insets
    // and panel records do not fit in it and are lost.
    if (old) {
        stream.WriteUInt32(background_.GetColour());
        stream.WriteUInt32(item_.GetColour());
        stream.WriteUInt32(item_.GetSelectionColour());
        stream.WriteUInt32(kOldFormatMarker);
        stream.WriteUInt8(0);
        stream.WriteInt32(1);
        stream.WriteInt32(item_.GetFontId());
        return DETAIL::StreamTest(stream);
    }
    stream.WriteInt32(rowHeight_);
    if (!item_.WriteToStream(stream) || !background_.WriteToStream(stream)) return false;
    return ScrollablePane::WriteToStream(stream) && DETAIL::StreamTest(stream);
}

} // namespace MV::MGL
