#pragma once
// A button on a modulator's view that stands for the modulator's targets: pressing it (or double-clicking it)
// opens the modulator's menu of the parameters it drives under the pointer.

#include "mgl/src/Controls/SwitchControl.h"
#include "rack/database/Database.h"

namespace MV::TAV::COMP {
class Modulator;
}

namespace MV::TAV::GUI {

class ModConnectionTargetMenu final : public MGL::SwitchControl, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "ModConnectionTargetMenu";

    bool HandleEvent(std::uint32_t code, void* data) override;

    // Set by the owning view; null while the button stands for nothing.
    void SetTarget(COMP::Modulator* modulator) { target = modulator; }
    [[nodiscard]] COMP::Modulator* GetTarget() const { return target; }

private:
    COMP::Modulator* target = nullptr;
};

} // namespace MV::TAV::GUI
