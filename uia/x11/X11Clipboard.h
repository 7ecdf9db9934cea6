#pragma once
// The CLIPBOARD selection: what we offer while we own it (answering other programs' requests, TARGETS included), and
// fetching another owner's content, or any selection's, by converting it into a property of our utility window
// (large content arrives in increments, INCR). What we offer goes out whole.

#include "uia/platform/WindowSystem.h"

#include "uia/x11/X11Headers.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace MV::UIA::X11 {

class X11System;

class X11Clipboard {
public:
    explicit X11Clipboard(X11System& system)
        : system_(system) {}

    // Offers the items until another program takes the clipboard; false when the server gave it to somebody else.
    bool Set(std::vector<ClipboardItem> items);
    // Our own items while we own the clipboard, else the owner's content of that type (UTF-8 text also as
    // UTF8_STRING).
    bool Get(std::string_view type, std::vector<std::uint8_t>& out);
    void HandleRequest(const XSelectionRequestEvent& request);
    void HandleClear(const XSelectionClearEvent& clear);
    // Asks the owner of the selection for the target and waits for it, answering requests for our own selection
    // meanwhile. False when the owner refused, fell silent for a second, or sent more than a transfer may bring.
    bool Convert(Atom selection, Atom target, Time time, std::vector<std::uint8_t>& out);

private:
    bool ReadProperty(Atom& type, std::vector<std::uint8_t>& out);
    bool AwaitEvent(int type, XEvent& event);

    X11System& system_;
    std::vector<ClipboardItem> items_;
    bool owned_ = false;
};

} // namespace MV::UIA::X11
