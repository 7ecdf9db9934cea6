/*
 * Keeps the widget tree with the geometry, flags and attributes of each node, and turns changes to
 * them into work for the Pane's update passes. A setter stores its value and then marks the
 * widget: MarkDirty asks for a repaint, Invalidate also renews the visible rectangle or asks for a
 * relayout, and InvalidateStyle asks for a restyle. Over, down, focus and input are held by the
 * Pane, so the queries here compare its pointers with this widget. AddChild and InsertChildFirst
 * differ in list position only and share AttachChild for the rest.
 */
#include "driver/mwl/widgets/Widget.h"

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/Pane.h"

#include "gp/text/Convert.h"

#include <algorithm>
#include <string>

namespace MV::MWL {

Widget::Widget() = default;

Widget::~Widget() {
    // Tokens from GetLifeToken lose their owner before any child's destructor runs, so code called
    // during the teardown can already tell that this widget is going.
    life_.reset();
    // Every child is let go before any is deleted: an owned child may delete an unowned sibling that it owns in
    // turn (a tool's marker shown in this tree), which must not be touched here again.
    std::vector<Widget*> owned;
    for (Widget* child : children_) {
        child->parent_ = nullptr;
        if (!child->HasFlag(WidgetFlag::Unowned)) owned.push_back(child);
    }
    children_.clear();
    // The children lost their parent above but not their Pane, so each deleted child still reports
    // its own end to it.
    for (Widget* child : owned)
        delete child;
    if (pane_ != nullptr) pane_->OnWidgetDestroyed(this);
    // Sheets outside the registry (a widget's own, a Pane's) keep candidates too: none may outlive the widget.
    ForgetWidgetInAllStyleSheets(this);
    if (GetWidgetResources() != nullptr) GetStyleSheetRegistry().DropStyleCache(this);
}

void Widget::OnWheel(const WheelData& data) {
    if (parent_ != nullptr) parent_->OnWheel(data);
}

std::int32_t Widget::AddChild(Widget* child, std::u16string_view name, bool owned) {
    if (child == nullptr || child == this) return -1;
    // Unlinking first also covers a child that is already in this list: with A, B, C, adding A
    // again gives B, C, A and returns 2 instead of listing A twice.
    if (child->parent_ != nullptr) child->parent_->RemoveChild(child);
    children_.push_back(child);
    AttachChild(child, name, owned);
    return GetChildCount() - 1;
}

std::int32_t Widget::InsertChildFirst(Widget* child, std::u16string_view name, bool owned) {
    if (child == nullptr || child == this) return -1;
    if (child->parent_ != nullptr) child->parent_->RemoveChild(child);
    // FindChildAt searches from the back of the list, so the first child is the last of its
    // siblings to get the pointer.
    children_.insert(children_.begin(), child);
    AttachChild(child, name, owned);
    return 0;
}

void Widget::AttachChild(Widget* child, std::u16string_view name, bool owned) {
    child->name_ = name;
    if (child->parent_ != nullptr && child->parent_ != this) child->parent_->RemoveChild(child);
    child->parent_ = this;
    // The Pane has to be set before MarkDirty below, which sends its repaint request through the
    // child's own link. The whole subtree gets it, since a child may arrive with children of its
    // own.
    child->SetPaneRecursive(pane_);
    child->flags_ |= WidgetFlag::RestylePending;
    child->MarkDirty();
    if (pane_ != nullptr) pane_->RequestFullUpdate();
    child->ForgetInStyleCaches();
    Invalidate();
    // Ownership is decided anew at each attach. The destructor reads this flag to choose which
    // children it deletes.
    if (owned)
        child->flags_ &= ~WidgetFlag::Unowned;
    else
        child->flags_ |= WidgetFlag::Unowned;
}

// Unlinks without deleting, even when the child was owned, so from here on its lifetime is the
// caller's concern. A widget that is not a child is left untouched.
bool Widget::RemoveChild(Widget* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    child->parent_ = nullptr;
    children_.erase(it);
    Invalidate();
    return true;
}

void Widget::BringToFront() {
    // The last child is the front one. A widget with a parent is in that parent's list, so back()
    // and the find below have something to return.
    if (parent_ == nullptr || parent_->children_.back() == this) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    parent_->Invalidate();
}

Widget* Widget::GetChild(std::int32_t index) const {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Widget* Widget::FindChildByName(std::u16string_view name) const {
    // With duplicate names the child nearest the front of the list wins; grandchildren are not
    // searched.
    for (Widget* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Widget::SetPaneRecursive(Pane* pane) {
    pane_ = pane;
    for (Widget* child : children_)
        child->SetPaneRecursive(pane);
}

void Widget::ClampToLimits(WidgetSize& size) const {
    size.width = std::max(size.width, minimum_.width);
    // The maximum is applied after the minimum and wins a conflict: minimum 50, maximum 30 and a
    // wanted width of 10 give 50, then 30. A maximum of 0 means no limit.
    if (maximum_.width > 0 && maximum_.width < size.width) size.width = maximum_.width;
    size.height = std::max(size.height, minimum_.height);
    if (maximum_.height > 0 && maximum_.height < size.height) size.height = maximum_.height;
}

void Widget::SetSize(std::int32_t width, std::int32_t height) {
    WidgetSize wanted{width, height};
    ClampToLimits(wanted);
    // The comparison follows the clamping, so a request beyond a limit already reached causes no
    // relayout.
    if (wanted == size_) return;
    size_ = wanted;
    InvalidateWithParent();
}

void Widget::SetMinimumSize(std::int32_t width, std::int32_t height) {
    minimum_ = {width, height};
    SetSize(size_.width, size_.height);
}

void Widget::SetMaximumSize(std::int32_t width, std::int32_t height) {
    maximum_ = {width, height};
    // Only the current size is clamped again; the size once asked for is not remembered. Width 200
    // under a maximum of 120 becomes 120 and stays there when the maximum is lifted.
    SetSize(size_.width, size_.height);
}

void Widget::SetPosition(std::int32_t x, std::int32_t y) {
    if (position_.x == x && position_.y == y) return;
    if (parent_ != nullptr && IsVisible() && parent_->IsVisible()) {
        // The area being left is handed to the parent, in the parent's coordinates, before the
        // position changes. At absolute (130, 80) in a parent at (100, 50), a 40 by 20 widget
        // dirties (30, 30) to (70, 50).
        const GP::Point at{absolute_.x - parent_->absolute_.x, absolute_.y - parent_->absolute_.y};
        parent_->AddDirtyRect({at.x, at.y, at.x + size_.width, at.y + size_.height});
    }
    position_ = {x, y};
    Invalidate();
}

void Widget::SetMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const GP::Rect margins{left, top, right, bottom};
    if (margins == margins_) return;
    margins_ = margins;
    Invalidate();
}

void Widget::SetOuterMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const GP::Rect margins{left, top, right, bottom};
    if (margins == outerMargins_) return;
    outerMargins_ = margins;
    Invalidate();
}

void Widget::SetScrollOffset(std::int32_t x, std::int32_t y) {
    if (contentOffset_.x == x && contentOffset_.y == y) return;
    contentOffset_ = {x, y};
    Invalidate();
}

GP::Rect Widget::GetContentBox() const {
    // Size 200 by 100 with margins of 10 at the sides and 5 above and below gives (10, 5) to (190,
    // 95). Nothing is clamped, so margins larger than the size give a right edge left of the left
    // one.
    return {margins_.left, margins_.top, size_.width - margins_.right, size_.height - margins_.bottom};
}

void Widget::SetShown(bool shown) {
    const std::uint32_t before = flags_;
    if (shown)
        flags_ |= WidgetFlag::Shown;
    else
        flags_ &= ~WidgetFlag::Shown;
    // The ancestors' state is refreshed here too, so a call that repeats the same value can still
    // invalidate if a parent was shown or hidden in between.
    if (parent_ != nullptr) {
        if (parent_->IsShownWithAncestors())
            flags_ |= WidgetFlag::AncestorsShown;
        else
            flags_ &= ~WidgetFlag::AncestorsShown;
    }
    if ((before ^ flags_) & (WidgetFlag::Shown | WidgetFlag::AncestorsShown)) InvalidateWithParent();
}

void Widget::SetVisible(bool visible) {
    if (visible)
        flags_ |= WidgetFlag::Visible;
    else
        flags_ &= ~WidgetFlag::Visible;
    // Unlike SetShown, this asks for a repaint only and no relayout.
    MarkDirty();
}

void Widget::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) return;
    if (enabled)
        flags_ |= WidgetFlag::Enabled;
    else
        flags_ &= ~WidgetFlag::Enabled;
    Invalidate();
}

void Widget::SetSelected(bool selected) {
    if (selected)
        flags_ |= WidgetFlag::Selected;
    else
        flags_ &= ~WidgetFlag::Selected;
    MarkDirty();
}

void Widget::SetShowsOver(bool showsOver) {
    if (showsOver) {
        flags_ |= WidgetFlag::ShowsOver;
        return;
    }
    flags_ &= ~WidgetFlag::ShowsOver;
    // The widget may be the over widget at this moment, and must not keep that role once it no
    // longer shows it.
    if (pane_ != nullptr && pane_->GetOverWidget() == this) pane_->SetOverWidget(nullptr);
}

bool Widget::IsOver() const {
    return pane_ != nullptr && pane_->GetOverWidget() == this;
}

bool Widget::IsDown() const {
    // A down widget that the Pane also holds as captured outside does not count as down, although
    // GetDownWidget still returns it.
    return pane_ != nullptr && pane_->GetDownWidget() == this && pane_->GetCapturedOutsideWidget() != this;
}

bool Widget::IsFocused() const {
    return pane_ != nullptr && pane_->GetFocusWidget() == this;
}

bool Widget::IsInFocusChain() const {
    if (pane_ == nullptr) return false;
    // The walk goes up from the focus widget, so the answer is true for that widget and for each
    // of its ancestors.
    for (const Widget* w = pane_->GetFocusWidget(); w != nullptr; w = w->parent_)
        if (w == this) return true;
    return false;
}

bool Widget::IsInput() const {
    return pane_ != nullptr && pane_->GetInputWidget() == this;
}

void Widget::TakeFocus() {
    if (pane_ == nullptr) return;
    pane_->ClearInputWidget();
    pane_->SetFocusWidget(this);
}

void Widget::ReleaseFocus() {
    // An ancestor of the focus widget may release the focus as well; a widget outside the chain
    // cannot take it from another.
    if (pane_ == nullptr || !IsInFocusChain()) return;
    pane_->ClearInputWidget();
    pane_->ClearFocusWidget();
}

std::int32_t Widget::GetRepeatDelay() const {
    return pane_ ? pane_->repeatDelay : 0;
}
std::int32_t Widget::GetRepeatInterval() const {
    return pane_ ? pane_->repeatInterval : 0;
}
std::int32_t Widget::GetDragHoverDelay() const {
    return pane_ ? pane_->dragHoverDelay : 0;
}
std::int32_t Widget::GetBlinkInterval() const {
    return pane_ ? pane_->blinkInterval : 0;
}

void Widget::SetStyleRules(StyleSheet* sheet) {
    ownSheet_ = sheet;
    InvalidateStyle();
}

void Widget::InvalidateStyle() {
    flags_ |= WidgetFlag::RestylePending;
    MarkDirty();
    // MarkDirty raises the repaint bit alone; the full request adds the bit that makes the update
    // passes run, which is where the restyle happens.
    if (pane_ != nullptr) pane_->RequestFullUpdate();
}

void Widget::SetAttribute(const std::string& name, std::u16string_view value) {
    auto it = attributes_.find(name);
    // An equal value costs no restyle. An empty value set for the first time is still stored, so
    // GetAttribute tells it from a missing one.
    if (it != attributes_.end() && it->second == value) return;
    attributes_[name] = std::u16string(value);
    InvalidateStyle();
}

std::optional<std::u16string> Widget::GetAttribute(const std::string& name) const {
    auto it = attributes_.find(name);
    if (it == attributes_.end()) return std::nullopt;
    return it->second;
}

void Widget::SetTimer(std::int32_t ticks) {
    // Zero and negative values both stop the timer. In a PaneWindow a tick is 100 ms, so 5 means
    // half a second.
    ticks = std::max(ticks, 0);
    if (pane_ == nullptr) {
        // Without a Pane there is nothing to count ticks, so the value is only kept, and
        // GetTimerInterval reports it.
        pendingTimer_ = ticks;
        return;
    }
    if (ticks > 0) {
        pane_->StartTimer(this, ticks);
    } else {
        pane_->StopTimer(this);
        pendingTimer_ = 0;
    }
}

std::int32_t Widget::GetTimerInterval() const {
    if (pane_ != nullptr) {
        const std::int32_t remaining = pane_->GetTimerInterval(const_cast<Widget*>(this));
        if (remaining > 0) return remaining;
    }
    return pendingTimer_;
}

void Widget::MarkDirty(std::uint32_t bits) {
    // Zero stands for all bits, not for none.
    if (bits == 0) bits = kAllDirtyBits;
    if (pane_ != nullptr) pane_->RequestRepaint();
    dirty_.fetch_or(bits);
}

void Widget::AddDirtyRect(const GP::Rect& rect) {
    dirtyRegion_.AddRect(rect);
    if (pane_ != nullptr) pane_->RequestRepaint();
}

void Widget::AddDirtyRegion(const GP::Region& region) {
    RegionUnion(dirtyRegion_, dirtyRegion_, region);
    if (pane_ != nullptr) pane_->RequestRepaint();
}

void Widget::Invalidate() {
    // With deferred geometry the work is left to an update pass, hence the relayout mark and the
    // full request. Otherwise the visible rectangle is computed at once, and the parent is
    // repainted too because it may show where the widget was.
    if (HasFlag(WidgetFlag::DeferredGeometry)) {
        if (pane_ != nullptr) pane_->RequestFullUpdate();
        relayout_.exchange(1);
        MarkDirty();
        return;
    }
    UpdateVisibleRectFromParent();
    MarkDirty();
    if (parent_ != nullptr) parent_->MarkDirty();
}

void Widget::InvalidateWithParent() {
    if (!HasFlag(WidgetFlag::DeferredGeometry)) {
        Invalidate();
        return;
    }
    // In the deferred case Invalidate leaves the parent alone, so a change of size or of being
    // shown has to ask for the parent's relayout here.
    if (parent_ != nullptr) parent_->Invalidate();
    Invalidate();
}

Widget* Widget::FindChildAt(GP::Point point) {
    // The point and the visible rectangle are in Pane coordinates. A miss ends the search for the
    // whole subtree, as does a hidden or disabled widget.
    if (!visibleRect_.ContainsPoint(point)) return nullptr;
    if (!IsShown() || !IsVisible() || !IsEnabled()) return nullptr;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (Widget* hit = (*it)->FindChildAt(point)) return hit;
    if (!hitTest) return this;
    // The test gets local coordinates: (130, 80) on a widget at (100, 50) arrives as (30, 30). A
    // refusal returns null, which lets the caller's loop try the siblings behind.
    return hitTest({point.x - absolute_.x, point.y - absolute_.y}) ? this : nullptr;
}

GP::Point Widget::ToScreen(GP::Point point) const {
    if (pane_ == nullptr) return {0, 0};
    return pane_->ToScreen({point.x + absolute_.x, point.y + absolute_.y});
}

std::int32_t Widget::GetDepth() const {
    std::int32_t depth = 0;
    for (const Widget* w = parent_; w != nullptr; w = w->parent_)
        ++depth;
    return depth;
}

std::int32_t Widget::CountVisibleChildren() const {
    return static_cast<std::int32_t>(std::count_if(children_.begin(), children_.end(), [](const Widget* c) {
        return c->IsShownWithAncestors() && c->IsVisible();
    }));
}

bool Widget::DispatchEvent(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    // A filter that returns true keeps the event from OnInput. False says only that it was not
    // filtered, whatever OnInput did with it.
    if (FilterEvent(code, data)) return true;
    OnInput(code, data);
    return false;
}

std::u16string Widget::Describe() const {
    std::u16string text(StyleName());
    const auto number = [](std::int32_t v) {
        const std::string s = std::to_string(v);
        // Digits and the minus sign are ASCII, so widening them one by one is enough.
        return std::u16string(s.begin(), s.end());
    };
    text += u"#" + name_ + u"; pos:" + number(position_.x) + u"," + number(position_.y) + u"; size:" +
            number(size_.width) + u"," + number(size_.height);
    if (!styleClass_.empty()) text += u"; style " + GP::WidenToWString(styleClass_.data(), styleClass_.size());
    return text;
}

std::weak_ptr<Widget* const> Widget::GetLifeToken() {
    // Made on first use and shared by later calls. The token owns a pointer, not the widget:
    // locking it does not keep the widget alive.
    if (!life_) life_ = std::make_shared<Widget* const>(this);
    return life_;
}

std::u16string Widget::GetPath() const {
    std::vector<const Widget*> chain;
    for (const Widget* w = this; w != nullptr; w = w->parent_)
        chain.push_back(w);
    std::u16string path;
    // The chain was gathered from the widget upwards and is read backwards, giving "root > panel >
    // ok".
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += u" > ";
        path += (*it)->name_;
    }
    return path;
}

std::u16string Widget::GetIndent() const {
    return std::u16string(static_cast<std::size_t>(GetDepth()), u' ');
}

void Widget::SetPaneLink(Pane* pane) {
    if (pane_ == pane) return;
    // Links this widget alone; SetPaneRecursive is the one that reaches the children.
    pane_ = pane;
    flags_ |= WidgetFlag::RestylePending;
    ForgetInStyleCaches();
}

void Widget::ForgetInStyleCaches() {
    // Every living sheet, not only the registry's: a Pane's or a widget's own sheet keeps candidates as well, and
    // they would still be those of the old style class.
    ForgetWidgetInAllStyleSheets(this);
}

} // namespace MV::MWL
