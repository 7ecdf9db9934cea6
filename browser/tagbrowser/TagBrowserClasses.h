#pragma once
// The sound library page's classes, registered with the widget library under the names its form gives them.

namespace MV::TAV::GUI {

void RegisterTagBrowserClasses();

} // namespace MV::TAV::GUI
