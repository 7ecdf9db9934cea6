#pragma once
// The widget library draws the layer's menus, message boxes and file dialogs when it installs a hook; until then
// (and for anything the hook declines) the layer draws them itself with the default GUI font. Each call blocks its
// caller in the layer's nested loop.

#include "gp/geometry/Point.h"
#include "gp/system/MessageBox.h"

#include <cstdint>
#include <optional>

namespace MV::UIA {

class HMenu;
class WindowBase;
class FileDialog;

class WidgetHook {
public:
    virtual ~WidgetHook() = default;
    // Each returns nothing to leave the job to the built-in drawing.
    virtual std::optional<GP::MessageResult> ShowMessageBox(const GP::MessageBoxRequest& request) {
        (void)request;
        return std::nullopt;
    }
    // The chosen command or -1.
    virtual std::optional<std::int32_t> TrackPopupMenu(const HMenu& menu, WindowBase* owner, GP::Point screen) {
        (void)menu;
        (void)owner;
        (void)screen;
        return std::nullopt;
    }
    virtual std::optional<bool> RunFileDialog(FileDialog& dialog, int mode, WindowBase* owner) {
        (void)dialog;
        (void)mode;
        (void)owner;
        return std::nullopt;
    }
};

// Installs the hook (null removes it); it must live while installed.
void SetWidgetHook(WidgetHook* hook);
[[nodiscard]] WidgetHook* GetWidgetHook();

// The colours of the built-in drawing.
namespace BuiltInLook {
constexpr std::uint32_t Face = 0xFFECECEC;
constexpr std::uint32_t Border = 0xFF7A7A7A;
constexpr std::uint32_t Text = 0xFF1A1A1A;
constexpr std::uint32_t GreyText = 0xFF9A9A9A;
constexpr std::uint32_t Highlight = 0xFF2F5FB3;
constexpr std::uint32_t HighlightText = 0xFFFFFFFF;
constexpr std::uint32_t Field = 0xFFFFFFFF;
} // namespace BuiltInLook

} // namespace MV::UIA
