#pragma once
// The foundation library's message box, shown by the layer once a display is connected: the widget hook's box, or
// a modal box drawn by the layer. Calls from threads other than the UI thread take the default answer.

namespace MV::UIA {

void InstallLayerMessageBox();
void RemoveLayerMessageBox();

} // namespace MV::UIA
