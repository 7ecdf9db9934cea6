#pragma once
// The editor as an LV2 X11 UI of the same module: embedded in the host's window, given its instance directly,
// driven by the host's idle calls, sized through the host and reporting touched automation slots back to it. Any
// number of editors may be open at once, and each may open and close at any time.

#include <lv2/ui/ui.h>

#include <cstdint>

namespace MV::HOST {

// The one UI of the bundle (index 0); null past it.
[[nodiscard]] const LV2UI_Descriptor* GetLv2UiDescriptor(std::uint32_t index);

} // namespace MV::HOST
