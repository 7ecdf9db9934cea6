#pragma once
// What the window tests of the widget library share: pumping the UI layer until something happened, and the
// pixels of a window read back from the display server.

#include "uia/picture/Picture.h"

#include <functional>

struct _XImage; // Xlib's image; its header stays out, its macros would reach the layer's headers

namespace MV::MWL::Support {

// False when done did not come true within the time.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
[[nodiscard]] UIA::Picture ReadBack(_XImage* image);

} // namespace MV::MWL::Support
