#pragma once
// The plug-in module's own entry points beside the LV2 descriptors: the reference-counted open and close of the
// application module. Every LV2 instance opens the module when it is made and closes it when it goes; the first
// open starts the libraries, the last close ends them.

extern "C" {
// Exported from the module; declared here for its own definitions and for hosts that link it.
// Accepts only kModuleOpenCode; 1 when the module is open afterwards, 0 otherwise.
__attribute__((visibility("default"))) int WinPlugInOpen(int code);
// Ends one open; 1 when there was one.
__attribute__((visibility("default"))) int WinPlugInClose();
}

namespace MV::HOST {
inline constexpr int kModuleOpenCode = 73;
}
