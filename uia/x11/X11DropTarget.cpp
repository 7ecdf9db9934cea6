/*
 * Carries one drag from another program through its protocol messages: an enter records the types
 * on offer, position and drop messages become events for the window's client, and its verdict goes
 * back to the source. The record given to the client names this object as its data, so a handler
 * can call HasFormat and GetBlock while it runs. Both depend on the recorded types, which a leave
 * or a finished drop empties, and GetBlock also on the time of the latest position or drop
 * message.
 */
#include "uia/x11/X11DropTarget.h"

#include "uia/clipboard/Clipboard.h"
#include "uia/events/Events.h"
#include "uia/x11/X11System.h"
#include "uia/x11/X11Window.h"

#include <X11/Xatom.h>

namespace MV::UIA::X11 {

// None means that the id has no type name; a name the server does not know yet is interned as a
// new atom, since only-if-exists is False.
Atom X11DropTarget::TypeAtomFor(std::uint16_t id) const {
    const std::string type = ClipboardTypeFor(id);
    return type.empty() ? None : XInternAtom(system_.display(), type.c_str(), False);
}

// Answered from the list recorded at the enter message, without asking the source.
bool X11DropTarget::HasFormat(std::uint16_t id) const {
    const Atom want = TypeAtomFor(id);
    if (want == None) return false;
    for (Atom a : types_) {
        if (a == want) return true;
        // Text also counts as offered under its other common names, since a source may list only
        // those.
        if (id == kTextFormatId && (a == system_.utf8 || a == system_.textPlain)) return true;
    }
    return false;
}

std::optional<ClipboardBlock> X11DropTarget::GetBlock(std::uint16_t id) const {
    if (!HasFormat(id)) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    X11Clipboard& selections = system_.clipboard();
    // The time of the latest message goes with the request, and each Convert may wait on the
    // source, so the calling handler blocks meanwhile. Text gets a second try as UTF8_STRING when
    // its own type fails.
    if (!selections.Convert(system_.xdndSelection, TypeAtomFor(id), time_, bytes) &&
        !(id == kTextFormatId && selections.Convert(system_.xdndSelection, system_.utf8, time_, bytes)))
        return std::nullopt;
    return BlockFromSystem(id, bytes);
}

void X11DropTarget::HandleMessage(X11Window& w, const XClientMessageEvent& m) {
    Display* display = system_.display();
    NativeWindowClient& client = *w.client_;
    // Replies go to the window named in the message being handled, with our window in the first
    // slot, which is how the source knows who answers.
    auto sendToSource = [&](Atom type, long l1, long l2, long l3, long l4) {
        XClientMessageEvent reply{};
        reply.type = ClientMessage;
        reply.display = display;
        reply.window = static_cast<Window>(m.data.l[0]);
        reply.message_type = type;
        reply.format = 32;
        reply.data.l[0] = static_cast<long>(w.window_);
        reply.data.l[1] = l1;
        reply.data.l[2] = l2;
        reply.data.l[3] = l3;
        reply.data.l[4] = l4;
        XSendEvent(display, reply.window, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        // Sent at once, because the source waits for the reply.
        XFlush(display);
    };
    auto makeRecord = [&](int rootX, int rootY, Atom action) {
        DragDropRequestEventData record;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, DefaultRootWindow(display), w.window_, rootX, rootY, &x, &y, &child);
        record.point = {x, y};
        record.modifiers = system_.GetModifierKeys();
        record.data = DataObjectRef(this);
        // A proposed move or link allows just that effect; anything else, a copy included, leaves
        // the handler the choice of copy or move.
        record.allowedEffects = action == system_.xdndActionMove   ? DropEffect::Move
                                : action == system_.xdndActionLink ? DropEffect::Link
                                                                   : DropEffect::Copy | DropEffect::Move;
        return record;
    };
    // Copy wins when the handler left several effects set, then move; link is what remains.
    // Callers ask only for a nonzero effect.
    auto actionFor = [&](std::uint32_t effect) {
        return effect & DropEffect::Copy   ? system_.xdndActionCopy
               : effect & DropEffect::Move ? system_.xdndActionMove
                                           : system_.xdndActionLink;
    };
    if (m.message_type == system_.xdndEnter) {
        source_ = static_cast<Window>(m.data.l[0]);
        target_ = w.window_;
        types_.clear();
        // Bit 0 set means more types than the message can hold, and the list is then a property of
        // the source's window, of which up to 64 atoms are read. Otherwise the last three slots
        // hold the types, with zero for an unused one.
        if (m.data.l[1] & 1) {
            Atom type;
            int format;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, source_, system_.xdndTypeList, 0, 64, False, XA_ATOM, &type, &format,
                                   &count, &after, &data) == Success &&
                data != nullptr) {
                const auto* atoms = reinterpret_cast<const Atom*>(data);
                types_.assign(atoms, atoms + count);
            }
            if (data) XFree(data);
        } else {
            for (int i = 2; i < 5; ++i)
                if (m.data.l[i] != 0) types_.push_back(static_cast<Atom>(m.data.l[i]));
        }
    } else if (m.message_type == system_.xdndPosition) {
        // The root position is packed as x in the high 16 bits and y in the low ones: 0x012C0064
        // is x 300, y 100.
        const int rootX = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF);
        const int rootY = static_cast<int>(m.data.l[2] & 0xFFFF);
        time_ = static_cast<Time>(m.data.l[3]);
        DragDropRequestEventData record = makeRecord(rootX, rootY, static_cast<Atom>(m.data.l[4]));
        // Both are needed: a handler that took the event and an effect it chose.
        const bool accepted = client.OnNativeEvent(Event::DragOver, &record) && record.effect != 0;
        sendToSource(system_.xdndStatus, accepted ? 1 : 0, 0, 0,
                     accepted ? static_cast<long>(actionFor(record.effect)) : 0);
    } else if (m.message_type == system_.xdndLeave) {
        client.OnNativeEvent(Event::DragLeave, nullptr);
        types_.clear();
    } else if (m.message_type == system_.xdndDrop) {
        time_ = static_cast<Time>(m.data.l[2]);
        // A drop message carries no position, so the pointer is asked; the copy passed here lets
        // the handler choose copy or move.
        GP::Point p = system_.GetPointerPosition();
        DragDropRequestEventData record = makeRecord(p.x, p.y, system_.xdndActionCopy);
        const bool dropped = client.OnNativeEvent(Event::Drop, &record) && record.effect != 0;
        // Sent only after the handler returns, since the source may let go of its data once it
        // hears that the drop is finished.
        sendToSource(system_.xdndFinished, dropped ? 1 : 0, dropped ? static_cast<long>(actionFor(record.effect)) : 0,
                     0, 0);
        types_.clear();
    }
}

} // namespace MV::UIA::X11
