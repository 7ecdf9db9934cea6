#include "uia/x11/X11Clipboard.h"

#include "uia/x11/X11System.h"

#include "gp/threads/Timing.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <string>

namespace MV::UIA::X11 {

namespace {
constexpr int kSelectionTimeoutMilliseconds = 1000;
// The most a transfer from another program may bring.
constexpr std::size_t kMaxTransferBytes = std::size_t{256} << 20;
constexpr char kTextType[] = "text/plain;charset=utf-8";
} // namespace

bool X11Clipboard::Set(std::vector<ClipboardItem> items) {
    Display* display = system_.display();
    items_ = std::move(items);
    XSetSelectionOwner(display, system_.clipboardSelection, system_.utility(), CurrentTime);
    owned_ = XGetSelectionOwner(display, system_.clipboardSelection) == system_.utility();
    XFlush(display);
    return owned_;
}

void X11Clipboard::HandleClear(const XSelectionClearEvent& clear) {
    if (clear.selection != system_.clipboardSelection) return;
    owned_ = false;
    items_.clear();
}

void X11Clipboard::HandleRequest(const XSelectionRequestEvent& r) {
    Display* display = system_.display();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom prop = r.property != None ? r.property : r.target;
    auto find = [&](const std::string& type) -> const ClipboardItem* {
        for (const ClipboardItem& i : items_)
            if (i.type == type) return &i;
        return nullptr;
    };
    if (r.selection == system_.clipboardSelection && owned_) {
        if (r.target == system_.targets) {
            std::vector<Atom> list{system_.targets};
            for (const ClipboardItem& i : items_) {
                list.push_back(XInternAtom(display, i.type.c_str(), False));
                if (i.type == kTextType) {
                    list.push_back(system_.utf8);
                    list.push_back(XA_STRING);
                    list.push_back(system_.textPlain);
                }
            }
            XChangeProperty(display, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.property = prop;
        } else {
            std::string type;
            if (char* name = XGetAtomName(display, r.target)) {
                type = name;
                XFree(name);
            }
            if (r.target == system_.utf8 || r.target == XA_STRING || r.target == system_.textPlain) type = kTextType;
            if (const ClipboardItem* item = find(type)) {
                XChangeProperty(display, r.requestor, prop, r.target, 8, PropModeReplace, item->bytes.data(),
                                static_cast<int>(item->bytes.size()));
                reply.property = prop;
            }
        }
    }
    XSendEvent(display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

// The whole of a property of the utility window, in bytes (32-bit items come as longs), or false when it cannot be
// read. type is None when the property is not there.
bool X11Clipboard::ReadProperty(Atom& type, std::vector<std::uint8_t>& out) {
    Display* display = system_.display();
    out.clear();
    type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    long offset = 0;
    do {
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, system_.utility(), system_.property, offset, 1 << 16, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success)
            return false;
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        if (data && out.size() + count * unit > kMaxTransferBytes) {
            XFree(data);
            return false;
        }
        if (data) out.insert(out.end(), data, data + count * unit);
        offset += static_cast<long>(count * unit / 4);
        if (data) XFree(data);
    } while (after > 0);
    return true;
}

// Waits for the next event of the kind for the utility window, answering requests for our own selection meanwhile;
// false when none came within the time.
bool X11Clipboard::AwaitEvent(int type, XEvent& e) {
    Display* display = system_.display();
    const std::int64_t start = GP::ReadPerformanceCounter();
    for (;;) {
        if (XCheckTypedWindowEvent(display, system_.utility(), type, &e)) return true;
        // Another program may ask us for our own selection meanwhile.
        if (XCheckTypedEvent(display, SelectionRequest, &e)) {
            HandleRequest(e.xselectionrequest);
            continue;
        }
        if (GP::TicksToMilliseconds(GP::ReadPerformanceCounter() - start) > kSelectionTimeoutMilliseconds) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 10);
        XEventsQueued(display, QueuedAfterReading);
    }
}

bool X11Clipboard::Convert(Atom selection, Atom target, Time time, std::vector<std::uint8_t>& out) {
    Display* display = system_.display();
    const Window utility = system_.utility();
    const Atom property = system_.property;
    XDeleteProperty(display, utility, property);
    XConvertSelection(display, selection, target, property, utility, time);
    XFlush(display);
    XEvent e;
    if (!AwaitEvent(SelectionNotify, e) || e.xselection.property == None) return false;
    Atom type = None;
    const bool read = ReadProperty(type, out);
    XDeleteProperty(display, utility, property);
    XFlush(display);
    if (!read) return false;
    if (type != system_.incr) return true;
    // The owner sends large content in increments: each time we delete the property it writes the next one, and an
    // empty one ends the transfer. Each must come within the time.
    out.clear();
    std::vector<std::uint8_t> increment;
    for (;;) {
        if (!AwaitEvent(PropertyNotify, e)) return false;
        if (e.xproperty.atom != property || e.xproperty.state != PropertyNewValue) continue;
        if (!ReadProperty(type, increment)) {
            XDeleteProperty(display, utility, property);
            return false;
        }
        if (type == None || type == system_.incr) continue; // news of a property already taken
        XDeleteProperty(display, utility, property);
        XFlush(display);
        if (increment.empty()) return true;
        if (out.size() + increment.size() > kMaxTransferBytes) return false;
        out.insert(out.end(), increment.begin(), increment.end());
    }
}

bool X11Clipboard::Get(std::string_view type, std::vector<std::uint8_t>& out) {
    Display* display = system_.display();
    // Asked of the server: the news that another program took the clipboard may still be queued.
    const Window owner = XGetSelectionOwner(display, system_.clipboardSelection);
    owned_ = owned_ && owner == system_.utility();
    if (owned_) {
        for (const ClipboardItem& i : items_)
            if (i.type == type) {
                out = i.bytes;
                return true;
            }
        return false;
    }
    if (owner == None) return false;
    const std::string name(type);
    if (Convert(system_.clipboardSelection, XInternAtom(display, name.c_str(), False), CurrentTime, out)) return true;
    if (type == kTextType) return Convert(system_.clipboardSelection, system_.utf8, CurrentTime, out);
    return false;
}

} // namespace MV::UIA::X11
