/*
 * Runs a cascading menu as a stack of list controls on one embedded form, where levelCount_ is
 * both the depth and the id of the next level. Popup puts the control in the overlay and opens
 * level 0; later levels open from the timer, when the countdown set by a highlight or an
 * activation runs out. Deeper levels are deleted before a new one is added, so the ids have no
 * gaps. Level positions are relative to this control, whose bounds are refitted around all levels
 * after each placement.
 */
#include "mgl/src/Menus/PopupMenuControl.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Menus/MenuControl.h"

#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <stdexcept>

namespace MV::MGL {

using DETAIL::ListControlBase;
using DETAIL::MenuPath;

PopupMenuControlBase::PopupMenuControlBase() {
    SetId(kControlId);
    SetFocusable(true);
}

PopupMenuControlBase::~PopupMenuControlBase() {
    // Levels tell this control when they go: they must go while it is still whole.
    if (Form* embedded = GetEmbeddedForm()) embedded->DeleteAllControls();
}

void PopupMenuControlBase::SetForm(Form* form) {
    SubFormControl::SetForm(form);
    if (Form* embedded = GetEmbeddedForm()) embedded->SetBackgroundKind(0);
}

void PopupMenuControlBase::DetachFromForm() {
    if (Form* embedded = GetEmbeddedForm()) embedded->DeleteAllControls();
    levelCount_ = 0;
    SubFormControl::DetachFromForm();
}

ListControlBase* PopupMenuControlBase::GetLevel(std::uint32_t n) const {
    Form* embedded = GetEmbeddedForm();
    return embedded != nullptr ? dynamic_cast<ListControlBase*>(embedded->GetControl(static_cast<std::int32_t>(n)))
                               : nullptr;
}

Size PopupMenuControlBase::HostSize() const {
    Form* form = GetForm();
    return form != nullptr ? form->GetSize() : Size{0, 0};
}

void PopupMenuControlBase::Popup(GP::Point point, FormManager& manager) {
    // Close works through the previous overlayHost_, so it has to run before the new host is
    // stored.
    Close();
    levelCount_ = 0;
    overlayHost_ = &manager;
    (void)manager.ShowOverlay(this);
    // An empty rectangle at the point: PlaceLevel adds this origin to the level's anchor, then
    // grows the bounds to fit.
    SetBounds({point.x, point.y, point.x, point.y});
    OpenLevel({0, 0}, {}, 0);
    if (Form* embedded = GetEmbeddedForm()) (void)CaptureMouse(embedded);
}

void PopupMenuControlBase::Close() {
    highlightedPath_.clear();
    levelCount_ = 0;
    submenuCountdown_ = -1;
    // Only our own overlay is hidden: another control may have taken the overlay since.
    if (overlayHost_ != nullptr && GetForm() == &overlayHost_->GetOverlayForm()) (void)overlayHost_->HideOverlay();
}

// Each call restarts the wait. With a delay of 10 the tenth Timer event brings the countdown to 0
// and opens the submenu; -1 means nothing is pending.
void PopupMenuControlBase::SetHighlightedPath(const MenuPath& path) {
    highlightedPath_ = path;
    submenuCountdown_ = submenuDelay_;
}

void PopupMenuControlBase::NotifyHighlightChanged(const MenuPath& path) {
    // The record lives on the stack and points at the caller's path, so a listener that needs
    // either later must copy it.
    PopupMenuEventData record{0, 0, &path, nullptr};
    (void)NotifyListeners(PopupMenuNotify::HighlightChanged, &record, true);
}

void PopupMenuControlBase::NotifyLevelDestroyed(const MenuPath& path) {
    PopupMenuEventData record{0, 0, &path, nullptr};
    (void)NotifyListeners(PopupMenuNotify::LevelDestroyed, &record, true);
}

void PopupMenuControlBase::CloseLevelsBelow(const MenuPath& path) {
    Form* embedded = GetEmbeddedForm();
    // A path of n indexes is shown by level n, so n + 1 levels stay. With path {2} and four
    // levels, ids 3 and 2 are deleted, deepest first.
    while (levelCount_ > path.size() + 1) {
        --levelCount_;
        if (embedded != nullptr) embedded->DeleteControl(static_cast<std::int32_t>(levelCount_));
    }
}

void PopupMenuControlBase::CaptureMouseForMenu() {
    if (Form* embedded = GetEmbeddedForm()) (void)CaptureMouse(embedded);
}

void PopupMenuControlBase::OpenLevel(GP::Point anchor, const MenuPath& path, std::int32_t firstEntry) {
    Form* embedded = GetEmbeddedForm();
    if (embedded == nullptr) return;
    std::unique_ptr<ListControlBase> made = CreateLevel(path, firstEntry);
    if (!made) return;
    ListControlBase* level = made.get();
    // Listeners get the level before it has its id, its form and its size, so their changes are in
    // place when FitToContent measures it.
    PopupMenuEventData record{0, 0, &path, level};
    (void)NotifyListeners(PopupMenuNotify::LevelCreated, &record, true);
    level->SetId(static_cast<std::int32_t>(levelCount_));
    ++levelCount_;
    embedded->AddControl(made.release());
    level->FitToContent(HostSize());
    const GP::Rect& b = level->GetBounds();
    PlaceLevel(*level, {anchor.x, anchor.y, anchor.x + b.Width(), anchor.y + b.Height()});
}

void PopupMenuControlBase::PlaceLevel(ListControlBase& level, GP::Rect r) {
    const GP::Rect& own = GetBounds();
    r.Offset(own.left, own.top);
    const Size host = HostSize();
    const GP::Rect area{0, 0, host.width, host.height};
    if (level.GetId() > 0) {
        const ListControlBase* parent = GetLevel(static_cast<std::uint32_t>(level.GetId() - 1));
        if (parent != nullptr) {
            // Width without margins, and without the button gap when a vertical bar shows. With
            // offset -10, a plain parent at 200 to 320 and a child 100 wide at 310, the shift is
            // -20 + 100 + 120 = 200: the child lands at 110 to 210 and again overlaps the parent
            // by 10.
            const auto inner = [](const ListControlBase& l) {
                std::int32_t w = l.GetBounds().Width() - l.GetMarginLeft() - l.GetMarginRight();
                if (l.IsVerticalBarShown()) w -= l.GetButtonGap();
                return w;
            };
            // From the right of the parent's cell to the left of the parent, less the overlaps.
            const std::int32_t h = 2 * levelOffsetX_ + inner(level) + inner(*parent);
            const ListControlBase* grandparent =
                parent->GetId() > 0 ? GetLevel(static_cast<std::uint32_t>(parent->GetId() - 1)) : nullptr;
            // A cascade that has turned left keeps going left, and returns to the right only when
            // the level would pass the left edge by more than the overlap.
            if (grandparent != nullptr && parent->GetBounds().left < grandparent->GetBounds().left) {
                r.Offset(-h, 0);
                if (r.left - levelOffsetX_ < 0) r.Offset(h, 0);
            } else if (r.right + levelOffsetX_ >= area.right) {
                r.Offset(-h, 0);
            }
        }
    }
    if (r.left < area.left) r.Offset(area.left - r.left, 0);
    if (r.top < area.top) r.Offset(0, area.top - r.top);
    if (r.right > area.right) r.Offset(area.right - r.right, 0);
    if (r.bottom > area.bottom) r.Offset(0, area.bottom - r.bottom);
    r.Offset(-own.left, -own.top);
    level.SetBounds(r);

    Form* embedded = GetEmbeddedForm();
    GP::Rect all{};
    bool first = true;
    for (Control* control : embedded->GetControls()) {
        const GP::Rect& c = control->GetBounds();
        all = first ? c
                    : GP::Rect{std::min(all.left, c.left), std::min(all.top, c.top), std::max(all.right, c.right),
                               std::max(all.bottom, c.bottom)};
        first = false;
    }
    // Moves the levels one way and the control the other, so nothing shifts on screen: a level at
    // -90 in a control at 200 becomes 0 in a control at 110.
    if (all.left != 0 || all.top != 0) {
        embedded->MoveAllControls(-all.left, -all.top);
        GP::Rect moved = GetBounds();
        moved.Offset(all.left, all.top);
        SetBounds(moved);
    }
    const GP::Rect now = GetBounds();
    if (now.Width() != all.Width() || now.Height() != all.Height())
        SetBounds({now.left, now.top, now.left + all.Width(), now.top + all.Height()});
}

void PopupMenuControlBase::OpenHighlightedSubmenu() {
    // Runs for every kind of entry, so resting on a plain entry also closes a sibling's open
    // submenu.
    if (!highlightedPath_.empty()) {
        MenuPath parentPath = highlightedPath_;
        parentPath.pop_back();
        CloseLevelsBelow(parentPath);
    }
    if (highlightedPath_.empty() ||
        GetEntryKind(highlightedPath_) != static_cast<std::int32_t>(DETAIL::MenuEntryKind::Submenu))
        return;
    const ListControlBase* level = GetLevel(static_cast<std::uint32_t>(highlightedPath_.size() - 1));
    if (level == nullptr) return;
    GP::Rect cell = level->GetCellRect(highlightedPath_.back(), level->GetColumnCount() - 1);
    cell.Offset(level->GetBounds().left + level->GetScrollX(), level->GetBounds().top + level->GetScrollY());
    // A copy, since listeners run during OpenLevel and could change highlightedPath_ while the
    // path is still in use.
    const MenuPath path = highlightedPath_;
    OpenLevel({cell.right + levelOffsetX_, cell.bottom + levelOffsetY_}, path, 0);
    highlightedPath_.clear();
}

void PopupMenuControlBase::ActivateEntry(const MenuPath& path) {
    // The caller's path may belong to a level that a listener or the action destroys, so a copy is
    // used to the end.
    const MenuPath entryPath = path;
    PopupMenuEventData record{0, 0, &entryPath, nullptr};
    (void)NotifyListeners(PopupMenuNotify::Activated, &record, true);
    if (DETAIL::MenuEntry* entry = GetEntry(entryPath); entry != nullptr && entry->action) entry->action();
    switch (static_cast<DETAIL::MenuEntryKind>(GetEntryKind(entryPath))) {
    case DETAIL::MenuEntryKind::Plain:
    case DETAIL::MenuEntryKind::Check:
        Close();
        break;
    case DETAIL::MenuEntryKind::Submenu:
        highlightedPath_ = entryPath;
        // Left to the next Timer event, so that no level is deleted or created here while the
        // calling level is still on the stack.
        submenuCountdown_ = 0;
        break;
    default:
        break;
    }
}

bool PopupMenuControlBase::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        if (submenuCountdown_ > 0) --submenuCountdown_;
        if (submenuCountdown_ == 0) {
            // Back to idle before opening, so that one countdown opens one submenu.
            submenuCountdown_ = -1;
            OpenHighlightedSubmenu();
        }
    }
    if (code == MglEvent::CaptureLost) {
        Close();
        return true;
    }
    // Escape closes the whole menu, and the key goes no further.
    if (code == UIA::Event::KeyDown && IsOpen() &&
        (static_cast<const UIA::KeyEventData*>(data)->key & UIA::Key::KeyMask) == UIA::Key::Escape) {
        Close();
        return true;
    }
    if (SubFormControl::HandleEvent(code, data)) return true;
    if (code != UIA::Event::MouseButton) return false;
    const auto& mouse = *static_cast<const UIA::MouseButtonEventData*>(data);
    if (mouse.action == UIA::ButtonAction::Released) return false;
    const GP::Rect& own = GetBounds();
    if (Form* embedded = GetEmbeddedForm())
        for (Control* level : embedded->GetControls()) {
            // Each level is tested by itself, because the bounds around a cascade also take in
            // corners that no level covers; a press there counts as outside.
            GP::Rect r = level->GetBounds();
            r.Offset(own.left, own.top);
            if (r.ContainsPoint({mouse.x, mouse.y})) return true;
        }
    Close();
    return false;
}

std::int32_t PopupMenuControl::GetEntryCount(const MenuPath& path) {
    return Walk(path).GetChildCount();
}

std::int32_t PopupMenuControl::GetEntryKind(const MenuPath& path) {
    const DETAIL::MenuEntry* entry = Walk(path).GetEntry();
    return entry != nullptr ? entry->GetKind() : 0;
}

DETAIL::MenuEntry* PopupMenuControl::GetEntry(const MenuPath& path) {
    return Walk(path).GetEntry();
}

std::unique_ptr<ListControlBase> PopupMenuControl::CreateLevel(const MenuPath& path, std::int32_t firstEntry) {
    auto level = std::make_unique<DETAIL::StandardMenuControl>(this, path, firstEntry);
    if (fontId_ >= 0) {
        level->SetCellFont(fontId_);
        level->SetHeaderFont(fontId_);
    }
    // With font 3, disabled -1 and selected 5, the level gets 3 for disabled and 5 for selected.
    // With all at -1 no setter runs and the level keeps its own fonts.
    const std::int32_t disabled = disabledFontId_ >= 0 ? disabledFontId_ : fontId_;
    const std::int32_t selected = selectedFontId_ >= 0 ? selectedFontId_ : fontId_;
    if (disabled >= 0) level->SetDisabledFont(disabled);
    if (selected >= 0) level->SetSelectedFont(selected);
    return level;
}

DETAIL::MenuEntry& PopupMenuControl::AppendEntry(const MenuPath& path, std::unique_ptr<DETAIL::MenuEntry> entry) {
    if (!entry) throw std::invalid_argument("a menu entry is needed");
    // The tree keeps the entry; the reference is good only while the entry stays in it.
    return *Walk(path).AppendChild(std::move(entry)).GetEntry();
}

DETAIL::MenuEntry& PopupMenuControl::InsertEntry(const MenuPath& path, std::int32_t index,
                                                 std::unique_ptr<DETAIL::MenuEntry> entry) {
    if (!entry) throw std::invalid_argument("a menu entry is needed");
    return *Walk(path).InsertChild(index, std::move(entry)).GetEntry();
}

} // namespace MV::MGL
