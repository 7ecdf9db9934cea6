#pragma once
// The action's failure box: "FATAL ERROR: " and the text, under the application caption, with an OK button. Without
// a display the foundation library writes it to standard error instead.

#include <string_view>

namespace MV::INSTALLER {

inline constexpr char16_t kApplicationCaption[] = u"MV InstallAware Plugin";

// text is UTF-8.
void ShowFatal(std::string_view text);

} // namespace MV::INSTALLER
