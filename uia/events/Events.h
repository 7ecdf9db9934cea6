#pragma once
// The event codes of the layer, their records and the modifier and button bits. Coordinates are pixels in the
// receiving window's client area. Codes of 100000 and above belong to the widget library and pass through unread.

#include <cstdint>
#include <string>

namespace MV::UIA {

class HMenu;
class WindowBase;
class DeviceContext;

namespace Event {
constexpr std::uint32_t Timer = 2;
constexpr std::uint32_t MouseButton = 1000;
constexpr std::uint32_t MouseDrag = 1001;
constexpr std::uint32_t MouseMove = 1002;
constexpr std::uint32_t MouseWheel = 1003;
constexpr std::uint32_t MouseEnter = 1004;
constexpr std::uint32_t MouseLeave = 1005;
constexpr std::uint32_t KeyDown = 1100;
constexpr std::uint32_t KeyUp = 1101;
constexpr std::uint32_t Character = 1102;
constexpr std::uint32_t Command = 1200;
constexpr std::uint32_t MenuItemUpdate = 1201;
constexpr std::uint32_t MenuUpdate = 1202;
constexpr std::uint32_t DragOver = 1300;
constexpr std::uint32_t Drop = 1301;
constexpr std::uint32_t DragGroup = 1302;
constexpr std::uint32_t DragLeave = 1303;
constexpr std::uint32_t ApplicationActivated = 10000;
constexpr std::uint32_t ApplicationDeactivated = 10001;
constexpr std::uint32_t QueryQuit = 10002;
constexpr std::uint32_t Created = 1000000;
constexpr std::uint32_t Destroyed = 1000001;
constexpr std::uint32_t Paint = 1000002;
constexpr std::uint32_t Sized = 1000003;
constexpr std::uint32_t BroughtToTop = 1000004;
constexpr std::uint32_t Activated = 1000005;
constexpr std::uint32_t Deactivated = 1000006;
constexpr std::uint32_t CaptureLost = 1000007;
constexpr std::uint32_t FocusLost = 1000008;
constexpr std::uint32_t QuerySizeLimits = 1000009;
constexpr std::uint32_t QueryDefaultSize = 1000010;
constexpr std::uint32_t QueryClose = 1000011;
constexpr std::uint32_t QueryCancel = 1000012;
} // namespace Event

// Command identifiers the layer itself knows.
namespace Command {
constexpr std::int32_t Quit = 30002;
constexpr std::int32_t ZoomWindow = 30301;
constexpr std::int32_t ShowToolbar = 30311;
} // namespace Command

namespace Modifier {
constexpr std::uint32_t Shift = 0x10000000;
constexpr std::uint32_t Ctrl = 0x20000000;
constexpr std::uint32_t Alt = 0x40000000;
// Reported only together with Shift, Ctrl or Alt.
constexpr std::uint32_t Win = 0x01000000;
constexpr std::uint32_t All = Shift | Ctrl | Alt | Win;
} // namespace Modifier

namespace MouseButtonBit {
constexpr std::int32_t Left = 1;
constexpr std::int32_t Right = 2;
constexpr std::int32_t Middle = 4;
} // namespace MouseButtonBit

namespace ButtonAction {
constexpr std::int32_t Pressed = 1;
constexpr std::int32_t Released = 2;
constexpr std::int32_t DoubleClick = 3;
} // namespace ButtonAction

// The modifier bits for a set of held keys: the Win bit only joins when one of the others is held.
[[nodiscard]] constexpr std::uint32_t ComposeModifiers(bool shift, bool ctrl, bool alt, bool win) noexcept {
    std::uint32_t m = (shift ? Modifier::Shift : 0) | (ctrl ? Modifier::Ctrl : 0) | (alt ? Modifier::Alt : 0);
    if (m != 0 && win) m |= Modifier::Win;
    return m;
}

struct MouseEventData {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t modifiers = 0;
};

struct MouseButtonEventData : MouseEventData {
    std::int32_t button = 0; // MouseButtonBit
    std::int32_t action = 0; // ButtonAction
};

struct WheelEventData : MouseEventData {
    std::int32_t delta = 0;    // 120 per notch, positive away from the user
    std::int32_t vertical = 1; // 0 while Shift is held
};

struct KeyEventData {
    std::uint32_t key = 0;         // key code with the modifier bits (KeyCodes.h)
    std::int32_t physicalKey = -1; // position code, -1 when unknown
    std::uint8_t firstPress = 1;   // 0 for auto-repeat; key-down only
};

// Event 1102: the typed text (one character per event).
using TextInputEventData = std::u16string;

struct CommandEventData {
    std::int32_t id = 0;
};

struct MenuEventData {
    std::int32_t id = -1; // -1 for the whole menu
    HMenu* menu = nullptr;
    // Enables or greys the item of this record.
    void SetEnabled(bool enabled) const;
};
using MenuItemEvent = MenuEventData;

class TimerNode;
struct TimerEventData {
    TimerNode* timer = nullptr;
    std::int32_t interval = 0;
};

struct SizeEventData {
    std::int32_t state = 0; // 0 normal, 1 maximised, 2 minimised
};

struct SizeLimitsData {
    static constexpr std::uint32_t MinimumGiven = 1;
    static constexpr std::uint32_t MaximumGiven = 2;
    std::uint32_t flags = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t maxWidth = 0;
    std::int32_t maxHeight = 0;
};

struct DefaultSizeData {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct Permission {
    bool allowed = true;
};

// 1000 for 1000-1099, 1100 for 1100-1199, 1200 for 1200-1299, 2 for 2, else 0.
[[nodiscard]] constexpr std::uint32_t GetEventCodeGroup(std::uint32_t code) noexcept {
    if (code == Event::Timer) return Event::Timer;
    if (code >= 1000 && code < 1300) return code / 100 * 100;
    return 0;
}

} // namespace MV::UIA
