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

class MenuPopup final : public PopupWindow {
public:
    explicit MenuPopup(const HMenu& menu)
        : menu_(menu.GetHandle()) {
        Font& font = GetDefaultGuiFont();
        rowHeight_ = std::max(font.GetLineHeight(), 12) + kItemPadding;
        std::int32_t captions = 0, shortcuts = 0, y = 1;
        for (std::int32_t i = 0; i < menu_.GetItemCount(); ++i) {
            const MenuItem* item = menu_.GetItem(i);
            const std::int32_t h = item->kind == MenuItemKind::Separator ? kSeparatorHeight : rowHeight_;
            rows_.push_back(GP::Rect{1, y, 1, y + h});
            y += h;
            captions = std::max(captions, font.MeasureText(item->caption));
            shortcuts = std::max(shortcuts, font.MeasureText(item->shortcutText));
        }
        shortcutX_ = kTextIndent + captions + kShortcutGap;
        width_ = shortcutX_ + shortcuts + kSubmenuArrowWidth + 2;
        height_ = y + 1;
        for (GP::Rect& r : rows_)
            r.right = width_ - 1;
    }

    // The chosen command, -1 when the menu closed without one.
    std::int32_t Run(GP::Point screen) {
        const GP::Rect work = GetWorkArea();
        screen.x = std::clamp(screen.x, work.left, std::max(work.left, work.right - width_));
        screen.y = std::clamp(screen.y, work.top, std::max(work.top, work.bottom - height_));
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::PositionGiven;
        p.rect = GP::Rect{screen.x, screen.y, screen.x + width_, screen.y + height_};
        if (!Create(p)) return -1;
        WindowSystem* ws = PeekWindowSystem();
        if (ws == nullptr || GetPlatformWindow() == nullptr || !Grab()) return -1;
        RunNestedLoop([&] { return done_ || GetPlatformWindow() == nullptr; });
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
            if (hit >= 0 && (moved_ || pressedInside_)) Activate(hit);
            return true;
        }
        case Event::KeyDown: {
            const std::uint32_t key = static_cast<const KeyEventData*>(data)->key & Key::KeyMask;
            if (key == Key::Escape)
                Finish(-1);
            else if (key == Key::Down || key == Key::Up)
                Step(key == Key::Down ? 1 : -1);
            else if ((key == Key::Enter || key == Key::Space) && hover_ >= 0)
                Activate(hover_);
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
        if (i >= 0 && !Selectable(i)) i = -1;
        if (i == hover_) return;
        hover_ = i;
        Invalidate();
    }

    void Step(int direction) {
        const auto n = static_cast<std::int32_t>(rows_.size());
        for (std::int32_t k = 1; k <= n; ++k) {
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
            GP::Point corner{rows_[static_cast<std::size_t>(i)].right, rows_[static_cast<std::size_t>(i)].top};
            ClientToScreen(corner);
            MenuPopup sub(HMenu(item->submenu));
            const std::int32_t id = sub.Run(corner);
            if (id != -1)
                Finish(id);
            else if (!Grab())
                Finish(-1);
            return;
        }
        Finish(item->id);
    }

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
            if (!item->shortcutText.empty()) font.DrawText(p, shortcutX_, ty, item->shortcutText, colour);
            if (item->kind == MenuItemKind::SubMenu)
                font.DrawText(p, r.right - kSubmenuArrowWidth, ty, u"\u25B8", colour);
        }
    }

    HMenu menu_;
    std::vector<GP::Rect> rows_;
    std::int32_t rowHeight_ = 20;
    std::int32_t width_ = 0, height_ = 0, shortcutX_ = 0;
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
    PrepareMenu(*this, target);
    std::int32_t id = -1;
    if (WidgetHook* hook = GetWidgetHook(); hook != nullptr) {
        if (auto r = hook->TrackPopupMenu(*this, window, at))
            id = *r;
        else
            id = MenuPopup(*this).Run(at);
    } else {
        id = MenuPopup(*this).Run(at);
    }
    if (id == 0) id = -1;
    if (sendCommand && id != -1) {
        CommandEventData c{id};
        if (!(target && target->ProcessEvent(Event::Command, &c)))
            if (Application* app = Application::GetInstance()) app->ProcessEvent(Event::Command, &c);
    }
    return id;
}

} // namespace MV::UIA
