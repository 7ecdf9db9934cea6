/*
 * Puts a single error handler in front of the one the process had: errors from displays in the set
 * are swallowed, the rest are passed on. One mutex guards the set, the install count and the
 * earlier handler.
 */
#include "uia/x11/X11ErrorChain.h"

#include <mutex>
#include <set>

namespace MV::UIA::X11 {

namespace {

struct ErrorChain {
    std::mutex lock;
    std::set<Display*> ours;
    XErrorHandler previous = nullptr;
    int installs = 0;
};

ErrorChain& Errors() {
    static ErrorChain chain;
    return chain;
}

int OnXError(Display* display, XErrorEvent* error) {
    ErrorChain& c = Errors();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(c.lock);
        if (c.ours.count(display) != 0) return 0;
        // Copied so that it runs without the lock; the mutex is not recursive, and a handler that
        // joined or left the chain would deadlock.
        previous = c.previous;
    }
    return previous ? previous(display, error) : 0;
}

} // namespace

void JoinErrorChain(Display* d) {
    ErrorChain& c = Errors();
    std::lock_guard lock(c.lock);
    c.ours.insert(d);
    if (c.installs++ == 0) c.previous = XSetErrorHandler(OnXError);
}

void LeaveErrorChain(Display* d) {
    ErrorChain& c = Errors();
    std::lock_guard lock(c.lock);
    c.ours.erase(d);
    if (--c.installs == 0) {
        // Xlib tells the current handler only by replacing it, so a foreign one found here is put
        // back.
        XErrorHandler current = XSetErrorHandler(c.previous);
        if (current != OnXError) XSetErrorHandler(current);
        c.previous = nullptr;
    }
}

} // namespace MV::UIA::X11
