/*
 * Fetches the foot-controller forms from the manager component found in the given database, on
 * every call anew, so nothing is cached here. Without that component the getters return null and
 * the style call does nothing.
 */
#include "gui/editor/forms/ManagerFootControllerViews.h"

#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/footcontrollers/StompelMidView.h"

namespace MV::TAV::GUI {

MGL::Form* ManagerFootControllerViews::GetMidView(DB::Database& database, FootControllerGeneration generation) {
    COMP::StompelManagerComponent* manager = COMP::FindStompelManagerComponent(&database);
    if (manager == nullptr) return nullptr;
    if (generation == FootControllerGeneration::Second) return manager->GetStompel2MidView();
    return manager->GetStompel3MidView();
}

// Style 1 is the second generation's form and every other value the third's, which matches the
// flag SetVirtualStyle hands on.
MGL::Form* ManagerFootControllerViews::GetPanel(DB::Database& database, std::int32_t style) {
    COMP::StompelManagerComponent* manager = COMP::FindStompelManagerComponent(&database);
    if (manager == nullptr) return nullptr;
    return style == 1 ? manager->GetStompel2LiveForm() : manager->GetStompel3LiveForm();
}

void ManagerFootControllerViews::SetVirtualStyle(DB::Database& database, bool styleOne) {
    if (COMP::StompelManagerComponent* manager = COMP::FindStompelManagerComponent(&database))
        manager->SetSecondGenerationStyle(styleOne);
}

void ManagerFootControllerViews::HighlightAssignedControl(MGL::Form& view) {
    // The cast lets a form of another class pass without effect.
    if (auto* mid = dynamic_cast<COMP::StompelMidView*>(&view)) mid->HighlightAssignedControl();
}

} // namespace MV::TAV::GUI
