#pragma once
// The editor's share of the process: the UI layer, the widget library with the program's classes and the module's
// compiled resources, and the application object that owns the editor's resource manager and drives the window
// timers. Counted: every editor window of every instance starts them before it opens and stops them after it
// closed; the first start brings them up, the last stop takes them down. The foundation libraries must be running.
//
// Threads: the GUI thread (the host's UI thread) only.

#include "mgl/src/Framework/ResourceManager.h"

namespace MV::TAV::GUI {

[[nodiscard]] bool StartEditorLibraries();
void StopEditorLibraries();
[[nodiscard]] bool AreEditorLibrariesRunning();

// The editor's resources (maps 1) while the libraries run, else null.
[[nodiscard]] MGL::ResourceManager* GetEditorResources();

} // namespace MV::TAV::GUI
