#pragma once
// A button on a modulator's view that stands for one modulation target: pressing it (or double-clicking it) opens
// the modulation source menu for that target under the pointer.

#include "mgl/src/Controls/SwitchControl.h"
#include "rack/database/Database.h"

namespace MV::TAV::COMP {
class ParameterBase;
}

namespace MV::TAV::GUI {

class ModConnectionTargetMenu final : public MGL::SwitchControl, public DB::DatabaseOwner {
public:
    bool HandleEvent(std::uint32_t code, void* data) override;

    // Set by the owning view; null while the button stands for nothing.
    void SetTarget(COMP::ParameterBase* parameter) { target = parameter; }
    [[nodiscard]] COMP::ParameterBase* GetTarget() const { return target; }

private:
    COMP::ParameterBase* target = nullptr;
};

} // namespace MV::TAV::GUI
