#pragma once
// The Xlib back end: a display connection of our own, pumped from the host's idle call. Null when no display can
// be opened (DISPLAY unset or unreachable).

#include "uia/platform/WindowSystem.h"

#include <memory>

namespace MV::UIA {

[[nodiscard]] std::unique_ptr<WindowSystem> CreateX11WindowSystem();
// The same on a named display (":99"), for tests and tools.
[[nodiscard]] std::unique_ptr<WindowSystem> CreateX11WindowSystem(const char* displayName);

} // namespace MV::UIA
