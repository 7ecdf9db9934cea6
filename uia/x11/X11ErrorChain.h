#pragma once
// X errors of our own connections are ignored; every other connection in the process (the host's) keeps the handler
// it had. The handler is installed with our first connection and put back with our last, unless somebody replaced
// it meanwhile. Any thread.

#include <X11/Xlib.h>

namespace MV::UIA::X11 {

void JoinErrorChain(Display* display);
void LeaveErrorChain(Display* display);

} // namespace MV::UIA::X11
