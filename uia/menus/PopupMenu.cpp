// Popup menus drawn by the layer: a popup window with the pointer grabbed, so that a press anywhere else closes it.

#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/dialogs/WidgetHook.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"
#include "uia/menus/HMenu.h"
#include "uia/windows/WindowImpl.h"

#include <algorithm>

namespace MV::UIA {

namespace {

constexpr std::int32_t kItemPadding = 6;
constexpr std::int32_t kTextIndent = 22; // room for the check mark
constexpr std::int32_t kShortcutGap = 24;
constexpr std::int32_t kSeparatorHeight = 7;
constexpr std::int32_t kSubmenuArrowWidth = 14;

// Lays out its rows once, in the constructor, and then runs modally: Run opens the window and
// blocks in a nested loop while HandleEvent changes the hover and the outcome. The entries of
// rows_, shortcutX_ and the menu's items share one index, so the number and order of items must
// stay the same while a popup exists.
class MenuPopup final : public PopupWindow {
public:
    // A submenu closes with Left (or Escape) and hands the keyboard back to the menu that opened it.
    MenuPopup(const HMenu& menu, bool submenu)
        : menu_(menu.GetHandle())
        , submenu_(submenu) {
        Font& font = GetDefaultGuiFont();
        // Text lower than 12 pixels still gets a row of 18, that is 12 + 6.
        rowHeight_ = std::max(font.GetLineHeight(), 12) + kItemPadding;
        // Items flagged NewColumn start a new column at the top; each column is as wide as its widest item.
        struct Column {
            std::size_t first = 0;
            std::int32_t captions = 0, shortcuts = 0;
        };
        std::vector<Column> columns(1);
        // Starts at 1 to leave the top pixel for the border.
        std::int32_t y = 1;
        for (std::int32_t i = 0; i < menu_.GetItemCount(); ++i) {
            const MenuItem* item = menu_.GetItem(i);
            // The flag is ignored on the first item, which would otherwise leave an empty column
            // in front of it.
            if (i > 0 && (item->flags & MenuFlag::NewColumn)) {
                columns.push_back(Column{static_cast<std::size_t>(i)});
                y = 1;
            }
            const std::int32_t h = item->kind == MenuItemKind::Separator ? kSeparatorHeight : rowHeight_;
            // Left and right stay 0 for now, because a column's width is known only after its last
            // item has been measured; the second loop fills them in.
            rows_.push_back(GP::Rect{0, y, 0, y + h});
            y += h;
            height_ = std::max(height_, y + 1);
            Column& c = columns.back();
            c.captions = std::max(c.captions, TextWidth(font, *item, item->caption));
            c.shortcuts = std::max(c.shortcuts, font.MeasureText(item->shortcutText));
        }
        std::int32_t x = 1;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const Column& c = columns[k];
            // With captions 80 wide and shortcuts 40 wide, shortcuts start at 22 + 80 + 24 = 126
            // and the column is 126 + 40 + 14 = 180 wide. The arrow's room is kept even in a
            // column without submenus.
            const std::int32_t shortcutX = kTextIndent + c.captions + kShortcutGap;
            const std::int32_t width = shortcutX + c.shortcuts + kSubmenuArrowWidth;
            const std::size_t end = k + 1 < columns.size() ? columns[k + 1].first : rows_.size();
            for (std::size_t i = c.first; i < end; ++i) {
                rows_[i].left = x;
                rows_[i].right = x + width;
                // Columns cover the items in order and without gaps, so appending here keeps the
                // index equal to the item's.
                shortcutX_.push_back(x + shortcutX);
            }
            x += width;
        }
        width_ = x + 1;
        // A menu without items has no rows to give it a height; 2 leaves just the two border
        // lines.
        height_ = std::max(height_, 2);
    }

    // The chosen command, -1 when the menu closed without one.
    std::int32_t Run(GP::Point screen) {
        const GP::Rect work = GetWorkArea();
        // Moves the popup back into the work area: 182 wide at x 1850 with the area ending at
        // 1920, it opens at 1738. The inner max keeps the upper limit from falling below the lower
        // one, which std::clamp requires, so a popup wider than the area starts at its left edge.
        screen.x = std::clamp(screen.x, work.left, std::max(work.left, work.right - width_));
        screen.y = std::clamp(screen.y, work.top, std::max(work.top, work.bottom - height_));
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::PositionGiven;
        p.rect = GP::Rect{screen.x, screen.y, screen.x + width_, screen.y + height_};
        if (!Create(p)) return -1;
        WindowSystem* ws = PeekWindowSystem();
        // The loop is not entered without the grab, since a press outside the window could then go
        // unseen and leave the menu open.
        if (ws == nullptr || GetPlatformWindow() == nullptr || !Grab()) return -1;
        // Also ends when the platform window goes away by other means than Finish; chosen_ is then
        // still -1 unless a choice was made.
        RunNestedLoop([&] { return done_ || GetPlatformWindow() == nullptr; });
        // The window system is asked for again because events handled in the nested loop may have
        // ended it.
        if (WindowSystem* still = PeekWindowSystem()) still->EndPointerGrab();
        Close();
        return chosen_;
    }

    bool HandleEvent(std::uint32_t code, void* data) override {
        switch (code) {
        case Event::Paint:
            Paint(*static_cast<DeviceContext*>(data));
            return true;
        case Event::MouseMove:
        case Event::MouseDrag: {
            const auto* m = static_cast<const MouseEventData*>(data);
            const std::int32_t hit = HitTest(m->x, m->y);
            // Any row counts here, separators and greyed items included; the flag tells a later
            // release that the pointer has been used inside the menu.
            if (hit >= 0) moved_ = true;
            SetHover(hit);
            return true;
        }
        case Event::MouseButton: {
            const auto* b = static_cast<const MouseButtonEventData*>(data);
            const std::int32_t hit = HitTest(b->x, b->y);
            if (b->action != ButtonAction::Released) {
                if (hit < 0)
                    Finish(-1); // a press outside closes the menu
                else
                    pressedInside_ = true;
                return true;
            }
            // A release counts only after a move over a row or a press inside, so letting go of
            // the button that opened the menu does not choose the item that happens to lie under
            // the pointer.
            if (hit >= 0 && (moved_ || pressedInside_)) Activate(hit);
            return true;
        }
        case Event::KeyDown: {
            const std::uint32_t key = static_cast<const KeyEventData*>(data)->key & Key::KeyMask;
            if (key == Key::Escape || (key == Key::Left && submenu_))
                Finish(-1);
            else if (key == Key::Down || key == Key::Up)
                Step(key == Key::Down ? 1 : -1);
            else if ((key == Key::Enter || key == Key::Space) && hover_ >= 0)
                Activate(hover_);
            else if (key == Key::Right && hover_ >= 0 && menu_.GetItemKind(hover_) == MenuItemKind::SubMenu)
                Activate(hover_);
            // Keys without a meaning here are consumed as well and do not reach the base class.
            return true;
        }
        case Event::CaptureLost:
            Finish(-1);
            return true;
        default:
            return PopupWindow::HandleEvent(code, data);
        }
    }

private:
    bool Grab() {
        WindowSystem* ws = PeekWindowSystem();
        return ws && GetPlatformWindow() && GetPlatformWindow()->GetNative() &&
               ws->BeginPointerGrab(*GetPlatformWindow()->GetNative());
    }

    // Gives the row's index, separators included, or -1 for a point on no row, such as the border
    // or the space under a shorter column.
    std::int32_t HitTest(std::int32_t x, std::int32_t y) const {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].ContainsPoint({x, y})) return static_cast<std::int32_t>(i);
        return -1;
    }

    bool Selectable(std::int32_t i) const {
        const MenuItem* item = menu_.GetItem(i);
        return item && item->kind != MenuItemKind::Separator && (item->flags & MenuFlag::Greyed) == 0;
    }

    void SetHover(std::int32_t i) {
        // Over a separator or a greyed item the highlight goes out instead of staying on the
        // previous row.
        if (i >= 0 && !Selectable(i)) i = -1;
        if (i == hover_) return;
        hover_ = i;
        Invalidate();
    }

    void Step(int direction) {
        const auto n = static_cast<std::int32_t>(rows_.size());
        for (std::int32_t k = 1; k <= n; ++k) {
            // Tries each row once, wrapping at the ends, and stops at the first selectable one.
            // With no hover and 5 rows, Down starts from -1 and reaches 0, Up starts from 0 and
            // reaches (0 - 1 + 10) % 5 = 4. Adding n * 2 keeps the sum from going negative; with
            // no rows the loop does not run, so nothing is divided by 0.
            const std::int32_t i = ((hover_ < 0 ? (direction > 0 ? -1 : 0) : hover_) + direction * k + n * 2) % n;
            if (Selectable(i)) {
                SetHover(i);
                return;
            }
        }
    }

    void Activate(std::int32_t i) {
        if (!Selectable(i)) return;
        const MenuItem* item = menu_.GetItem(i);
        if (item->kind == MenuItemKind::SubMenu) {
            // The submenu opens at the row's top right corner, converted because Run expects
            // screen coordinates.
            GP::Point corner{rows_[static_cast<std::size_t>(i)].right, rows_[static_cast<std::size_t>(i)].top};
            ClientToScreen(corner);
            MenuPopup sub(HMenu(item->submenu), true);
            const std::int32_t id = sub.Run(corner);
            // A chosen id closes this menu too, and so travels up through each open level. Without
            // a choice this menu goes on, but the submenu's Run has ended the pointer grab, so it
            // must be taken again; if that fails the menu closes.
            if (id != -1)
                Finish(id);
            else if (!Grab())
                Finish(-1);
            return;
        }
        Finish(item->id);
    }

    // Only records the outcome; the window is closed by Run once its loop condition sees done_. A
    // later call replaces an earlier id.
    void Finish(std::int32_t id) {
        chosen_ = id;
        done_ = true;
    }

    void Paint(DeviceContext& dc) {
        Picture& p = *dc.GetTarget();
        Font& font = GetDefaultGuiFont();
        p.FillRect(0, 0, width_, height_, BuiltInLook::Face);
        p.DrawRect(0, 0, width_, height_, BuiltInLook::Border);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const MenuItem* item = menu_.GetItem(static_cast<std::int32_t>(i));
            const GP::Rect& r = rows_[i];
            if (item->kind == MenuItemKind::Separator) {
                p.DrawHorizontalLine(r.left + 4, r.top + kSeparatorHeight / 2, r.Width() - 8, BuiltInLook::Border);
                continue;
            }
            const bool hot = static_cast<std::int32_t>(i) == hover_;
            if (hot) p.FillRectangle(r, BuiltInLook::Highlight);
            const std::uint32_t colour = (item->flags & MenuFlag::Greyed) ? BuiltInLook::GreyText
                                         : hot                            ? BuiltInLook::HighlightText
                                                                          : BuiltInLook::Text;
            const std::int32_t ty = r.top + (r.Height() - font.GetLineHeight()) / 2;
            if (item->flags & MenuFlag::Checked) font.DrawText(p, r.left + 6, ty, u"\u2713", colour);
            font.DrawText(p, r.left + kTextIndent, ty, item->caption, colour);
            // The default item is shown bold: its caption drawn twice, one pixel apart.
            if (item->flags & MenuFlag::Default) font.DrawText(p, r.left + kTextIndent + 1, ty, item->caption, colour);
            if (!item->shortcutText.empty()) font.DrawText(p, shortcutX_[i], ty, item->shortcutText, colour);
            if (item->kind == MenuItemKind::SubMenu)
                font.DrawText(p, r.right - kSubmenuArrowWidth, ty, u"\u25B8", colour);
        }
    }

    static std::int32_t TextWidth(Font& font, const MenuItem& item, std::u16string_view text) {
        // One pixel more for the default item, whose caption Paint draws a second time shifted by
        // one.
        return font.MeasureText(text) + ((item.flags & MenuFlag::Default) ? 1 : 0);
    }

    HMenu menu_;
    bool submenu_ = false;
    std::vector<GP::Rect> rows_;
    std::vector<std::int32_t> shortcutX_; // per item
    std::int32_t rowHeight_ = 20;
    std::int32_t width_ = 0, height_ = 0;
    std::int32_t hover_ = -1;
    std::int32_t chosen_ = -1;
    bool done_ = false;
    bool moved_ = false;
    bool pressedInside_ = false;
};

} // namespace

std::int32_t HMenu::TrackPopup(EventTarget* target, WindowBase* window, bool sendCommand, const GP::Point* point) {
    WindowSystem* ws = GetWindowSystem();
    if (ws == nullptr || handle_ == nullptr) return -1;
    const GP::Point at = point ? *point : ws->GetPointerPosition();
    // Must come before the popup is built, because the constructor measures the items as they are
    // at that moment.
    PrepareMenu(*this, target);
    std::int32_t id = -1;
    if (WidgetHook* hook = GetWidgetHook(); hook != nullptr) {
        // An empty result from the hook means it did not show the menu, and the built-in popup
        // takes over.
        if (auto r = hook->TrackPopupMenu(*this, window, at))
            id = *r;
        else
            id = MenuPopup(*this, false).Run(at);
    } else {
        id = MenuPopup(*this, false).Run(at);
    }
    // An item with id 0 counts as no choice, so 0 is neither sent nor returned.
    if (id == 0) id = -1;
    if (sendCommand && id != -1) {
        CommandEventData c{id};
        // The application gets the command when there is no target or the target did not handle
        // it; the id is returned in either case.
        if (!(target && target->ProcessEvent(Event::Command, &c)))
            if (Application* app = Application::GetInstance()) app->ProcessEvent(Event::Command, &c);
    }
    return id;
}

} // namespace MV::UIA
