#pragma once
// X11 events of one of our windows turned into the layer's events for its client: damage merged for the next paint,
// size changes, presses with double clicks told apart, wheel notches, the latest of a burst of motions with the
// entry announced first, leaving, lost captures and focus, first presses told from repeats with the characters a
// key types, the close box, and XDND messages for windows that accept drops.

#include "uia/x11/X11Headers.h"

namespace MV::UIA::X11 {

class X11System;
class X11Window;

class X11EventTranslator {
public:
    explicit X11EventTranslator(X11System& system)
        : system_(system) {}

    // The client may close the window from inside any handler: nothing of the window is touched after that.
    void Dispatch(X11Window& window, XEvent& event);

private:
    void DispatchButton(X11Window& w, const XButtonEvent& b);
    void DispatchMotion(X11Window& w, XEvent& e);
    void DispatchKeyPress(X11Window& w, XKeyEvent& k);

    X11System& system_;
};

} // namespace MV::UIA::X11
