/*
 * Keeps a scrolled list of row widgets in step with a scrollbar, a current row and a drop
 * indicator. Keys, the wheel and drag scrolling change the scrollbar's value; its handler
 * invalidates the list, and Vector's Layout then binds rows from that value and updates rowsInUse_
 * and rowsAreFocusScopes_, which the code here reads. A child's index in rows_ is the row number
 * in all-rows mode; otherwise the scroll position has to be added. Row drags carry a row number
 * under a format id made for this one list.
 */
#include "driver/mwl/controls/VectorBase.h"

#include "driver/mwl/widgets/Pane.h"

#include "uia/keys/KeyCodes.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace MV::MWL {

namespace {
constexpr std::uint32_t kKeyMask = 0x1FFFF;
// The gap bar reaches this far before the row it precedes, and is this much thicker than the spacing.
constexpr std::int32_t kGapBarLead = 2;
constexpr std::int32_t kGapBarExtra = 4;
// A row drag resting this close to the far end of the last row scrolls on.
constexpr std::int32_t kDragScrollZone = 4;

bool AlongX(const Bar& bar) {
    return bar.GetDirection() == BarDirection::LeftToRight || bar.GetDirection() == BarDirection::RightToLeft;
}
} // namespace

VectorBase::VectorBase() {
    rows_ = new Bar();
    scrollbar_ = new Scrollbar();
    dropIndicator_ = new Label();
    SetDirection(BarDirection::LeftToRight);
    AddChild(rows_, u"widgets");
    rows_->SetDirection(BarDirection::TopToBottom);
    AddChild(scrollbar_, u"scrollbar");
    scrollbar_->onValueChanged = [this](std::int32_t) {
        Invalidate();
        if (onScrolled) onScrolled();
    };
    scrollbar_->SetShown(false);
    AddChild(dropIndicator_, u"draglabel");
    dropIndicator_->SetFlags(WidgetFlag::SkippedByBar, WidgetFlag::DeferredGeometry);
    dropIndicator_->SetVisible(false);
    dropIndicator_->SetEnabled(false);
    SetStretchChild(0);
    // The object's address makes the format name different for any two lists alive together, so a
    // row dragged out of one does not match the drop handler of another.
    std::ostringstream name;
    name << "VectorBase.RowDraggingInsideFormat." << static_cast<const void*>(this);
    dragFormatId_ = UIA::GetInternalFormatId(name.str());
}

VectorBase::~VectorBase() {
    onCurrentChanged = nullptr;
    onSelectAll = nullptr;
    onScrolled = nullptr;
}

VectorBase& VectorBase::Init(bool horizontal, const char* styleClass) {
    // The outer bar runs across the rows: for a horizontal list the rows go left to right and the
    // scrollbar lies below them.
    Bar::Init(horizontal ? BarDirection::TopToBottom : BarDirection::LeftToRight, styleClass);
    scrollbar_->Init(horizontal, 128, 1, styleClass);
    scrollbar_->SetAutoHide(true);
    rows_->Init(horizontal ? BarDirection::LeftToRight : BarDirection::TopToBottom, styleClass);
    dropIndicator_->Init(u"", styleClass);
    dropIndicator_->SetMinimumSize(0, 0); // a gap bar is thinner than a widget's default minimum
    const WidgetSize bar = scrollbar_->GetSize();
    SetMinimumSize(bar.width, bar.height);
    SetFlags(WidgetFlag::FocusScope);
    SetSize(bar.width, bar.height);
    return *this;
}

void VectorBase::SetAllRows(bool on) {
    allRows_ = on;
    Invalidate();
}

void VectorBase::SetFillPastEnd(bool on) {
    fillPastEnd_ = on;
    Invalidate();
}

bool VectorBase::ScrollsAlongX() const {
    return AlongX(*scrollbar_);
}
bool VectorBase::RowsAlongX() const {
    return AlongX(*rows_);
}

void VectorBase::EnsureVisible(std::int32_t index) {
    const std::int32_t position = GetScrollPosition();
    if (position <= index && index < position + GetPageSize()) return;
    // BindRows takes the pending index and corrects the value set below. Starting from the far end
    // puts an earlier row first in view; starting from 0 puts a later row last, so index 20 with a
    // page of 5 ends at value 16, showing 16 to 20.
    pendingIndex_ = index;
    scrollbar_->SetValue(index < position ? scrollbar_->GetRange() : 0, true);
    Invalidate();
}

// Expects a clamped index, or -1 for an empty list. With notify set, the owner is told even when
// the index has not changed.
void VectorBase::MakeCurrent(std::int32_t index, bool extend, bool notify) {
    current_ = index;
    scrollbar_->ScrollIntoView(current_);
    if (notify && onCurrentChanged) onCurrentChanged(current_, extend);
    Invalidate();
}

void VectorBase::SetCurrent(std::int32_t index, bool extend, bool notify) {
    const std::int32_t total = scrollbar_->GetRange();
    // When the rows take no focus the list just scrolls, and onCurrentChanged is not called. In an
    // empty list total - 1 is -1, so current_ becomes -1 whatever the index.
    if (!rowsAreFocusScopes_) {
        current_ = std::min(total - 1, std::max(index, 0));
        scrollbar_->SetValue(index, true);
        return;
    }
    MakeCurrent(std::min(total - 1, std::max(index, 0)), extend, notify);
}

void VectorBase::MoveCurrent(std::int32_t delta, bool extend) {
    if (!rowsAreFocusScopes_) {
        scrollbar_->SetValue(GetScrollPosition() + delta, true);
        return;
    }
    UpdateCurrent();
    const std::int32_t total = scrollbar_->GetRange();
    std::int32_t target = current_ + delta;
    if (current_ == -1) target = delta > 0 ? 0 : total - 1;
    const std::int32_t step = delta < 0 ? -1 : 1;
    const std::int32_t base = allRows_ ? 0 : GetScrollPosition();
    // Steps over rows that take no focus. In a virtual list at position 10, row 13 is child 3; a
    // row without a widget ends the search, and a target that runs off either end is clamped
    // below.
    while (target > 0 && target < total) {
        const Widget* row = rows_->GetChild(target - base);
        if (row == nullptr || row->HasFlag(WidgetFlag::FocusScope)) break;
        target += step;
    }
    MakeCurrent(std::min(total - 1, std::max(target, 0)), extend, true);
}

// Derives current_ from the focused row; it becomes -1 when no bound row has the focus. Children
// from rowsInUse_ on are hidden leftovers and are not asked.
void VectorBase::UpdateCurrent() {
    const std::int32_t base = allRows_ ? 0 : GetScrollPosition();
    current_ = -1;
    for (std::int32_t i = 0; i < rowsInUse_; ++i) {
        const Widget* row = rows_->GetChild(i);
        if (row != nullptr && row->IsFocused()) {
            current_ = i + base;
            return;
        }
    }
}

std::int32_t VectorBase::GetCurrentIndex() {
    UpdateCurrent();
    return current_ >= 0 && current_ < rowsInUse_ ? current_ : -1;
}

bool VectorBase::OnKey(std::uint32_t code, void* data) {
    if (code != UIA::Event::KeyDown || data == nullptr) return false;
    const std::uint32_t full = static_cast<const UIA::KeyEventData*>(data)->key;
    const bool extend = (full & UIA::Modifier::Shift) != 0;
    const std::int32_t total = scrollbar_->GetRange();
    const bool across = ScrollsAlongX();
    switch (full & kKeyMask) {
    case UIA::Key::Home:
        if (rowsAreFocusScopes_)
            MakeCurrent(total == 0 ? -1 : 0, extend, true);
        else {
            current_ = total == 0 ? -1 : 0;
            scrollbar_->SetValue(0, true);
        }
        return true;
    case UIA::Key::End:
        SetCurrent(total - 1, extend, true);
        return true;
    case UIA::Key::PageUp:
    case UIA::Key::PageDown:
        // A list that scrolls sideways leaves the vertical keys unhandled, and a vertical one the
        // Left and Right keys.
        if (across) return false;
        MoveCurrent((full & kKeyMask) == UIA::Key::PageUp ? -GetPageSize() : GetPageSize(), extend);
        return true;
    case UIA::Key::Up:
    case UIA::Key::Down:
        if (across) return false;
        MoveCurrent((full & kKeyMask) == UIA::Key::Up ? -1 : 1, extend);
        return true;
    case UIA::Key::Left:
    case UIA::Key::Right:
        if (!across) return false;
        MoveCurrent((full & kKeyMask) == UIA::Key::Left ? -1 : 1, extend);
        return true;
    case 'A':
        if ((full & UIA::Modifier::Ctrl) == 0) return false;
        if (onSelectAll) onSelectAll();
        return true;
    default:
        return false;
    }
}

void VectorBase::OnWheel(const WheelData& data) {
    if (ScrollsAlongX()) return; // taken, not passed on
    scrollbar_->ScrollBy(data.notches);
    Invalidate();
}

void VectorBase::OnTimer() {
    // The first step comes after the hover delay set in OnRowDragOver, later ones at the repeat
    // interval. Once dragScroll_ is 0 the timer is not set again.
    if (dragScroll_ == 0) return;
    SetTimer(GetRepeatInterval());
    scrollbar_->ScrollBy(dragScroll_);
}

void VectorBase::EnableRowDragging(std::uint32_t effects, DropFunction drop) {
    auto handler = std::make_shared<DETAIL::tInternalFunction<RowDraggingInsideFormat>>();
    handler->typeId = dragFormatId_;
    handler->leave = [this] { OnRowDragLeave(); };
    handler->request = [this, effects](UIA::DragDropRequestEventData& data, RowDraggingInsideFormat&) {
        return OnRowDragOver(&data, effects);
    };
    handler->receive = [this, drop = std::move(drop)](UIA::DragDropReceiveEventData& data,
                                                      RowDraggingInsideFormat& payload) {
        return OnRowDrop(&data, payload, drop);
    };
    AddInternalFunction(std::move(handler));
}

std::uint32_t VectorBase::StartRowDrag(std::uint32_t allowedEffects, std::int32_t row) {
    RowDraggingInsideFormat payload(dragFormatId_, row);
    UIA::WindowBase* window = GetPane() != nullptr ? GetPane()->GetWindow() : nullptr;
    return UIA::DragDropManager::StartInternalDrag(&payload, allowedEffects, window);
}

// Returns a gap among the bound widgets, 0 to rowsInUse_, not a row number of the data. With three
// rows 20 high at 0, 20 and 40 the middles are 10, 30 and 50: 25 gives 1, 35 gives 2 and 60 gives
// 3.
std::int32_t VectorBase::RowIndexAt(GP::Point p) const {
    const bool x = RowsAlongX();
    std::int32_t i = 0;
    for (; i < rowsInUse_; ++i) {
        const Widget* row = rows_->GetChild(i);
        if (row == nullptr) break;
        const std::int32_t middle =
            x ? row->GetPosition().x + row->GetWidth() / 2 : row->GetPosition().y + row->GetHeight() / 2;
        if (middle > (x ? p.x : p.y)) break;
    }
    return i;
}

GP::Point VectorBase::ToRows(GP::Point p) const {
    const GP::Rect& m = GetMargins();
    return {p.x - m.left - rows_->GetPosition().x, p.y - m.top - rows_->GetPosition().y};
}

bool VectorBase::RowsInnerAreaContains(GP::Point q) const {
    const GP::Rect& m = rows_->GetMargins();
    const std::int32_t right = rows_->GetWidth() - m.right;
    const std::int32_t bottom = rows_->GetHeight() - m.bottom;
    if (right <= m.left || bottom <= m.top) return false;
    return q.x >= m.left && q.x < right && q.y >= m.top && q.y < bottom;
}

std::int32_t VectorBase::InsertionIndexAt(GP::Point p) const {
    const GP::Point q = ToRows(p);
    return RowsInnerAreaContains(q) ? RowIndexAt(q) : -1;
}

// Takes a point of the Pane and, unlike InsertionIndexAt, has no -1: a point before the first row
// gives the first gap, one past the last row the last gap.
std::int32_t VectorBase::InsertionIndexAtPanePoint(GP::Point p) const {
    const GP::Point a = GetAbsolutePosition();
    return GetScrollPosition() + RowIndexAt(ToRows({p.x - a.x, p.y - a.y}));
}

void VectorBase::ShowDropIndicator(std::int32_t gap) {
    // The gap may equal rowsInUse_, which means behind the last row; with no rows at all the bar
    // stands at the start of the inner area, less the lead.
    if (gap < 0 || gap > rowsInUse_) return;
    const bool x = RowsAlongX();
    const GP::Rect& m = rows_->GetMargins();
    GP::Point at{rows_->GetPosition().x + m.left, rows_->GetPosition().y + m.top};
    (x ? at.x : at.y) -= kGapBarLead;
    if (gap < rowsInUse_) {
        const GP::Point row = rows_->GetChild(gap)->GetPosition();
        at = {at.x + row.x, at.y + row.y};
    } else if (gap > 0) {
        const Widget* last = rows_->GetChild(gap - 1);
        (x ? at.x : at.y) += x ? last->GetPosition().x + last->GetWidth() : last->GetPosition().y + last->GetHeight();
    }
    // With a spacing of 2 the bar is 6 thick; for a row at 40 and an inner area starting at 4 it
    // runs from 42 to 48.
    const std::int32_t thickness = rows_->GetSpacing() + kGapBarExtra;
    dropIndicator_->SetPosition(at.x, at.y);
    if (x)
        dropIndicator_->SetSize(thickness, rows_->GetHeight() - m.top - m.bottom);
    else
        dropIndicator_->SetSize(rows_->GetWidth() - m.left - m.right, thickness);
    dropIndicator_->SetAttribute("between_rows", u"true");
    dropIndicator_->SetVisible(true);
}

void VectorBase::ShowDropIndicatorOnRow(std::int32_t row) {
    if (row < 0 || row >= rowsInUse_) return;
    const GP::Rect& m = rows_->GetMargins();
    const Widget* r = rows_->GetChild(row);
    dropIndicator_->SetPosition(rows_->GetPosition().x + m.left + r->GetPosition().x,
                                rows_->GetPosition().y + m.top + r->GetPosition().y);
    dropIndicator_->SetSize(r->GetWidth(), r->GetHeight());
    dropIndicator_->SetAttribute("between_rows", u"false");
    dropIndicator_->SetVisible(true);
}

bool VectorBase::OnRowDragOver(UIA::DragDropRequestEventData* data, std::uint32_t effects) {
    const GP::Point q = ToRows(data->point);
    if (!RowsInnerAreaContains(q)) {
        SetTimer(0);
        dragScroll_ = 0;
        dropIndicator_->SetVisible(false);
        return false;
    }
    const std::int32_t r = RowIndexAt(q);
    ShowDropIndicator(r);
    const std::int32_t previous = dragScroll_;
    dragScroll_ = 0;
    if (r == 0 && GetScrollPosition() > 0) {
        dragScroll_ = -1;
    } else if (GetScrollPosition() < scrollbar_->GetMaxValue()) {
        const GP::Rect& m = rows_->GetMargins();
        const std::int32_t farEnd = RowsAlongX() ? rows_->GetWidth() - m.right : rows_->GetHeight() - m.bottom;
        const bool nearEnd = farEnd - (RowsAlongX() ? q.x : q.y) < kDragScrollZone;
        // Scrolls on from behind the last row's middle, or from its near half when the pointer is
        // within 4 of the end: with the end at 200, 197 is 3 away and counts.
        if (r == rowsInUse_ || (r + 1 == rowsInUse_ && nearEnd)) dragScroll_ = 1;
    }
    // Set just when scrolling starts or turns round, so that further moves do not put off the next
    // step.
    if (dragScroll_ != 0 && dragScroll_ != previous) SetTimer(GetDragHoverDelay());
    AcceptRequest(*data, effects);
    return true;
}

void VectorBase::OnRowDragLeave() {
    SetTimer(0);
    dragScroll_ = 0;
    dropIndicator_->SetVisible(false);
}

bool VectorBase::OnRowDrop(UIA::DragDropReceiveEventData* data, const RowDraggingInsideFormat& payload,
                           const DropFunction& drop) {
    // The list moves no row itself; the drop function decides what happens with the row number,
    // and the drop counts as taken even without one.
    if (drop) drop(data, payload.row);
    return true;
}

} // namespace MV::MWL
