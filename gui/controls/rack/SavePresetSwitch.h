#pragma once
// The base of the browser's save-preset button: a plain switch; its hint-showing subclass is the registered one.

#include "mgl/src/Controls/SwitchControl.h"

namespace MV::PM::GUI {

class SavePresetSwitch : public MGL::SwitchControl {
public:
    bool HandleEvent(std::uint32_t code, void* data) override { return SwitchControl::HandleEvent(code, data); }
};

} // namespace MV::PM::GUI
