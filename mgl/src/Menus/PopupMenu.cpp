/*
 * Runs list-style popup menus: layout, hovering, scrolling, choosing, painting and streaming. The
 * root menu of a tree takes the events, and sub-menus opened by hovering borrow its form, so mouse
 * points are first matched to a menu with MenuAt() and then to an entry with HitTest(). Two
 * globals tie the menus together: the root now open and the menu last under the mouse. Open()
 * measures and lays out before it marks a menu open, and the closing methods invalidate before
 * they clear that mark, because the repaint area counts only open menus. A choice closes the whole
 * tree first and notifies listeners afterwards.
 */
#include "mgl/src/Menus/PopupMenu.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include "gp/locale/TranslationTable.h"
#include "gp/system/FatalError.h"
#include "gp/text/Convert.h"

#include <algorithm>

namespace MV::MGL {

namespace {

// Copied by the constructor, so a later change reaches only menus created after it.
PopupMenuDefaults gDefaults;
// The first menu opened while none was open; sub-menus opened later leave it alone. A null value
// makes a press try to open a menu instead of working on an open one.
PopupMenu* gOpenRoot = nullptr;
// Set by OnMove() and read by the wheel and hint handling, whose events are applied to this menu
// rather than to the one receiving them.
PopupMenu* gUnderMouse = nullptr;

// Rows are this much higher than the padding when there is no font.
constexpr std::int32_t kRowWithoutFont = 10;
// A thumb lower than this is hit as if it were this high around its centre.
constexpr std::int32_t kThumbHitHeight = 16;
// Also the least space left beside the thumb: its height is held between 4 and the entry area's
// height less 4.
constexpr std::int32_t kMinimumThumb = 4;
// The marks of an entry, in pixels: the check's width and its gap to the text, the sub-menu arrow's width and its
// distance from the right edge beyond the mark size.
constexpr std::int32_t kCheckColumns = 5;
// GetContentSize() adds the same 5 pixels as a literal, so both have to change together or texts
// no longer fit the measured width.
constexpr std::int32_t kCheckTextGap = 5;
constexpr std::int32_t kArrowColumns = 4;
constexpr std::int32_t kArrowInset = 4;

// The form manager at the top of the form's hosts, or null.
FormManager* FindFormManager(Form* form) {
    if (form == nullptr) return nullptr;
    FormContainer* container = form->GetHost();
    while (container != nullptr && container->GetParentContainer() != nullptr)
        container = container->GetParentContainer();
    return dynamic_cast<FormManager*>(container);
}

// Callers get the length by subtracting edges, so zero and negative lengths are expected and draw
// nothing.
void HorizontalRun(UIA::Picture& picture, std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    if (length > 0) picture.FillRect(x, y, length, 1, colour);
}

} // namespace

void SetPopupMenuDefaults(const PopupMenuDefaults& defaults) {
    gDefaults = defaults;
}

PopupMenu::PopupMenu()
    : background_(gDefaults.background)
    , hoverBackground_(gDefaults.hoverBackground)
    , shadow_(gDefaults.shadow)
    , line_(gDefaults.line)
    , highlightHoveredText_(gDefaults.highlightHoveredText) {
    font_.id = gDefaults.fontId;
    SetLayer(kPopupLayer);
}

// Both globals may still point here; they are cleared so that later events do not reach a
// destroyed menu.
PopupMenu::~PopupMenu() {
    if (gOpenRoot == this) gOpenRoot = nullptr;
    if (gUnderMouse == this) gUnderMouse = nullptr;
    font_.Release(fontsFrom_);
}

PopupMenu* PopupMenu::GetOpenRoot() {
    return gOpenRoot;
}

// Null for an index out of range, including the -1 that stands for no hovered or chosen entry. The
// setters use it as their bounds check.
const PopupMenu::Entry* PopupMenu::GetEntry(std::int32_t index) const {
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

std::int32_t PopupMenu::AddEntry() {
    entries_.emplace_back();
    return GetEntryCount() - 1;
}

// Without a second text the entry's own text serves as both.
std::int32_t PopupMenu::AppendItem(std::u16string_view text, const std::u16string* secondText, std::int32_t value) {
    Entry entry;
    entry.text = std::u16string(text);
    entry.secondText = secondText != nullptr ? *secondText : entry.text;
    entry.value = value;
    entries_.push_back(std::move(entry));
    return GetEntryCount() - 1;
}

std::int32_t PopupMenu::AppendSeparator() {
    Entry entry;
    entry.inactive = true;
    entries_.push_back(std::move(entry));
    return GetEntryCount() - 1;
}

bool PopupMenu::SetEntryText(std::int32_t index, std::u16string_view text, const std::u16string* secondText) {
    if (GetEntry(index) == nullptr) return false;
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    entry.text = std::u16string(text);
    entry.secondText = secondText != nullptr ? *secondText : entry.text;
    return true;
}

bool PopupMenu::SetEntryValue(std::int32_t index, std::int32_t value) {
    if (GetEntry(index) == nullptr) return false;
    entries_[static_cast<std::size_t>(index)].value = value;
    return true;
}

bool PopupMenu::SetEntryCheck(std::int32_t index, CheckState state) {
    if (GetEntry(index) == nullptr) return false;
    entries_[static_cast<std::size_t>(index)].check = state;
    return true;
}

// Clears the texts and makes the entry inactive; its value, check state and sub-menu pointer stay
// as they were.
bool PopupMenu::SetSeparator(std::int32_t index) {
    if (GetEntry(index) == nullptr) return false;
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    entry.text.clear();
    entry.secondText.clear();
    entry.inactive = true;
    return true;
}

// Stores the plain pointer; neither replacing it nor this menu's destructor deletes the sub-menu.
// The root recorded is the top of the tree, not the direct parent, so deeper levels reach it in
// one step.
bool PopupMenu::SetSubMenu(std::int32_t index, PopupMenu* menu) {
    if (GetEntry(index) == nullptr) return false;
    entries_[static_cast<std::size_t>(index)].subMenu = menu;
    if (menu != nullptr) menu->root_ = &Root();
    return true;
}

void PopupMenu::RemoveAllItems() {
    entries_.clear();
    // Both are indexes into the entries just removed, so they must not outlive them.
    chosen_ = -1;
    hovered_ = -1;
}

std::int32_t PopupMenu::GetRowHeight() const {
    const Font* font = GetMenuFont();
    return font != nullptr ? font->GetHeight() + rowPadding_ : rowPadding_ + kRowWithoutFont;
}

// Layout, hit testing and painting all take row heights from here, which keeps the entry under the
// mouse the same as the entry drawn there.
std::int32_t PopupMenu::EntryHeight(const Entry& entry) const {
    return entry.IsSeparator() ? rowPadding_ + 1 : GetRowHeight();
}

bool PopupMenu::HasChecks() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.check != CheckState::None; });
}

std::int32_t PopupMenu::ContentHeight() const {
    std::int32_t h = 0;
    for (const Entry& e : entries_)
        h += EntryHeight(e);
    return h;
}

// The size of the entries alone; Open() adds margins and shadow. With a mark size of 8, a text 50
// wide that has a sub-menu needs 50 + 20 = 70, and 83 once some entry carries a check state,
// because the check column is reserved for every row.
void PopupMenu::GetContentSize(std::int32_t& width, std::int32_t& height) const {
    const Font* font = GetMenuFont();
    width = 0;
    for (const Entry& e : entries_) {
        std::int32_t w = font != nullptr ? font->MeasureText(e.text) : 0;
        if (e.subMenu != nullptr) w += 2 * markSize_ + 4;
        width = std::max(width, w);
    }
    if (HasChecks()) width += markSize_ + 5;
    height = ContentHeight();
}

// Does nothing for a menu that has a root or already holds a font resource, so calling it from
// both SetForm() and Open() acquires once. The manager is remembered because the release has to go
// to the one that supplied the font.
void PopupMenu::AcquireFontFrom(Form* form) {
    if (root_ != nullptr || font_.resource != nullptr || form == nullptr) return;
    ResourceManager* resources = form->GetResourceManager();
    FontManager* fonts = resources != nullptr ? resources->GetFontManager() : nullptr;
    (void)font_.Acquire(fonts);
    if (font_.resource != nullptr) fontsFrom_ = fonts;
}

void PopupMenu::SetForm(Form* form) {
    AcquireFontFrom(form);
    Control::SetForm(form);
    // Taken before Open() replaces the bounds with the menu's rectangle, so that the control's
    // original area can still be repainted.
    ownerRect_ = GetBounds();
    // This timer's events count down the click guard set by Open().
    StartTimer(0, 1);
}

void PopupMenu::DetachFromForm() {
    StopTimer(0);
    clickGuard_ = -1;
    font_.Release(fontsFrom_);
    fontsFrom_ = nullptr;
    if (gOpenRoot == this) gOpenRoot = nullptr;
    Control::DetachFromForm();
}

// Fits the menu into the available space and starts it unscrolled. A negative maximum, minimum or
// fixed size means that no such limit is set.
void PopupMenu::Layout(GP::Point position, std::int32_t w, std::int32_t h, std::int32_t availableW,
                       std::int32_t availableH) {
    needsScrollBar_ = false;
    if ((maxHeight_ >= 0 && maxHeight_ < h) || availableH < h) {
        needsScrollBar_ = true;
        // With a maximum of 300 and 200 available, a menu 400 high becomes 200 high and gains a
        // scroll bar.
        h = std::min(maxHeight_ >= 0 ? maxHeight_ : h, availableH);
        w += scrollBarWidth_ + margin_;
    }
    // The order gives the limits their rank: a fixed width replaces the measured one, the minimum
    // can raise it, and the available width has the last word.
    std::int32_t width = fixedWidth_ >= 0 ? fixedWidth_ : w;
    if (minWidth_ >= 0) width = std::max(width, minWidth_);
    width = std::min(width, availableW);
    GP::Rect r{position.x, position.y, position.x + width, position.y + h};
    // Pushes the menu back inside: at x 180 with width 50 and 200 available, the right edge of 230
    // moves it left by 30 to x 150. The left and top tests come after the right and bottom ones,
    // so the top left corner wins when both cannot fit.
    if (r.right > availableW) r.Offset(availableW - r.right, 0);
    if (r.left < 0) r.Offset(-r.left, 0);
    if (r.bottom > availableH) r.Offset(0, availableH - r.bottom);
    if (r.top < 0) r.Offset(0, -r.top);
    menuRect_ = r;
    entryArea_ = {r.left + margin_, r.top + margin_,
                  needsScrollBar_ ? r.right - 2 * margin_ - scrollBarWidth_ : r.right - margin_,
                  r.bottom - shadowSize_ - margin_};
    scrollX_ = 0;
    scrollY_ = 0;
    ClampScroll();
}

// Scroll offsets are zero or negative. An area 100 high with content of 160 allows -60 to 0;
// content that fits allows only 0. The inner min also keeps the lower bound from exceeding the
// upper one, which std::clamp requires.
void PopupMenu::ClampScroll() {
    std::int32_t contentW = 0, contentH = 0;
    GetContentSize(contentW, contentH);
    scrollY_ = std::clamp(scrollY_, std::min(0, entryArea_.Height() - contentH), 0);
    scrollX_ = std::clamp(scrollX_, std::min(0, entryArea_.Width() - contentW), 0);
}

// The point is in the form's coordinates, and is converted to the window's when an overlay is
// used. Without a form the root's form is used and no overlay is tried; hovered sub-menus open
// this way.
void PopupMenu::Open(std::int32_t x, std::int32_t y, Form* form, bool useOverlay, bool capture) {
    // While the guard is above zero, button releases are swallowed, so letting go of the click
    // that opened the menu does not choose or close at once.
    clickGuard_ = kClickGuardTicks;
    usesOverlay_ = useOverlay;
    if (form == nullptr) {
        form = Root().GetForm();
        usesOverlay_ = false;
    }
    AcquireFontFrom(form);
    GP::Point at{x, y};
    if (usesOverlay_) {
        FormManager* manager = FindFormManager(form);
        if (manager != nullptr) {
            form->PointToWindow(at);
            (void)manager->ShowOverlay(this);
        } else {
            // Close() hides an overlay only if this flag is set, so it must not stay set when
            // there was no manager to show one.
            usesOverlay_ = false;
        }
    }
    std::int32_t w = 0, h = 0;
    GetContentSize(w, h);
    w += shadowSize_ + 2 * margin_;
    h += shadowSize_ + 2 * margin_;
    Form* rootForm = Root().GetForm();
    const Size available = rootForm != nullptr ? rootForm->GetSize() : Size{w, h};
    Layout(at, w, h, available.width, available.height);
    if (root_ == nullptr) {
        SetBounds(menuRect_);
    } else {
        // A sub-menu gets no bounds of its own here. The root's bounds grow to take it in, as the
        // root paints it and handles its mouse events.
        GP::Rect united = root_->GetBounds();
        united.UnionWith(menuRect_);
        root_->SetBounds(united);
    }
    // The entry chosen last time starts out highlighted.
    hovered_ = chosen_;
    open_ = true;
    if (gOpenRoot == nullptr) gOpenRoot = this;
    if (capture) SetCapture();
    InvalidateOpenArea();
}

// A closed menu ends the descent, so anything below it adds nothing.
void PopupMenu::UniteOpenRects(GP::Rect& area) const {
    if (!open_) return;
    area.UnionWith(menuRect_);
    for (const Entry& e : entries_)
        if (e.subMenu != nullptr) e.subMenu->UniteOpenRects(area);
}

void PopupMenu::InvalidateOpenArea() {
    PopupMenu& root = Root();
    Form* form = root.GetForm();
    if (form == nullptr) return;
    // Starts from the area the control had before opening and adds every open menu of the tree.
    GP::Rect area = root.ownerRect_;
    root.UniteOpenRects(area);
    // With the root closed the call above adds nothing, so this menu's own rectangle is added by
    // hand.
    if (!root.open_) area.UnionWith(menuRect_);
    form->InvalidateRect(area);
}

// Closes this menu alone; CloseSubMenus() has to run first for those below it. The area is
// invalidated while the menu still counts as open, or its rectangle would be missing from the
// repaint.
void PopupMenu::Close(bool forgetGlobal) {
    InvalidateOpenArea();
    // Cleared before the capture is released, so a CaptureLost event that arrives after this finds
    // the menu closed and sends no further Closed notice.
    open_ = false;
    draggingThumb_ = false;
    ReleaseCapture();
    if (gUnderMouse == this) gUnderMouse = nullptr;
    if (root_ == nullptr && forgetGlobal && gOpenRoot == this) gOpenRoot = nullptr;
    if (usesOverlay_) {
        usesOverlay_ = false;
        if (FormManager* manager = FindFormManager(GetForm())) (void)manager->HideOverlay();
    }
}

void PopupMenu::CloseSubMenus() {
    for (Entry& e : entries_)
        if (e.subMenu != nullptr) {
            // The deepest menus close first, while the menus above them still count as open for
            // the repaint area.
            e.subMenu->CloseSubMenus();
            if (e.subMenu->open_) e.subMenu->Close(false);
        }
}

void PopupMenu::CloseAll() {
    // Kept in a local, since Close(true) may clear the global.
    PopupMenu* root = gOpenRoot;
    if (root == nullptr) return;
    root->ReleaseCapture();
    root->CloseSubMenus();
    root->Close(true);
    // Close() forgets the global only for a menu without a root, so it is cleared here for the
    // other case too.
    gOpenRoot = nullptr;
    gUnderMouse = nullptr;
}

// The open menu containing the point, or null. The root is tested first and therefore wins where a
// sub-menu overlaps it.
PopupMenu* PopupMenu::MenuAt(GP::Point point) {
    PopupMenu& root = Root();
    if (root.open_ && root.menuRect_.ContainsPoint(point)) return &root;
    // Depth first through the open sub-menus.
    std::vector<PopupMenu*> pending{&root};
    while (!pending.empty()) {
        PopupMenu* menu = pending.back();
        pending.pop_back();
        for (auto it = menu->entries_.rbegin(); it != menu->entries_.rend(); ++it) {
            PopupMenu* sub = it->subMenu;
            if (sub == nullptr || !sub->open_) continue;
            if (sub->menuRect_.ContainsPoint(point)) return sub;
            pending.push_back(sub);
        }
    }
    return nullptr;
}

// Adds up row heights from the scrolled top until the point is passed. With the area's top at 10,
// a scroll of -20 and rows of 20, the row ends are 10, 30, 50, so a point at y 25 is entry 1. Free
// space below the last row counts as the last entry, and the margins as -1.
std::int32_t PopupMenu::HitTest(GP::Point point) const {
    if (!entryArea_.ContainsPoint(point) || entries_.empty()) return -1;
    std::int32_t y = entryArea_.top + scrollY_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        y += EntryHeight(entries_[i]);
        if (point.y < y) return static_cast<std::int32_t>(i);
    }
    return GetEntryCount() - 1;
}

// Never null: with nothing chosen it returns this menu, so callers have to check chosen_ on the
// result. A choice in this menu comes before any in its sub-menus.
PopupMenu* PopupMenu::FindChosenMenu() {
    if (chosen_ >= 0) return this;
    for (Entry& e : entries_)
        if (e.subMenu != nullptr && e.subMenu != this) {
            PopupMenu* found = e.subMenu->FindChosenMenu();
            if (found->chosen_ >= 0) return found;
        }
    return this;
}

void PopupMenu::ClearChosen() {
    chosen_ = -1;
    // Skipping itself keeps a menu entered as its own sub-menu from recursing without end.
    for (Entry& e : entries_)
        if (e.subMenu != nullptr && e.subMenu != this) e.subMenu->ClearChosen();
}

// Refuses a missing index, an inactive entry and an entry with a sub-menu, leaving everything open
// and unchanged. The notices go out through the menu this is called on, while the choice data
// names the menu that holds the entry.
bool PopupMenu::Choose(PopupMenu& menu, std::int32_t index, std::int32_t cause, void* data) {
    const Entry* entry = menu.GetEntry(index);
    if (entry == nullptr || entry->inactive || entry->subMenu != nullptr) return false;
    // Clearing from the root leaves at most one chosen entry in the whole tree.
    Root().ClearChosen();
    menu.chosen_ = index;
    menu.entryChosen_ = true;
    Root().entryChosen_ = true;
    Entry& chosen = menu.entries_[static_cast<std::size_t>(index)];
    // Only entries that already have a check state flip; None stays None.
    if (chosen.check == CheckState::Checked)
        chosen.check = CheckState::Unchecked;
    else if (chosen.check == CheckState::Unchecked)
        chosen.check = CheckState::Checked;
    InvalidateOpenArea();
    // Closing comes before the notices, so a listener finds no menu open and can open another.
    // Chosen is sent before Closed, and both data structures live only for the duration of their
    // call.
    CloseAll();
    MenuChoiceData choice{cause, data, index, &menu};
    NotifyListeners(MenuNotify::Chosen, &choice);
    MenuClosedData closed{cause, data};
    NotifyListeners(MenuNotify::Closed, &closed);
    return true;
}

// A thumb from 40 to 50 has its centre at 45 and is hit from 37 to 53. The rectangle comes from
// the last painting.
bool PopupMenu::ThumbHit(GP::Point point) const {
    GP::Rect hit = thumb_;
    if (hit.Height() < kThumbHitHeight) {
        const std::int32_t centre = (hit.top + hit.bottom) / 2;
        hit.top = centre - kThumbHitHeight / 2;
        hit.bottom = centre + kThumbHitHeight / 2;
    }
    return hit.ContainsPoint(point);
}

// With no menu open, opens this one at the mouse if its trigger allows. Otherwise the press can
// only start a thumb drag; choosing waits for the release.
bool PopupMenu::OnLeftPress(const UIA::MouseButtonEventData& mouse) {
    const GP::Point q{mouse.x, mouse.y};
    if (gOpenRoot == nullptr) {
        if (openTrigger_ != static_cast<std::int32_t>(OpenTrigger::Left) &&
            openTrigger_ != static_cast<std::int32_t>(OpenTrigger::Both))
            return false;
        Open(q.x, q.y, GetForm(), false, true);
        return true;
    }
    PopupMenu* menu = MenuAt(q);
    PopupMenu& target = menu != nullptr ? *menu : *this;
    if (target.needsScrollBar_ && target.ThumbHit(q)) {
        target.draggingThumb_ = true;
        // The drag is computed from these starting values on each move, so rounding does not add
        // up over many small moves.
        target.dragStartY_ = q.y;
        target.dragStartScrollX_ = target.scrollX_;
        target.dragStartScrollY_ = target.scrollY_;
    }
    return true;
}

bool PopupMenu::OnRightPress(const UIA::MouseButtonEventData& mouse) {
    if (gOpenRoot != nullptr) return false;
    if (openTrigger_ != static_cast<std::int32_t>(OpenTrigger::Right) &&
        openTrigger_ != static_cast<std::int32_t>(OpenTrigger::Both))
        return false;
    Open(mouse.x, mouse.y, GetForm(), false, true);
    return true;
}

// Scrolls during a thumb drag, otherwise updates the hovered entry and opens or closes sub-menus
// to match. Returns whether something changed.
bool PopupMenu::OnMove(GP::Point point) {
    PopupMenu* menu = MenuAt(point);
    if (menu == nullptr) return false;
    if (menu->draggingThumb_) {
        const std::int32_t visible = menu->entryArea_.Height();
        const std::int32_t content = menu->ContentHeight();
        if (visible > 0 && content > 0) {
            const double ratio = static_cast<double>(visible) / content;
            // Scales thumb movement up to content movement. With 100 visible of 200 the ratio is
            // 0.5, so dragging down by 10 gives -10 / 0.5 = -20 and the content moves up by 20.
            const auto moved = static_cast<std::int32_t>((menu->dragStartY_ - point.y) / ratio);
            menu->scrollY_ = std::clamp(menu->dragStartScrollY_ + moved, std::min(0, visible - content), 0);
        }
        menu->scrollX_ = menu->dragStartScrollX_;
        InvalidateOpenArea();
        return true;
    }
    std::int32_t index = menu->HitTest(point);
    // Recorded before the index test, so the wheel also works while the mouse is over a margin.
    gUnderMouse = menu;
    // Over a margin the hovered entry stays, and with it an open sub-menu, so the mouse can cross
    // the edge into that sub-menu.
    if (index < 0) return false;
    if (menu->entries_[static_cast<std::size_t>(index)].IsSeparator()) index = -1;
    bool changed = false;
    if (index != menu->hovered_) {
        // Leaving an entry closes its sub-menu together with everything open below it.
        if (const Entry* old = menu->GetEntry(menu->hovered_); old != nullptr && old->subMenu != nullptr) {
            old->subMenu->CloseSubMenus();
            if (old->subMenu->open_) old->subMenu->Close(false);
        }
        menu->hovered_ = index;
        changed = true;
    }
    if (const Entry* entry = menu->GetEntry(index); entry != nullptr && entry->subMenu != nullptr) {
        PopupMenu* sub = entry->subMenu;
        if (!sub->open_) {
            // Refreshed because this menu may itself have been attached to a root after the
            // sub-menu was attached to it.
            sub->root_ = &Root();
            // The null form makes Open() use the root's form, and no capture is requested, so the
            // mouse stays with the root.
            sub->Open(menu->menuRect_.right + 1, menu->menuRect_.top + menu->margin_ + menu->GetRowHeight() * index,
                      nullptr, false, false);
            changed = true;
        }
    }
    if (changed) InvalidateOpenArea();
    return changed;
}

// Ends a thumb drag without choosing, chooses over a menu, or closes everything outside all menus.
// The button is not examined, so releasing either one over an entry chooses it.
bool PopupMenu::OnRelease(UIA::MouseButtonEventData& mouse) {
    const GP::Point q{mouse.x, mouse.y};
    PopupMenu* menu = MenuAt(q);
    if ((menu != nullptr && menu->draggingThumb_) || draggingThumb_) {
        if (menu != nullptr) menu->draggingThumb_ = false;
        draggingThumb_ = false;
        return true;
    }
    const auto cause = static_cast<std::int32_t>(UIA::Event::MouseButton);
    if (menu != nullptr) {
        (void)Choose(*menu, menu->HitTest(q), cause, &mouse);
        return true;
    }
    InvalidateOpenArea();
    CloseAll();
    MenuClosedData closed{cause, &mouse};
    NotifyListeners(MenuNotify::Closed, &closed);
    return true;
}

bool PopupMenu::OnWheel(const UIA::WheelEventData& wheel) {
    PopupMenu* menu = gUnderMouse != nullptr ? gUnderMouse : this;
    const bool page = (wheel.modifiers & UIA::Modifier::Ctrl) != 0;
    // A delta of -120 with rows of 20 scrolls by -20, one row down; Ctrl scrolls by the visible
    // height. Multiplying before dividing keeps small deltas: 60 gives 10, where 60 / 120 alone
    // would be 0.
    menu->scrollY_ += wheel.delta * (page ? menu->entryArea_.Height() : menu->GetRowHeight()) / 120;
    menu->ClampScroll();
    InvalidateOpenArea();
    return true;
}

bool PopupMenu::HandleEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::Event::Timer:
        if (clickGuard_ > 0) --clickGuard_;
        return false;
    case UIA::Event::MouseButton: {
        auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
        if (mouse->action == UIA::ButtonAction::Pressed) {
            // A new press ends the guard. This must precede the press handlers, because opening a
            // menu there sets the guard again for the matching release.
            clickGuard_ = 0;
            if (mouse->button == UIA::MouseButtonBit::Left) return OnLeftPress(*mouse);
            if (mouse->button == UIA::MouseButtonBit::Right) return OnRightPress(*mouse);
            return false;
        }
        if (mouse->action == UIA::ButtonAction::Released) {
            if (clickGuard_ > 0) return true;
            return OnRelease(*mouse);
        }
        return false;
    }
    case UIA::Event::MouseMove: {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        return OnMove({mouse->x, mouse->y});
    }
    case UIA::Event::MouseWheel:
        return OnWheel(*static_cast<const UIA::WheelEventData*>(data));
    case MglEvent::CaptureLost:
        // Closing through the menu's own methods clears open_, so the notice here is for a capture
        // lost while the menu was still showing.
        if (open_) {
            CloseAll();
            MenuClosedData closed{static_cast<std::int32_t>(MglEvent::CaptureLost), data};
            NotifyListeners(MenuNotify::Closed, &closed);
        }
        return true;
    case MglEvent::HintRequest: {
        const Entry* entry = gUnderMouse != nullptr ? gUnderMouse->GetEntry(gUnderMouse->hovered_) : nullptr;
        if (entry == nullptr || entry->hint.empty()) return false;
        static_cast<HintRequest*>(data)->text = entry->hint;
        return true;
    }
    default:
        return false;
    }
}

void PopupMenu::Paint(UIA::Picture& picture) {
    PaintMenu(picture);
}

// Sub-menus are painted last, so they lie over the menu they belong to.
void PopupMenu::PaintMenu(UIA::Picture& picture) {
    if (!open_) return;
    PaintBody(picture);
    PaintShadow(picture);
    if (needsScrollBar_) PaintScrollBar(picture);
    PaintEntries(picture);
    for (Entry& entry : entries_)
        if (entry.subMenu != nullptr && entry.subMenu != this) entry.subMenu->PaintMenu(picture);
}

// Paints only the margins beside, above and below the entry area, since the rows fill their own
// backgrounds. The first and last lines are one pixel shorter at both ends, which rounds the
// corners; the shadow's strip is left out.
void PopupMenu::PaintBody(UIA::Picture& picture) const {
    // The body, with rounded corners, around the entry area.
    const GP::Rect& r = menuRect_;
    const GP::Rect& ea = entryArea_;
    const std::int32_t c = r.right - shadowSize_;
    const std::int32_t e = r.bottom - shadowSize_;
    for (std::int32_t y = r.top; y < e; ++y) {
        const bool edge = y == r.top || y == e - 1;
        const std::int32_t xl = r.left + (edge ? 1 : 0), xr = c - (edge ? 1 : 0);
        if (y >= ea.top && y < ea.bottom) {
            HorizontalRun(picture, xl, y, ea.left - xl, background_);
            HorizontalRun(picture, ea.right, y, xr - ea.right, background_);
        } else {
            HorizontalRun(picture, xl, y, xr - xl, background_);
        }
    }
}

void PopupMenu::PaintShadow(UIA::Picture& picture) const {
    // The shadow at the right and the bottom.
    const GP::Rect& r = menuRect_;
    const std::int32_t s = shadowSize_;
    const std::int32_t c = r.right - s;
    const std::int32_t e = r.bottom - s;
    // Starts one shadow size below the top, so the shadow looks offset. Its first line is one
    // pixel short, and its last begins one pixel further left to fill the gap at the body's
    // rounded corner.
    for (std::int32_t y = r.top + s; y < e; ++y) {
        const bool last = y == e - 1;
        std::int32_t length = last ? s + 1 : s;
        if (y == r.top + s) --length;
        HorizontalRun(picture, last ? c - 1 : c, y, length, shadow_);
    }
    for (std::int32_t y = e; y < e + s; ++y) {
        // The last line loses a pixel at each end: for a menu from 0 to 100 with a shadow of 4,
        // the other lines run from 4 to 100 and this one from 5 to 99.
        if (y == e + s - 1)
            HorizontalRun(picture, r.left + s + 1, y, c - r.left - 2, shadow_);
        else
            HorizontalRun(picture, r.left + s, y, c - r.left, shadow_);
    }
}

void PopupMenu::PaintScrollBar(UIA::Picture& picture) {
    // Lays out the track and the thumb (which the mouse handling hits) as it draws them.
    const GP::Rect& ea = entryArea_;
    const std::int32_t content = ContentHeight();
    track_ = {ea.right + margin_, ea.top, ea.right + margin_ + scrollBarWidth_, ea.bottom};
    picture.DrawHorizontalLine(track_.left + 1, track_.top, track_.Width() - 2, line_);
    picture.DrawHorizontalLine(track_.left + 1, track_.bottom - 1, track_.Width() - 2, line_);
    picture.DrawVerticalLine(track_.left, track_.top + 1, track_.Height() - 2, line_);
    picture.DrawVerticalLine(track_.right - 1, track_.top + 1, track_.Height() - 2, line_);
    const GP::Rect inner{track_.left + 2, track_.top + 2, track_.right - 2, track_.bottom - 2};
    const std::int32_t innerH = inner.Height();
    // The thumb takes the visible share of the track. With an inner height of 96 and content of
    // 200 it is 96 * 96 / 200 = 46 high. Empty content is handled apart to avoid dividing by zero.
    std::int32_t thumbH = content == 0 ? innerH : innerH * innerH / content;
    thumbH = std::max(kMinimumThumb, std::min(thumbH, ea.Height() - kMinimumThumb));
    const std::int32_t range = content - ea.Height();
    // Maps the scroll offset onto the free track. In that example with an area 100 high the range
    // is 100, so an offset of -50 puts the thumb halfway down the free 50 pixels, at 25.
    const std::int32_t top =
        inner.top +
        (range > 0 ? static_cast<std::int32_t>(static_cast<double>(-scrollY_) / range * (innerH - thumbH)) : 0);
    thumb_ = {inner.left, top, inner.right, top + thumbH};
    picture.FillRectangle(thumb_, line_);
}

void PopupMenu::PaintEntries(UIA::Picture& picture) const {
    const GP::Rect& ea = entryArea_;
    PictureClipGuard guard(picture);
    // The first and last rows can be partly scrolled out; the clip keeps them off the margins and
    // the scroll bar.
    guard.InitWithClip(ea);
    const Font* font = GetMenuFont();
    // One entry with a check state shifts the text of all rows, so the texts stay aligned.
    const std::int32_t textLeft = ea.left + (HasChecks() ? markSize_ + kCheckTextGap : 0);
    std::int32_t y = ea.top + scrollY_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const std::int32_t h = EntryHeight(entry);
        const bool hovered = static_cast<std::int32_t>(i) == hovered_;
        picture.FillRect(ea.left, y, ea.Width(), h, hovered ? hoverBackground_ : background_);
        if (entry.IsSeparator()) {
            picture.DrawHorizontalLine(ea.left, y + 1, ea.Width(), line_);
            y += h;
            continue;
        }
        if (font != nullptr) {
            if (hovered && highlightHoveredText_)
                font->DrawTextHighlighted(picture, textLeft, y, ea.right - textLeft, font->GetHeight(), entry.text);
            else
                font->DrawText(picture, textLeft, y, ea.right - textLeft, font->GetHeight(), entry.text);
        }
        const std::int32_t middle = y + h / 2;
        if (entry.subMenu != nullptr) {
            // A small triangle pointing right, its columns shrinking by two pixels.
            const std::int32_t base = ea.right - (markSize_ + kArrowInset);
            for (std::int32_t col = 0; col < kArrowColumns; ++col) {
                // Gives column heights of 7, 5, 3 and 1.
                const std::int32_t height = 2 * (kArrowColumns - col) - 1;
                picture.DrawVerticalLine(base + col, middle - height / 2, height, line_);
            }
        }
        if (entry.check == CheckState::Checked) {
            // A diamond, tallest in its middle column.
            for (std::int32_t col = 0; col < kCheckColumns; ++col) {
                // Gives column heights of 1, 3, 5, 3 and 1.
                const std::int32_t height = kCheckColumns - 2 * std::abs(col - kCheckColumns / 2);
                picture.DrawVerticalLine(ea.left + col, middle - height / 2, height, line_);
            }
        }
        y += h;
    }
}

// Reads the control's data, a version, a count and then the entries. The old entries go first, so
// a failed read leaves only those read before the failure.
bool PopupMenu::ReadFromStream(GP::Stream& stream) {
    RemoveAllItems();
    if (!Control::ReadFromStream(stream)) return false;
    const std::uint32_t version = stream.ReadUInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid PopupMenu control resource version!");
    const std::uint32_t count = stream.ReadUInt32();
    // The stream is tested on each round, so a count larger than the data ends the loop instead of
    // appending on.
    for (std::uint32_t i = 0; i < count && stream.IsGood(); ++i) {
        const std::uint8_t separator = stream.ReadUInt8();
        if (!stream.IsGood()) return false;
        // A separator is this one byte alone; other entries continue with a text key and a value.
        if (separator != 0) {
            AppendSeparator();
            continue;
        }
        std::string key;
        if (!stream.ReadString(key)) return false;
        const std::int32_t value = stream.ReadInt32();
        if (!stream.IsGood()) return false;
        // The key is translated now, so the entry keeps the translated text and not the key.
        AppendItem(GP::GetResourcesTranslationTable().TranslateW(std::string_view(key)), nullptr, value);
    }
    return stream.IsGood();
}

// Must keep the order that ReadFromStream() expects. Only the inactive mark, text and value are
// stored; check states, second texts, hints and sub-menus are not.
bool PopupMenu::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    stream.WriteUInt32(kNewestVersion);
    stream.WriteUInt32(static_cast<std::uint32_t>(entries_.size()));
    for (const Entry& entry : entries_) {
        stream.WriteUInt8(entry.inactive ? 1 : 0);
        if (entry.inactive) continue;
        stream.WriteString(GP::WStringToUtf8(entry.text));
        stream.WriteInt32(entry.value);
    }
    return stream.IsGood();
}

} // namespace MV::MGL
