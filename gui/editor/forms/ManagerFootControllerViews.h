#pragma once
// The editor's foot-controller views: those of the rack's manager, which makes them on first use and keeps them.
// The editor's libraries install it as the default while they run.

#include "browser/rightframe/FootControllerViews.h"

namespace MV::TAV::GUI {

class ManagerFootControllerViews final : public FootControllerViews {
public:
    [[nodiscard]] MGL::Form* GetMidView(DB::Database& database, FootControllerGeneration generation) override;
    [[nodiscard]] MGL::Form* GetPanel(DB::Database& database, std::int32_t style) override;
    void SetVirtualStyle(DB::Database& database, bool styleOne) override;
    void HighlightAssignedControl(MGL::Form& view) override;
};

} // namespace MV::TAV::GUI
