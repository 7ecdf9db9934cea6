#pragma once
// What the recorders' views share around files: asking the user for one through the editor's file dialog, and
// telling the user that a file could not be read or written.
//
// Threads: GUI thread.

#include "uia/dialogs/FileDialog.h"

#include <string_view>

namespace MV::TAV::COMP {

class ComponentUI;

// Runs the dialog over the editor's window (or on its own while the view has no editor) and blocks until it
// closes; the title is translated. True when the user confirmed a path (dialog.GetPath()).
[[nodiscard]] bool ChooseFile(const ComponentUI& view, UIA::FileDialog& dialog, UIA::FileDialog::Mode mode,
                              const char* title);

// Queues the translated English message for the user.
void TellUser(const char* message);

} // namespace MV::TAV::COMP
