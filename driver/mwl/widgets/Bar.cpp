/*
 * Places the children of a row or column along one axis and sizes the container from them. Layout
 * runs the size policy, gives the stretch child what the others leave, and then ArrangeChildren
 * walks the children with a running offset. The Fit and Adopt routines measure the children and
 * change the container's own size or limits; the Use methods choose through SetMode which of them
 * run before and after placing. A direction outside the four known values places nothing.
 */
#include "driver/mwl/widgets/Bar.h"

#include <algorithm>
#include <climits>

namespace MV::MWL {

void Bar::Init(std::int32_t direction, const char* styleClass) {
    SetDirection(direction);
    paintFunction = [this](const Bar& bar, PaintContext& context) { panel.Draw(bar, context); };
    MarkDirty();
    SetStyleName(styleClass);
}

void Bar::SetDirection(std::int32_t direction) {
    if (direction == direction_) return;
    direction_ = direction;
    Invalidate();
}

void Bar::SetSpacing(std::int32_t spacing) {
    spacing = std::max(spacing, 0);
    if (spacing == spacing_) return;
    spacing_ = spacing;
    Invalidate();
}

void Bar::SetStretchChild(std::int32_t index) {
    // The index is not checked against the children. Layout looks it up on each run and leaves out
    // the stretch step when there is no such child.
    if (index == stretch_) return;
    stretch_ = index;
    Invalidate();
}

std::int32_t Bar::GetLength() const {
    if (IsHorizontal()) return GetWidth();
    if (IsVertical()) return GetHeight();
    return 0;
}

void Bar::SetLength(std::int32_t length) {
    if (IsHorizontal())
        SetSize(length, GetHeight());
    else if (IsVertical())
        SetSize(GetWidth(), length);
}

void Bar::ApplyStyle() {
    bool found = false;
    // The current spacing is the fallback of the lookup, and without a rule the value set by code
    // stays. The field is written directly, so no Invalidate is requested from here.
    const std::int32_t spacing = LookupStyleInt("spacing", spacing_, found);
    if (found) spacing_ = spacing;
    Widget::ApplyStyle();
}

void Bar::SetWidth(std::int32_t width) {
    // A length that follows the content must not be overwritten from outside. For example, a row
    // sets the height of each child it places; a column inside it that follows its content ignores
    // that height and keeps the fitted one.
    if (lengthFollowsContent_ && IsHorizontal()) return;
    Widget::SetWidth(width);
}

void Bar::SetHeight(std::int32_t height) {
    if (lengthFollowsContent_ && !IsHorizontal()) return;
    Widget::SetHeight(height);
}

void Bar::Layout() {
    // The policy comes first because it may change this container's size, from which the stretch
    // length is worked out below.
    if (sizePolicy_) sizePolicy_(*this);
    Widget* stretch = GetChild(stretch_);
    if (stretch != nullptr && (IsHorizontal() || IsVertical())) {
        const GP::Rect& m = GetMargins();
        const GP::Rect& so = stretch->GetOuterMargins();
        // Each other child brings one spacing with it, which is the number of gaps once the
        // stretch child is counted too. With width 200, no margins, spacing 10 and two others of
        // width 40, others is 100 and the stretch child gets 100: 40 + 10 + 100 + 10 + 40 = 200.
        std::int32_t others = 0;
        for (Widget* child : GetChildren()) {
            if (child == stretch || !Participates(*child)) continue;
            const GP::Rect& o = child->GetOuterMargins();
            others += IsHorizontal() ? o.left + child->GetWidth() + spacing_ + o.right
                                     : o.bottom + o.top + spacing_ + child->GetHeight();
        }
        if (IsHorizontal())
            stretch->SetSize(GetWidth() - m.right - m.left - so.right - so.left - others, stretch->GetHeight());
        else
            stretch->SetSize(stretch->GetWidth(), GetHeight() - m.bottom - m.top - so.bottom - so.top - others);
    }
    ArrangeChildren(direction_, spacing_);
}

void Bar::ArrangeChildren(std::int32_t direction, std::int32_t spacing) {
    const GP::Rect& m = GetMargins();
    const GP::Point offset = GetScrollOffset();
    const std::int32_t contentWidth = GetWidth() - m.left - m.right;
    const std::int32_t contentHeight = GetHeight() - m.top - m.bottom;
    // The offset runs inside the margins: they reduce the content size but are not added to the
    // child positions. The two reverse directions start at the far end and count down.
    std::int32_t run = 0;
    if (direction == BarDirection::BottomToTop) run = contentHeight;
    if (direction == BarDirection::RightToLeft) run = contentWidth;
    for (Widget* child : GetChildren()) {
        if (!Participates(*child)) continue;
        const GP::Rect& o = child->GetOuterMargins();
        const std::int32_t rowHeight = GetHeight() - m.bottom - m.top - offset.y - o.bottom - o.top;
        const std::int32_t columnWidth = GetWidth() - m.right - offset.x - m.left - o.right - o.left;
        switch (direction) {
        case BarDirection::LeftToRight:
            child->SetPosition(run + o.left, o.top);
            child->SetHeight(rowHeight);
            run += o.left + child->GetWidth() + o.right + spacing;
            break;
        case BarDirection::TopToBottom:
            child->SetPosition(o.left, run + o.top);
            child->SetWidth(columnWidth);
            run += o.top + child->GetHeight() + o.bottom + spacing;
            break;
        case BarDirection::BottomToTop:
            // A position is the top left corner, so the offset moves back by the whole outer
            // height before the child is placed. With a content height of 100, a child of height
            // 20 and outer margins of 2, run becomes 76 and the child goes to 78, ending 2 above
            // the bottom.
            run -= o.bottom + o.top + child->GetHeight();
            child->SetPosition(o.left, run + o.top);
            child->SetWidth(columnWidth);
            run -= spacing;
            break;
        case BarDirection::RightToLeft:
            run -= child->GetWidth() + o.right + o.left;
            child->SetPosition(run + o.left, o.top);
            child->SetHeight(rowHeight);
            run -= spacing;
            break;
        default:
            return;
        }
    }
}

std::int32_t Bar::GetContentLength(bool withMargins) const {
    if (!IsHorizontal() && !IsVertical()) return 0;
    const GP::Rect& m = GetMargins();
    // Starts one spacing below zero because each child adds one behind it. Three children of
    // length 20 with spacing 5 give -5 + 75 = 70. With no child to count, the result is the
    // negative spacing plus any margins asked for.
    std::int32_t length = -spacing_;
    if (withMargins) length += IsHorizontal() ? m.left + m.right : m.top + m.bottom;
    for (const Widget* child : GetChildren()) {
        if (!Participates(*child) || !child->IsVisible()) continue;
        const GP::Rect& o = child->GetOuterMargins();
        length += IsHorizontal() ? o.left + child->GetWidth() + spacing_ + o.right
                                 : o.top + child->GetHeight() + spacing_ + o.bottom;
    }
    return length;
}

std::int32_t Bar::GetFixedLength() const {
    if (!IsHorizontal() && !IsVertical()) return 0;
    const GP::Rect& m = GetMargins();
    std::int32_t length = (IsHorizontal() ? m.left + m.right : m.top + m.bottom) - spacing_;
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        const Widget* child = GetChild(i);
        if (!Participates(*child)) continue;
        // The stretch child counts with its gap but without its length and outer margins, so the
        // result is what the container needs around it. Children of 20 and 30 beside a stretch
        // child, with spacing 5 and no margins, give 60.
        if (i == stretch_) {
            length += spacing_;
            continue;
        }
        const GP::Rect& o = child->GetOuterMargins();
        length += IsHorizontal() ? o.left + child->GetWidth() + spacing_ + o.right
                                 : o.top + child->GetHeight() + spacing_ + o.bottom;
    }
    return length;
}

void Bar::FitLengthToContent() {
    const std::int32_t length = GetContentLength(true);
    if (IsHorizontal())
        Widget::SetSize(length, GetHeight());
    else if (IsVertical())
        Widget::SetSize(GetWidth(), length);
}

void Bar::FitCrossToLargestChild() {
    std::int32_t cross = 0;
    for (const Widget* child : GetChildren()) {
        // Tests visibility and not Participates, so a child with the SkippedByBar flag still
        // counts for the cross size although it is not placed.
        if (!child->IsShownWithAncestors()) continue;
        const GP::Rect& o = child->GetOuterMargins();
        cross = std::max(cross,
                         IsHorizontal() ? child->GetHeight() + o.top + o.bottom : child->GetWidth() + o.left + o.right);
    }
    const GP::Rect& m = GetMargins();
    if (IsHorizontal())
        SetSize(GetWidth(), cross + m.bottom + m.top);
    else
        SetSize(m.right + m.left + cross, GetHeight());
}

// Narrows the cross limits to the range that suits the participating children, with their outer
// margins and the own margins added. Children with limits 20 to 50 and 30 to none, with own
// margins of 4 in total, give a minimum of 34 and a maximum of 54. The limits along the direction
// stay as they are.
void Bar::AdoptChildLimits() {
    std::int32_t largestMinimum = 0;
    std::int32_t smallestMaximum = INT_MAX;
    bool anyMaximum = false;
    for (const Widget* child : GetChildren()) {
        if (!Participates(*child)) continue;
        const GP::Rect& o = child->GetOuterMargins();
        const std::int32_t outer = IsHorizontal() ? o.top + o.bottom : o.left + o.right;
        const std::int32_t minimum = IsHorizontal() ? child->GetMinimumSize().height : child->GetMinimumSize().width;
        const std::int32_t maximum = IsHorizontal() ? child->GetMaximumSize().height : child->GetMaximumSize().width;
        largestMinimum = std::max(largestMinimum, minimum + outer);
        // A maximum of 0 or less means no limit and must not enter the smallest maximum.
        if (maximum > 0) {
            anyMaximum = true;
            smallestMaximum = std::min(smallestMaximum, maximum + outer);
        }
    }
    const GP::Rect& m = GetMargins();
    const std::int32_t own = IsHorizontal() ? m.top + m.bottom : m.left + m.right;
    const WidgetSize minimum = GetMinimumSize();
    const WidgetSize maximum = GetMaximumSize();
    if (anyMaximum) {
        // No size suits all the children when one's maximum lies below another's minimum; the
        // container then keeps the limits it had.
        if (smallestMaximum < largestMinimum) return;
        if (IsHorizontal()) {
            SetMinimumSize(minimum.width, largestMinimum + own);
            SetMaximumSize(maximum.width, smallestMaximum + own);
        } else {
            SetMinimumSize(largestMinimum + own, minimum.height);
            SetMaximumSize(smallestMaximum + own, maximum.height);
        }
    } else if (largestMinimum >= 1) {
        if (IsHorizontal())
            SetMinimumSize(minimum.width, largestMinimum + own);
        else
            SetMinimumSize(largestMinimum + own, minimum.height);
    }
}

void Bar::FitCrossToChild(std::int32_t index) {
    const Widget* child = GetChild(index);
    if (child == nullptr) return;
    const GP::Rect& m = GetMargins();
    const GP::Rect& o = child->GetOuterMargins();
    if (IsHorizontal())
        SetSize(GetWidth(), child->GetHeight() + m.bottom + m.top + o.bottom + o.top);
    else
        SetSize(child->GetWidth() + m.right + o.right + m.left + o.left, GetHeight());
}

void Bar::EqualizeChildren() {
    std::int32_t count = 0;
    for (const Widget* child : GetChildren())
        if (Participates(*child)) ++count;
    // Without a participating child there is nothing to resize, and the division below would be by
    // zero.
    if (count == 0) return;
    const std::int32_t each = (GetContentLength(false) - spacing_ * (count + 1)) / count;
    for (Widget* child : GetChildren()) {
        if (!Participates(*child)) continue;
        const GP::Rect& o = child->GetOuterMargins();
        if (IsHorizontal())
            child->SetSize(each - o.left - o.right, child->GetHeight());
        else
            child->SetSize(child->GetWidth(), each - o.top - o.bottom);
    }
}

void Bar::FitCrossAndLength() {
    FitCrossToLargestChild();
    FitLengthToContent();
}

void Bar::AdoptLimitsAndFitLength() {
    AdoptChildLimits();
    FitLengthToContent();
}

void Bar::SetMode(SizePolicy policy, LayoutHook hook, bool followsContent) {
    // An empty policy keeps the one set before, while the hook and the flag are replaced.
    // UseContentLength after UseChildLimits therefore still runs AdoptChildLimits before placing.
    if (policy) sizePolicy_ = std::move(policy);
    layoutHook = std::move(hook);
    lengthFollowsContent_ = followsContent;
    Invalidate();
}

void Bar::UseChildLimits() {
    // The same routine runs on both sides of placing, because updating the children in between may
    // change what it measures.
    SetMode(&Bar::AdoptChildLimits, &Bar::AdoptChildLimits, false);
}
void Bar::UseLargestChildCross() {
    SetMode(&Bar::FitCrossToLargestChild, &Bar::FitCrossToLargestChild, false);
}
void Bar::UseContentLength() {
    SetMode(nullptr, &Bar::FitLengthToContent, true);
}
void Bar::UseLargestChildCrossAndContentLength() {
    // The cross size is fitted before placing, since the children receive their cross size from
    // it. The length is fitted afterwards, from the lengths the updated children ended up with.
    SetMode(&Bar::FitCrossToLargestChild, &Bar::FitLengthToContent, true);
}
void Bar::UseChildLimitsAndContentLength() {
    SetMode(&Bar::AdoptChildLimits, &Bar::FitLengthToContent, true);
}

} // namespace MV::MWL
