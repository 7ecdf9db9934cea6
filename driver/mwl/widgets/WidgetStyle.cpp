// The widget's side of styling and of the Pane's update pass: the lookups along the chain of stylesheets, the base
// style hook, realization, visible rectangles, the collection of the area to repaint, the shape and the paint walk.

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/paint/PaintContext.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"
#include "driver/mwl/widgets/Pane.h"
#include "driver/mwl/widgets/Widget.h"

#include "uia/picture/Painter.h"

#include <algorithm>

namespace MV::MWL {
namespace {

// The widget's own sheet, its ancestors' from the parent up, then at the root the Pane's.
template <typename F>
void WalkStyleChain(const Widget& widget, F&& visit) {
    // The root is remembered because the Pane's sheet is read through it, which also works for a
    // widget whose own pane_ is not set yet. visit returns true to stop the walk, so the nearest
    // sheet can win.
    const Widget* w = &widget;
    const Widget* root = w;
    for (; w != nullptr; w = w->GetParent()) {
        root = w;
        if (StyleSheet* sheet = w->GetStyleRules())
            if (visit(*sheet)) return;
    }
    if (Pane* pane = root->GetPane())
        if (StyleSheet* sheet = pane->GetStyleSheet()) (void)visit(*sheet);
}

GP::Rect Intersect(const GP::Rect& a, const GP::Rect& b) {
    // Every empty result becomes the zero rectangle, so ComputeVisibleRect, which compares with
    // ==, sees no change between two empty rectangles at different places.
    if (a.IsEmpty() || b.IsEmpty()) return {};
    const GP::Rect r = a.Intersection(b);
    return r.IsEmpty() ? GP::Rect{} : r;
}

} // namespace

// Each sheet matches its selectors against this widget, even a sheet that belongs to an ancestor,
// and the first sheet with a value ends the walk.
const StyleDeclaration* Widget::FindStyleValue(const char* property) const {
    const StyleDeclaration* found = nullptr;
    WalkStyleChain(*this, [&](StyleSheet& sheet) {
        found = sheet.FindValue(*this, property);
        return found != nullptr;
    });
    return found;
}

StyleSheet* Widget::FindStyleRules() const {
    StyleSheet* found = nullptr;
    WalkStyleChain(*this, [&](StyleSheet& sheet) {
        found = &sheet;
        return true;
    });
    return found;
}

StyleSheet* Widget::FindRulesWithProperty(const char* property) const {
    StyleSheet* found = nullptr;
    WalkStyleChain(*this, [&](StyleSheet& sheet) {
        if (sheet.FindValue(*this, property) == nullptr) return false;
        found = &sheet;
        return true;
    });
    return found;
}

void Widget::CollectStyleRules(const char* property, std::vector<const StyleRule*>& rules) const {
    WalkStyleChain(*this, [&](StyleSheet& sheet) {
        sheet.CollectValues(*this, property, rules);
        return false;
    });
}

// The nearest declaration decides even when it is not an integer: the fallback is then returned
// and sheets farther up are not asked.
std::int32_t Widget::LookupStyleInt(const char* property, std::int32_t fallback, bool& found) const {
    const StyleDeclaration* d = FindStyleValue(property);
    const std::int32_t* value = d ? d->AsInt() : nullptr;
    found = value != nullptr;
    return found ? *value : fallback;
}

// The plain property sets all four sides and the side properties then replace single ones: margin
// 4 with margin-left 10 gives 10 on the left and 4 elsewhere. Each name is looked up along the
// whole chain, so a side value from an ancestor's sheet beats a plain value from the widget's own.
// Sides that nothing sets keep what box held on entry.
void Widget::ReadBoxStyle(GP::Rect& box, const std::string& property) const {
    bool found = false;
    const std::int32_t all = LookupStyleInt(property.c_str(), 0, found);
    if (found) box = {all, all, all, all};
    box.left = LookupStyleInt((property + "-left").c_str(), box.left, found);
    box.right = LookupStyleInt((property + "-right").c_str(), box.right, found);
    box.top = LookupStyleInt((property + "-top").c_str(), box.top, found);
    box.bottom = LookupStyleInt((property + "-bottom").c_str(), box.bottom, found);
}

UIA::Font* Widget::GetFont() const {
    const StyleDeclaration* d = FindStyleValue("font");
    if (d != nullptr && d->unit == ValueUnit::Font)
        if (UIA::Font* const* font = std::get_if<UIA::Font*>(&d->value); font && *font && (*font)->IsValid())
            return *font;
    // A font that could not be made falls back to the default one.
    WidgetResources* resources = GetWidgetResources();
    return resources ? resources->GetDefaultFont() : nullptr;
}

// The order matters: the limits come first, then width and height as equal limits, then a picture,
// each replacing what came before. A property that no sheet sets leaves its field as it was, so a
// value from an earlier style stays.
void Widget::ApplyStyle() {
    ReadBoxStyle(margins_, "margin");
    ReadBoxStyle(outerMargins_, "outer-margin");
    bool found = false;
    minimum_.width = LookupStyleInt("min-width", minimum_.width, found);
    maximum_.width = LookupStyleInt("max-width", maximum_.width, found);
    minimum_.height = LookupStyleInt("min-height", minimum_.height, found);
    maximum_.height = LookupStyleInt("max-height", maximum_.height, found);
    const std::int32_t width = LookupStyleInt("width", 0, found);
    if (found) minimum_.width = maximum_.width = width;
    const std::int32_t height = LookupStyleInt("height", 0, found);
    if (found) minimum_.height = maximum_.height = height;
    if (const StyleDeclaration* d = FindStyleValue("draw_foreground")) {
        if (const std::optional<bool> over = ReadStyleBool(*d)) {
            if (*over)
                flags_ = (flags_ | WidgetFlag::PaintsOverChildren) & ~WidgetFlag::PaintsUnderChildren;
            else
                flags_ = (flags_ | WidgetFlag::PaintsUnderChildren) & ~WidgetFlag::PaintsOverChildren;
        }
    }
    if (const StyleDeclaration* d = FindStyleValue("picture")) {
        UIA::Picture* const* picture = std::get_if<UIA::Picture*>(&d->value);
        if (picture != nullptr && *picture != nullptr) {
            bool included = false;
            if (const StyleDeclaration* inc = FindStyleValue("picture-includes-margin"))
                included = ReadStyleBool(*inc).value_or(false);
            const UIA::Picture& p = **picture;
            // With bit 0 clear the frame sets the height: a frame of 20 with margins of 3 and 3
            // gives 26, or 20 when picture-includes-margin is true. Bit 1 does the same for the
            // width.
            if ((p.GetFixedFlags() & 1) == 0)
                minimum_.height = maximum_.height =
                    p.GetFrameHeight() + (included ? 0 : margins_.top + margins_.bottom);
            if ((p.GetFixedFlags() & 2) == 0)
                minimum_.width = maximum_.width = p.GetFrameWidth() + (included ? 0 : margins_.left + margins_.right);
        }
    }
    SetSize(size_.width, size_.height);
    // Raised without a test, since a style can change the margins and leave the size alone.
    // UpdateTree takes the request after ApplyStyle, so the same pass serves it.
    relayout_.exchange(1);
    for (Widget* child : children_)
        child->ApplyStyle();
    if (pane_ != nullptr) pane_->OnWidgetRestyled(this);
    flags_ &= ~WidgetFlag::RestylePending;
}

// Null keeps the present class name but still asks for a restyle. The size is set to the minimum,
// so a size given before this call is lost.
void Widget::SetStyleName(const char* styleClass) {
    if (styleClass != nullptr) styleClass_ = styleClass;
    if (minimum_.width != kDefaultMinimumSize || minimum_.height != kDefaultMinimumSize)
        SetMinimumSize(kDefaultMinimumSize, kDefaultMinimumSize);
    SetSize(minimum_.width, minimum_.height);
    flags_ |= WidgetFlag::RestylePending;
    MarkDirty();
    if (pane_ != nullptr) pane_->RequestFullUpdate();
    ForgetInStyleCaches();
}

bool Widget::ComputeVisibleRect(const GP::Rect& clip, GP::Region& region, bool add) {
    if (parent_ != nullptr) {
        // The parent's absolute_ must already be current, so the walk goes from the root down. A
        // parent at 100 with left margin 4 and scroll offset -20 puts a child of position 6 at 90.
        absolute_ = {parent_->absolute_.x + parent_->margins_.left + parent_->contentOffset_.x + position_.x,
                     parent_->absolute_.y + parent_->margins_.top + parent_->contentOffset_.y + position_.y};
    } else {
        absolute_ = {0, 0};
    }
    const GP::Rect outline{absolute_.x, absolute_.y, absolute_.x + size_.width, absolute_.y + size_.height};
    const GP::Rect visible = Intersect(outline, clip);
    if (visible == visibleRect_) return false;
    if (add) {
        region.AddRect(visible);
        region.AddRect(visibleRect_);
    }
    visibleRect_ = visible;
    return true;
}

GP::Rect Widget::GetChildClip() const {
    const GP::Rect content{absolute_.x + margins_.left, absolute_.y + margins_.top,
                           absolute_.x + size_.width - margins_.right, absolute_.y + size_.height - margins_.bottom};
    // Cutting to visibleRect_ carries the clips of all ancestors down, so a child stays out of
    // their margins as well.
    return Intersect(content, visibleRect_);
}

void Widget::UpdateVisibleRectFromParent() {
    if (parent_ == nullptr) return;
    GP::Region unused;
    (void)ComputeVisibleRect(parent_->GetChildClip(), unused, false);
}

// Position, clip, enabled state and restyling flow from parent to child, while OnLayout and the
// shape are done on the way back up. A hidden widget stops the descent, so relayout requests below
// it wait until it is shown.
void Widget::UpdateTree(Pane* pane, const GP::Rect& clip, GP::Region& region) {
    if (IsShown()) {
        if (!HasFlag(WidgetFlag::Realized)) {
            SetPaneLink(pane);
            if (parent_ != nullptr) {
                if (parent_->IsShownWithAncestors())
                    flags_ |= WidgetFlag::AncestorsShown;
                else
                    flags_ &= ~WidgetFlag::AncestorsShown;
            }
            flags_ |= WidgetFlag::Realized;
            OnRealize(true);
            for (Widget* child : children_)
                if (child->IsShown()) child->SetRealized(pane, true, true);
        }
        if (parent_ != nullptr) {
            if (parent_->IsEnabled())
                flags_ |= WidgetFlag::AncestorsEnabled;
            else
                flags_ &= ~WidgetFlag::AncestorsEnabled;
        }
        if (HasFlag(WidgetFlag::RestylePending)) ApplyStyle();
        // Taken before Layout runs, so a request that Layout raises on this same widget stays for
        // a later pass.
        const bool relayout = TakeRelayoutRequest();
        // A widget that merely follows a moved parent recomputes its rectangle but adds nothing to
        // the region; only one with its own request does. MovedDuringPass hands the move on to the
        // children, so it must stay set until they are done.
        if (relayout || (parent_ != nullptr && parent_->HasFlag(WidgetFlag::MovedDuringPass))) {
            (void)ComputeVisibleRect(clip, region, relayout);
            flags_ |= WidgetFlag::MovedDuringPass;
        }
        if (pendingTimer_ != 0 && pane_ != nullptr) {
            pane_->StartTimer(this, pendingTimer_);
            pendingTimer_ = 0;
        }
        if (relayout) Layout();
        const GP::Rect childClip = GetChildClip();
        // A child's layout may add or remove siblings; walk a copy.
        const std::vector<Widget*> children = children_;
        // Only the pointer is compared, so a child removed meanwhile is skipped without being
        // touched; one added during this loop waits for a later pass.
        for (Widget* child : children)
            if (std::find(children_.begin(), children_.end(), child) != children_.end())
                child->UpdateTree(pane, childClip, region);
        if (relayout) OnLayout();
        flags_ &= ~WidgetFlag::MovedDuringPass;
    } else if (HasFlag(WidgetFlag::Realized) || pane_ != pane) {
        SetPaneLink(pane);
        if (HasFlag(WidgetFlag::Realized) && IsInFocusChain() && pane_ != nullptr) {
            pane_->ClearInputWidget();
            pane_->ClearFocusWidget();
        }
        if (HasFlag(WidgetFlag::Realized)) {
            flags_ &= ~WidgetFlag::Realized;
            OnRealize(false);
        }
        for (Widget* child : children_)
            child->SetRealized(pane, false, true);
    }
    UpdateShape();
}

// With force the caller answers for the state of the ancestors; otherwise a widget being realized
// reads it from its parent. OnRealize runs only on a real change, so repeating the call does not
// run it twice.
void Widget::SetRealized(Pane* pane, bool realized, bool force) {
    SetPaneLink(pane);
    if (force) {
        if (realized)
            flags_ |= WidgetFlag::AncestorsShown;
        else
            flags_ &= ~WidgetFlag::AncestorsShown;
    } else if (realized && parent_ != nullptr) {
        if (parent_->IsShownWithAncestors())
            flags_ |= WidgetFlag::AncestorsShown;
        else
            flags_ &= ~WidgetFlag::AncestorsShown;
    }
    if (realized != HasFlag(WidgetFlag::Realized)) {
        if (realized) {
            flags_ |= WidgetFlag::Realized;
        } else {
            if (pane_ != nullptr && IsInFocusChain()) {
                pane_->ClearInputWidget();
                pane_->ClearFocusWidget();
            }
            flags_ &= ~WidgetFlag::Realized;
        }
        OnRealize(realized);
    }
    // Going away reaches every child, but a hidden child is not realized with its parent;
    // UpdateTree does that once it is shown.
    for (Widget* child : children_)
        if (!realized || child->IsShown()) child->SetRealized(pane, realized, true);
}

void Widget::CollectDirtyRegion(GP::Region& region) {
    const std::uint32_t bits = TakeDirtyBits();
    GP::Region scratch;
    const int mode = GetDirtyMode(scratch, bits);
    const GP::Rect outline{absolute_.x, absolute_.y, absolute_.x + size_.width, absolute_.y + size_.height};
    bool full = false;
    if (mode == 1) {
        region.AddRect(outline);
        full = true;
    } else if (mode == 2) {
        // The region from GetDirtyMode is in widget coordinates, like dirtyRegion_: a rectangle
        // 0,0,10,10 in a widget at 100,50 becomes 100,50,110,60.
        scratch.Offset(absolute_.x, absolute_.y);
        RegionUnion(region, region, scratch);
    } else if (bits != 0) {
        region.AddRect(outline);
        full = true;
    } else if (!dirtyRegion_.IsEmpty()) {
        GP::Region moved = dirtyRegion_;
        moved.Offset(absolute_.x, absolute_.y);
        RegionUnion(region, region, moved);
    }
    dirtyRegion_.Clear();
    for (Widget* child : children_) {
        if (!child->IsShown() && !child->HasFlag(WidgetFlag::Realized)) continue;
        // The outline already stands for the children, so their own requests are dropped instead
        // of collected.
        if (full)
            child->ClearDirtyTree();
        else
            child->CollectDirtyRegion(region);
    }
}

void Widget::ClearDirtyTree() {
    (void)TakeDirtyBits();
    dirtyRegion_.Clear();
    for (Widget* child : children_)
        if (child->IsShown() || child->HasFlag(WidgetFlag::Realized)) child->ClearDirtyTree();
}

// The result is in Pane coordinates. The two flags win over the union of the children's shapes,
// and a false answer leaves region untouched.
bool Widget::GetShape(GP::Region& region) {
    if (visibleRect_.IsEmpty()) return false;
    if (HasFlag(WidgetFlag::ShapeIsVisibleRect)) {
        region.SetRect(visibleRect_);
        return true;
    }
    if (HasFlag(WidgetFlag::ShapeIsContentBox)) {
        const GP::Rect inner{visibleRect_.left + margins_.left, visibleRect_.top + margins_.top,
                             visibleRect_.right - margins_.right, visibleRect_.bottom - margins_.bottom};
        region.SetRect(inner.IsEmpty() ? GP::Rect{} : inner);
        return true;
    }
    if (!shape_.IsEmpty()) {
        shape_.CopyTo(region);
        return true;
    }
    return false;
}

// The children's shapes must be current, which is why UpdateTree calls this last. A container
// without shape flags thus answers GetShape with the joined shapes of its children.
void Widget::UpdateShape() {
    shape_.Clear();
    for (Widget* child : children_) {
        GP::Region piece;
        if (child->GetShape(piece)) RegionUnion(shape_, shape_, piece);
    }
}

void Widget::PaintPass(UIA::Painter& painter, PaintContext& context) {
    painter.PushOrigin(absolute_);
    Paint(context);
    painter.PopClip();
    painter.PopOrigin();
}

// Returning early leaves out the whole subtree, not just this widget. Children paint in list
// order, so a later one covers an earlier one, and those outside the region are skipped.
void Widget::Paint(UIA::Painter& painter, const GP::Region& region) {
    if (visibleRect_.IsEmpty() || !IsShown() || !IsVisible()) return;
    PaintContext context(painter, region, visibleRect_);
    if (HasFlag(WidgetFlag::PaintsUnderChildren)) PaintPass(painter, context);
    for (Widget* child : children_)
        if (region.TestRect(child->visibleRect_) != GP::RegionTest::Outside) child->Paint(painter, region);
    // A widget with both paint flags paints twice; passBits lets its Paint tell the second pass
    // from the first.
    if (HasFlag(WidgetFlag::PaintsOverChildren)) {
        context.passBits = PaintContext::kAfterChildren;
        PaintPass(painter, context);
    }
}

} // namespace MV::MWL
