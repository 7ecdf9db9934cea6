#pragma once
// What the component box's page needs of the editor in its tests: a form manager whose panel operations are
// answered trivially, and the instance's editor side as far as the box asks for it.

#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "tests/support/QuietUserInterface.h"

namespace MV::TAV::GUI::TEST {

class BoxFormManager final : public TolvarFormManagerBase {
public:
    void ToggleLiveMode() override {}
    void SetStompelPanelStyle(std::int32_t) override {}
    void SetFocusedPanelKind(std::int32_t) override {}
    [[nodiscard]] const AppStartCheck* GetAppStartCheck() const override { return nullptr; }
};

// The form manager and the drag shadow.
class BoxUserInterface final : public ::MV::TAV::TEST::QuietUserInterface {
public:
    explicit BoxUserInterface(TolvarFormManagerBase& m)
        : manager(m) {}
    TolvarFormManagerBase* GetFormManager() const override { return &manager; }
    void HideDragShadow() override { ++shadowHidden; }

    TolvarFormManagerBase& manager;
    int shadowHidden = 0;
};

} // namespace MV::TAV::GUI::TEST
