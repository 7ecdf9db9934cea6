#pragma once
// The face of the first-generation foot controller: its form says where the control tone comes in. It binds
// nothing, has no menu and takes no clicks: there is nothing to set on it.

#include "components/framework/ComponentUI.h"
#include "uia/events/Events.h"

namespace MV::TAV::COMP {

class MVRemoteMidUI final : public ComponentUI {
public:
    [[nodiscard]] std::int32_t GetDeclaredBindingCount() const override { return 0; }
    bool BuildContextMenu(ContextMenu&, GP::Point) override { return false; }
    bool HandleMenuCommand(std::int32_t, void*) override { return false; }
    bool HandleEvent(std::uint32_t code, void* data) override {
        switch (code) {
        case UIA::Event::MouseButton:
        case UIA::Event::MouseDrag:
        case UIA::Event::MouseMove:
        case UIA::Event::MouseWheel:
            return false;
        default:
            return ComponentUI::HandleEvent(code, data);
        }
    }
};

} // namespace MV::TAV::COMP
