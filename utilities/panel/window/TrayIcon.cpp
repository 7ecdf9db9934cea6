/*
 * Docks a small painted window in the tray and runs the menu that opens from it. A right click
 * makes a fresh TrayMenu, whose rows call the handlers set on TrayIcon; a double click calls
 * onOpen directly. While open, the menu holds a pointer grab, so that presses elsewhere reach its
 * HandleEvent and close it. A chosen row, an outside press, Escape and the destructor all close it
 * through Dismiss, which ends the grab before the window.
 */
#include "utilities/panel/window/TrayIcon.h"

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/paint/PaintContext.h"
#include "driver/mwl/widgets/Bar.h"

#include "uia/keys/KeyCodes.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

namespace MV::PANEL {

namespace {

constexpr std::int32_t kRowHeight = 26;
constexpr std::int32_t kMenuFrame = 2;
constexpr std::int32_t kSeparatorHeight = 9; // a line with room above and below

// The icon: a dark rounded tile with three level bars, in the panel's blue.
class IconGlyph final : public MWL::WidgetTemplate<IconGlyph> {
public:
    IconGlyph() {
        paintFunction = [](const IconGlyph& w, MWL::PaintContext& context) {
            const std::int32_t s = w.GetWidth();
            context.FillRect({0, 0, s, w.GetHeight()}, 0xFF1F2A37u, 0xFF0969DAu);
            const std::int32_t bars[] = {8, 13, 17};
            for (int i = 0; i < 3; ++i) {
                // At the icon's width of 22 the bars start at x 4, 9 and 14, are 3 wide, stand on
                // y 19 and reach up to y 11, 6 and 2.
                const std::int32_t left = 4 + i * 5;
                context.FillRect({left, s - 3 - bars[i], left + 3, s - 3}, 0xFF58A6FFu, 0);
            }
        };
        SetStyleName(nullptr);
    }
    [[nodiscard]] std::u16string_view StyleName() const override { return u"TrayIcon"; }
};

// A menu's separator: a grey line across the middle of its height.
class SeparatorLine final : public MWL::WidgetTemplate<SeparatorLine> {
public:
    SeparatorLine() {
        paintFunction = [](const SeparatorLine& w, MWL::PaintContext& context) {
            // In the menu this widget is 116 by 9, so the line starts at 4, 4 and is 108 long.
            context.DrawHorizontalLine({4, w.GetHeight() / 2}, w.GetWidth() - 8, 0xFFD0D7DEu);
        };
        SetStyleName(nullptr);
    }
    [[nodiscard]] std::u16string_view StyleName() const override { return u"Separator"; }
};

} // namespace

TrayIcon::TrayIcon(MWL::StyleSheet* sheet)
    : sheet_(sheet) {}

TrayIcon::~TrayIcon() {
    // The menu goes first, as its rows hold references to this object's handlers.
    menu_.reset();
    if (IsDocked()) Close();
    SetRoot(nullptr, u"", false);
}

bool TrayIcon::Open(std::u16string_view tip) {
    if (IsDocked()) return true;
    UIA::WindowSystem* system = UIA::GetWindowSystem();
    if (system == nullptr) return false;
    SetRoot(new IconGlyph(), u"icon", true);
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize;
    params.options = UIA::WindowParams::OptionStartHidden;
    params.rect = {0, 0, kSize, kSize};
    params.SetTitle(tip);
    if (!PaneWindow::Open(params)) return false;
    UIA::NativeWindow* native = GetPlatformWindow()->GetNative();
    // A window that no tray took must not stay open: IsDocked tests only for a window and would
    // report it as docked.
    if (native == nullptr || !system->DockInSystemTray(*native)) {
        Close();
        return false;
    }
    return true;
}

bool TrayIcon::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& m = *static_cast<const UIA::MouseButtonEventData*>(data);
        if (m.button == UIA::MouseButtonBit::Right && m.action == UIA::ButtonAction::Released) {
            GP::Point at{m.x, m.y};
            ClientToScreen(at);
            OpenMenu(at);
            return true;
        }
        if (m.button == UIA::MouseButtonBit::Left && m.action == UIA::ButtonAction::DoubleClick) {
            if (onOpen) onOpen();
            return true;
        }
    }
    return PaneWindow::HandleEvent(code, data);
}

void TrayIcon::OpenMenu(GP::Point screen) {
    if (menu_ && menu_->IsOpen()) menu_->Dismiss();
    menu_ = std::make_unique<TrayMenu>(sheet_);
    // The rows refer to the members onOpen, onAbout and onExit themselves, not to copies: a
    // handler set while the menu is open is the one called, and an empty one does nothing.
    const auto call = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };
    // Above the pointer when the menu would leave the screen below it, as trays sit at the bottom as often.
    const GP::Rect work = UIA::GetWorkArea();
    // The same sum GetHeight makes before layout: 3 * 26 + 9 + 2 * 2 = 91. With a work area ending
    // at 1080, a pointer at y 1070 puts the menu's top at 979.
    const std::int32_t height = 3 * kRowHeight + kSeparatorHeight + 2 * kMenuFrame;
    if (screen.y + height > work.bottom) screen.y = std::max(work.top, screen.y - height);
    if (screen.x + TrayMenu::kWidth > work.right) screen.x = std::max(work.left, work.right - TrayMenu::kWidth);
    (void)menu_->Open(screen,
                      {{u"Open", call(onOpen), true}, {u"About", call(onAbout)}, {u"Exit", call(onExit), false, true}});
}

TrayMenu::TrayMenu(MWL::StyleSheet* sheet) {
    SetStyleSheet(sheet);
}

TrayMenu::~TrayMenu() {
    Dismiss();
    SetRoot(nullptr, u"", false);
    SetStyleSheet(nullptr);
}

// Before layout the height is an estimate from the row constants; Open then stores the measured
// one in height_, which the test for outside presses uses.
std::int32_t TrayMenu::GetHeight() const {
    if (height_ > 0) return height_;
    std::int32_t height = 2 * kMenuFrame;
    for (const Item& item : items_)
        height += kRowHeight + (item.separatorBefore ? kSeparatorHeight : 0);
    return height;
}

bool TrayMenu::Open(GP::Point screen, std::vector<Item> items) {
    items_ = std::move(items);
    auto* column = new MWL::Bar();
    column->Init(MWL::BarDirection::TopToBottom, "traymenu");
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].separatorBefore) {
            auto* line = new SeparatorLine();
            line->SetMinimumSize(kWidth - 2 * kMenuFrame, kSeparatorHeight);
            column->AddChild(line, u"separator");
        }
        auto* row = &(new MWL::Button())->Init(items_[i].text, items_[i].isDefault ? "default" : nullptr);
        row->SetMinimumSize(kWidth - 2 * kMenuFrame, kRowHeight);
        row->onClicked = [this, i](const MWL::ButtonEvent&) { Choose(i); };
        column->AddChild(row, u"item");
    }
    SetRoot(column, u"root", true);
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
    params.options = UIA::WindowParams::OptionPopup;
    params.rect = {screen.x, screen.y, screen.x + kWidth, screen.y + GetHeight()};
    if (!PaneWindow::Open(params)) return false;
    // The rows come out as tall as their style makes them: the window takes the laid-out column's height.
    Service();
    std::int32_t bottom = 0;
    for (const MWL::Widget* child : column->GetChildren())
        bottom = std::max(bottom, child->GetPosition().y + child->GetHeight());
    // The lowest child edge plus the bottom margin; the window is resized only when the estimate
    // differs.
    height_ = bottom + column->GetMargins().bottom;
    if (height_ != params.rect.Height()) Window::SetSize({kWidth, height_}, true);
    // grabbed_ keeps whether the grab succeeded, so that Dismiss ends only a grab this menu holds.
    if (UIA::WindowSystem* system = UIA::PeekWindowSystem())
        grabbed_ = system->BeginPointerGrab(*GetPlatformWindow()->GetNative());
    return true;
}

void TrayMenu::Dismiss() {
    // A repeated call does nothing, because the flag and IsOpen are both tested.
    if (grabbed_) {
        if (UIA::WindowSystem* system = UIA::PeekWindowSystem()) system->EndPointerGrab();
        grabbed_ = false;
    }
    if (IsOpen()) Close();
}

void TrayMenu::Choose(std::size_t index) {
    if (index >= items_.size()) return;
    // The action is copied and the menu closed before it runs: the action may lead to this menu
    // being destroyed, and it should not start while the pointer is still held.
    const std::function<void()> action = items_[index].action;
    Dismiss();
    if (action) action();
}

bool TrayMenu::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::MouseButton && data != nullptr) {
        const auto& m = *static_cast<const UIA::MouseButtonEventData*>(data);
        // The right and bottom edges are exclusive: with a width of 120, x 119 is inside and 120
        // outside.
        const bool outside = m.x < 0 || m.y < 0 || m.x >= kWidth || m.y >= GetHeight();
        if (outside && m.action == UIA::ButtonAction::Pressed) {
            Dismiss();
            return true;
        }
    }
    if (code == UIA::Event::KeyDown && data != nullptr &&
        (static_cast<const UIA::KeyEventData*>(data)->key & UIA::Key::KeyMask) == UIA::Key::Escape) {
        Dismiss();
        return true;
    }
    return PaneWindow::HandleEvent(code, data);
}

} // namespace MV::PANEL
