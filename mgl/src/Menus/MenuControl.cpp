/*
 * Shows one level of a popup menu as a list whose rows are looked up in the owning popup control
 * by path. Pointer moves pick the highlighted row, which is reported to the owner, and a release
 * over the level activates it there. Scrolling or a press taken by the list closes the deeper
 * levels. Levels find each other on the form by consecutive ids, the parent one below and the
 * submenu one above. The standard variant measures its marks when attached to a form and draws
 * them over the finished cells.
 */
#include "mgl/src/Menus/MenuControl.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "mgl/src/Menus/PopupMenuControl.h"

#include "uia/events/Events.h"

#include <algorithm>

namespace MV::MGL::DETAIL {

// The path names the entry that opened this level and is empty for the top one. Row 0 shows entry
// firstEntry, so rows and entry indices differ by that amount. The destructor calls the owner,
// which therefore has to outlive the level.
template <class List>
MenuControl<List>::MenuControl(PopupMenuControlBase* owner, MenuPath path, std::int32_t firstEntry)
    : owner_(owner)
    , path_(std::move(path))
    , firstEntry_(firstEntry) {
    this->SetFocusable(true);
}

template <class List>
MenuControl<List>::~MenuControl() {
    if (owner_ != nullptr) owner_->NotifyLevelDestroyed(path_);
}

// With path {2} and firstEntry 3, row 1 gives {2, 4}: the fifth entry of the submenu opened by
// entry 2.
template <class List>
MenuPath MenuControl<List>::PathOf(std::int32_t row) const {
    MenuPath path = path_;
    path.push_back(row + firstEntry_);
    return path;
}

template <class List>
MenuEntry* MenuControl<List>::GetRowEntry(std::int32_t row) const {
    if (owner_ == nullptr || row < 0 || row >= GetRowCount()) return nullptr;
    return owner_->GetEntry(PathOf(row));
}

template <class List>
std::int32_t MenuControl<List>::GetRowCount() const {
    // With 10 entries and firstEntry 4 there are 6 rows; the lower bound keeps the count from
    // going negative when fewer entries exist than are skipped.
    return owner_ != nullptr ? std::max(owner_->GetEntryCount(path_) - firstEntry_, 0) : 0;
}

template <class List>
void MenuControl<List>::ScrollTo(std::int32_t x, std::int32_t y, bool exact) {
    // Deeper levels close first, since the row they were opened from is about to move.
    if (owner_ != nullptr) owner_->CloseLevelsBelow(path_);
    List::ScrollTo(x, y, exact);
}

template <class List>
void MenuControl<List>::ReleaseCapture() {
    // Cleared so that HandleEvent goes back to menu tracking. The owner then takes the mouse
    // again, because an open menu has to notice clicks outside its levels.
    pointerPressed_ = false;
    List::ReleaseCapture();
    if (owner_ != nullptr) owner_->CaptureMouseForMenu();
}

template <class List>
void MenuControl<List>::SetRowSelected(std::int32_t row, bool selected) {
    // Separators and other entries that cannot be chosen are never lit, whatever selected their row.
    const MenuEntry* entry = GetRowEntry(row);
    // Deselecting any row clears the highlight, even when another row holds it; -1 stands for no
    // row.
    if (!selected || entry == nullptr || !entry->selectable) {
        highlighted_ = -1;
        return;
    }
    // Stored before the owner is told, so a call back into this level already sees the new row.
    highlighted_ = row;
    if (owner_ == nullptr) return;
    const MenuPath path = PathOf(row);
    owner_->SetHighlightedPath(path);
    owner_->NotifyHighlightChanged(path);
}

template <class List>
void MenuControl<List>::GetCellValue(std::int32_t row, std::int32_t, AlphaNumericalValue& value) const {
    const MenuEntry* entry = GetRowEntry(row);
    const bool separator = entry != nullptr && entry->GetKind() == static_cast<std::int32_t>(MenuEntryKind::Separator);
    // Separators and rows without an entry give empty text.
    buffer_.SetText(entry != nullptr && !separator ? entry->text : std::u16string());
    value = buffer_;
}

template <class List>
bool MenuControl<List>::IsRowEnabled(std::int32_t row) const {
    const MenuEntry* entry = GetRowEntry(row);
    return entry != nullptr && entry->enabled;
}

template <class List>
bool MenuControl<List>::HandleEvent(std::uint32_t code, void* data) {
    // Menu tracking applies only while the list itself holds no press; during one, for instance a
    // drag the list handles, events go straight to the list.
    if (!pointerPressed_) {
        const GP::Rect& view = this->GetViewRect();
        if (code == UIA::Event::MouseMove && !this->HasCapture()) {
            const auto& mouse = *static_cast<const UIA::MouseEventData*>(data);
            const GP::Point at{mouse.x, mouse.y};
            // (-1, -1) means no position is known yet. The first move only records where the
            // pointer was, so a menu opening under a resting pointer lights nothing.
            if (trackingStart_ == GP::Point{-1, -1}) {
                trackingStart_ = at;
                return false;
            }
            // (-16, -16) marks the distance as covered, and the test is then skipped for the rest
            // of this level's life. From (100, 100), a move to (103, 103) gives 18, below 25, and
            // is ignored; (103, 104) gives 25 and starts the tracking.
            if (trackingStart_ != GP::Point{-16, -16}) {
                const std::int64_t dx = at.x - trackingStart_.x, dy = at.y - trackingStart_.y;
                if (dx * dx + dy * dy < kTrackingDistance * kTrackingDistance) return false;
                trackingStart_ = {-16, -16};
            }
            if (view.ContainsPoint(at)) {
                const Cell cell = this->GetCellAt(at);
                MenuEntry* entry = GetRowEntry(cell.row);
                // Over an entry that cannot be chosen, the previous highlight stays.
                if (entry != nullptr && cell.column == 0 && entry->selectable) {
                    // A row already lit is not selected again on each move, which would notify the
                    // owner every time; the exception is an editable cell that is not being edited
                    // yet.
                    const bool lit = IsRowSelected(cell.row);
                    if (!lit || (this->CanEditCell(cell.row, cell.column) && !this->IsEditing()))
                        (void)this->SelectCell(cell.row, cell.column, false, false, lit);
                }
                return true;
            }
        } else if (code == MglEvent::HintRequest) {
            auto* request = static_cast<HintRequest*>(data);
            if (view.ContainsPoint({request->x, request->y})) {
                const MenuEntry* entry = GetRowEntry(this->GetCellAt({request->x, request->y}).row);
                // An entry without a hint leaves the request's text alone, yet the request still
                // counts as answered.
                if (entry != nullptr && !entry->hint.empty()) request->text = entry->hint;
                return true;
            }
        } else if (code == UIA::Event::MouseLeave) {
            Form* form = this->GetForm();
            // The next id belongs to an open submenu. While it is there the highlight stays, to
            // show which entry it came from.
            if (form == nullptr || form->GetControl(this->GetId() + 1) == nullptr) {
                this->DeselectAll(true);
                Invalidate(0);
            }
        } else if (code == UIA::Event::MouseButton) {
            const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
            // Reached when the press did not begin in this list, as when the button that opened
            // the menu is held and dragged here. The highlighted row is activated, not the row
            // under the pointer.
            if (view.ContainsPoint({mouse.x, mouse.y}) && mouse.action == UIA::ButtonAction::Released &&
                highlighted_ >= 0) {
                const MenuEntry* entry = GetRowEntry(highlighted_);
                // A disabled entry consumes the release without being activated, so the menu stays
                // open.
                if (entry != nullptr && entry->enabled && entry->selectable && owner_ != nullptr) {
                    // The activation may close the menu and delete this level: nothing of it is touched after.
                    PopupMenuControlBase* owner = owner_;
                    owner->ActivateEntry(PathOf(highlighted_));
                }
                return true;
            }
        }
    }
    // If the list takes the capture during this event, a press has begun in it. The mark lasts
    // until ReleaseCapture.
    const bool hadCapture = this->HasCapture();
    const bool answer = List::HandleEvent(code, data);
    if (!hadCapture && this->HasCapture()) {
        pointerPressed_ = true;
        if (owner_ != nullptr) owner_->CloseLevelsBelow(path_);
    }
    return answer;
}

template <class List>
void MenuControl<List>::Invalidate(std::uint32_t flags) {
    if (Form* form = this->GetForm()) {
        // The levels above show the way to this one: each highlights the entry that opened the next.
        const MenuControl* level = this;
        // Climbs while each parent already lights the right row. At the first wrong one it
        // corrects the row and calls that parent's Invalidate, which continues the climb, so this
        // loop can stop.
        while (!level->path_.empty()) {
            auto* parent = dynamic_cast<MenuControl*>(form->GetControl(level->GetId() - 1));
            if (parent == nullptr) break;
            // The last path element is an entry index; less the parent's firstEntry it becomes a
            // row. Entry 5 with firstEntry 3 is row 2.
            const std::int32_t opened = level->path_.back() - parent->firstEntry_;
            if (parent->highlighted_ == opened) {
                level = parent;
                continue;
            }
            // Set directly and not through SetRowSelected, so the owner hears of no highlight
            // change.
            parent->highlighted_ = opened;
            parent->Invalidate(0);
            break;
        }
    }
    List::Invalidate(flags);
}

// The member bodies live in this source file, so a menu over another list class needs its own
// instantiation here.
template class MenuControl<ListControlDefImpl>;

// Sets up the look only. Pictures are acquired in SetForm, where the resource manager is asked
// for.
StandardMenuControl::StandardMenuControl(PopupMenuControlBase* owner, MenuPath path, std::int32_t firstEntry)
    : MenuControl<ListControlDefImpl>(owner, std::move(path), firstEntry) {
    (void)separator_.SetKind(static_cast<std::uint32_t>(PanelKind::Colour));
    (void)separator_.SetColour(kSeparator);
    SetMargins(1, 1, 1, 1);
    SetColumnSpacing(0);
    SetRowSpacing(0);
    SetBackgroundKind(PanelKind::Colour);
    SetBackgroundColour(kBackground);
    SetCellTextAlignment(HorizontalAlign::Left);
    SetCellTextVerticalAlignment(VerticalAlign::Centre);
    SetHeaderTextAlignment(HorizontalAlign::Left);
    SetHeaderTextVerticalAlignment(VerticalAlign::Centre);
    SetCellBackgroundColour(0);
    SetDisabledColour(0);
    SetSelectionColour(kSelection);
}

StandardMenuControl::~StandardMenuControl() {
    check_.Release(picturesFrom_);
    arrow_.Release(picturesFrom_);
    separator_.ReleasePicture();
}

void StandardMenuControl::SetForm(Form* form) {
    MenuControl<ListControlDefImpl>::SetForm(form);
    ResourceManager* resources = GetResourceManager();
    // Remembered so that the pictures go back to the manager they were taken from.
    picturesFrom_ = resources != nullptr ? resources->GetPictureManager() : nullptr;
    (void)check_.Acquire(picturesFrom_);
    (void)arrow_.Acquire(picturesFrom_);
    if (resources != nullptr) separator_.AcquirePicture(*resources);
    // Worked out anew at each attach. Entries changed while the menu is attached do not alter the
    // insets or separator heights set here.
    hasSubmenus_ = hasChecks_ = false;
    for (std::int32_t row = 0, rows = GetRowCount(); row < rows; ++row) {
        const MenuEntry* entry = GetRowEntry(row);
        if (entry == nullptr) continue;
        switch (static_cast<MenuEntryKind>(entry->GetKind())) {
        case MenuEntryKind::Separator: {
            const UIA::Picture* picture = separator_.GetPicture();
            const bool pictured = separator_.GetKind() != static_cast<std::uint32_t>(PanelKind::None) &&
                                  separator_.GetKind() != static_cast<std::uint32_t>(PanelKind::Colour) &&
                                  picture != nullptr;
            // A separator is as high as its picture, or one pixel as a plain coloured line.
            SetRowHeight(row, pictured ? picture->GetFrameHeight() : 1);
            break;
        }
        case MenuEntryKind::Check:
            hasChecks_ = true;
            break;
        case MenuEntryKind::Submenu:
            hasSubmenus_ = true;
            break;
        default:
            break;
        }
    }
    SelectableTextPanelItem& cell = GetCellItem();
    // -1 means the insets have not been read yet. With a base of 4 and no picture, each attach
    // gives 4 + 20 = 24; starting from the widened inset, a second attach would give 44.
    if (baseLeftInset_ < 0) {
        baseLeftInset_ = cell.GetTextInsetLeft();
        baseRightInset_ = cell.GetTextInsetRight();
    }
    cell.SetTextInsetLeft(
        baseLeftInset_ +
        (hasChecks_ ? (check_.resource != nullptr ? check_.resource->GetFrameWidth() : kMarkRoom) : 0));
    cell.SetTextInsetRight(
        baseRightInset_ +
        (hasSubmenus_ ? (arrow_.resource != nullptr ? arrow_.resource->GetFrameWidth() : kMarkRoom) : 0));
    SetMinimumColumnWidth(0, kMinimumWidth);
}

void StandardMenuControl::DetachFromForm() {
    // Released before the manager pointer is cleared, because the release needs it.
    check_.Release(picturesFrom_);
    arrow_.Release(picturesFrom_);
    picturesFrom_ = nullptr;
    separator_.ReleasePicture();
    MenuControl<ListControlDefImpl>::DetachFromForm();
}

void StandardMenuControl::DrawArrow(UIA::Picture& picture, const GP::Rect& rect) {
    if (arrow_.resource != nullptr) {
        picture.DrawFrame(rect.right - arrow_.resource->GetFrameWidth(), rect.top, *arrow_.resource, 0);
        return;
    }
    const std::int32_t inset = GetCellItem().GetTextInsetRight();
    std::int32_t n = std::min(rect.Height() - 4, inset - 4);
    // An odd height gives the arrow a single middle pixel row to narrow towards. A height of 0
    // becomes -1 and nothing is drawn.
    if (n % 2 == 0) --n;
    if (n < 0) return;
    const std::int32_t columns = (n + 1) / 2;
    const std::int32_t left = rect.right - inset + (inset - columns) / 2;
    const std::int32_t middle = rect.top + rect.Height() / 2;
    // Builds a triangle pointing right from columns that shrink by two pixels. With a row height
    // of 16 and an inset of 24, n goes from 12 to 11, and six columns of 11, 9, 7, 5, 3 and 1
    // pixels start 15 left of the right edge.
    for (std::int32_t i = 0, h = n; i < columns; ++i, h -= 2)
        picture.InvertRect(left + i, middle - h / 2, 1, h);
}

void StandardMenuControl::DrawCheck(UIA::Picture& picture, const GP::Rect& rect, bool checked) {
    if (check_.resource != nullptr) {
        picture.DrawFrame(rect.left, rect.top, *check_.resource, checked ? 1 : 0);
        return;
    }
    const std::int32_t inset = GetCellItem().GetTextInsetLeft();
    // With a row height of 16 and an inset of 24 the box is 12 pixels square, 6 from the left and
    // 2 from the top.
    const std::int32_t s = std::min(rect.Height() - 4, inset - 4);
    if (s <= 0) return;
    const std::int32_t x = rect.left + (inset - s) / 2;
    const std::int32_t y = rect.top + (rect.Height() - s) / 2;
    picture.InvertRect(x, y, s, 1);
    picture.InvertRect(x, y + s - 1, s, 1);
    // The sides leave out the corners, which the top and bottom lines have already inverted; a
    // second inversion would undo them.
    picture.InvertRect(x, y + 1, 1, s - 2);
    picture.InvertRect(x + s - 1, y + 1, 1, s - 2);
    // The fill keeps a one-pixel gap inside the border, here 8 by 8 pixels, and needs a box larger
    // than 4 to have any area.
    if (checked && s > 4) picture.InvertRect(x + 2, y + 2, s - 4, s - 4);
}

void StandardMenuControl::DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t column, const GP::Rect& rect) {
    // The cell comes first: the marks without pictures invert the pixels below them, so they stand
    // out on both plain and selected rows.
    ListControlDefImpl::DrawCell(picture, row, column, rect);
    const MenuEntry* entry = GetRowEntry(row);
    if (entry == nullptr) return;
    switch (static_cast<MenuEntryKind>(entry->GetKind())) {
    case MenuEntryKind::Submenu:
        DrawArrow(picture, rect);
        break;
    case MenuEntryKind::Separator:
        separator_.Draw(picture, rect, 0, rect);
        break;
    case MenuEntryKind::Check:
        DrawCheck(picture, rect, entry->checked);
        break;
    default:
        break;
    }
}

} // namespace MV::MGL::DETAIL
