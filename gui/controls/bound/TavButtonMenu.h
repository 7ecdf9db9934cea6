#pragma once
// The drop-down of a component view, bound to one parameter: entry n stands for the value n. It shows the entry of
// the parameter's whole part and records each choice as an undoable integer.

#include "gui/controls/bound/BoundControl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

namespace MV::TAV::GUI {

class TavButtonMenu : public BoundControl<MGL::ButtonMenuControl> {
public:
    static constexpr const char* kClassName = "TavButtonMenu";

    void Refresh() override;

protected:
    // A choice is one step; the host hears of the value alone.
    [[nodiscard]] bool TouchesHost() const override { return false; }
    void ShowParameter() override;
    void OnUserChange(void* data) override;

private:
    [[nodiscard]] std::int32_t EntryOfParameter();
};

} // namespace MV::TAV::GUI
