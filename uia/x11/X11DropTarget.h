#pragma once
// Drops from other programs (the XDND protocol, version 5) onto our windows that accept drops: the source's offered
// types, the position and drop messages turned into DragOver, Drop and DragLeave for the window's client, and the
// data fetched through the drag selection when a handler asks for it. One drag at a time.

#include "uia/dragdrop/DragDrop.h"
#include "uia/platform/WindowSystem.h"

#include "uia/x11/X11Headers.h"

#include <vector>

namespace MV::UIA::X11 {

class X11System;
class X11Window;

class X11DropTarget final : public DragDataSource {
public:
    explicit X11DropTarget(X11System& system)
        : system_(system) {}

    // A client message of the protocol sent to the window.
    void HandleMessage(X11Window& window, const XClientMessageEvent& message);

    [[nodiscard]] bool HasFormat(std::uint16_t id) const override;
    [[nodiscard]] std::optional<ClipboardBlock> GetBlock(std::uint16_t id) const override;

private:
    [[nodiscard]] Atom TypeAtomFor(std::uint16_t id) const;

    X11System& system_;
    Window source_ = 0;
    Window target_ = 0;
    std::vector<Atom> types_;
    Time time_ = CurrentTime;
};

} // namespace MV::UIA::X11
