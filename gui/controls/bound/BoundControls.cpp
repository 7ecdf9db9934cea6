/*
 * Looks up the editor and learning state that BoundControl's menu and poll code need by walking
 * from a parameter to its database, and ties the four control classes to their factories. Both
 * lookups treat a missing link as an ordinary answer.
 */
#include "gui/controls/bound/BoundControls.h"

#include "gui/controls/bound/TavButtonMenu.h"
#include "gui/controls/bound/TavSelectorControl.h"
#include "gui/controls/bound/TavSwitchControl.h"
#include "gui/controls/bound/TavValueEdit.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "rack/database/Database.h"
#include "rack/databases/RealTimeControlDB.h"

namespace MV::TAV::GUI {

// Each step can yield null, and OpenParameterMenu then opens no menu.
UIDatabaseBase* UserInterfaceOf(const COMP::ParameterBase& parameter) {
    const DB::Database* db = parameter.GetDatabase();
    const DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    return ui != nullptr ? ui->GetUserInterface() : nullptr;
}

// Without a database or real-time layer the answer is false, so Poll drops a highlight it had
// shown.
bool IsArmedForLearning(const COMP::ParameterBase& parameter) {
    const DB::Database* db = parameter.GetDatabase();
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    return rt != nullptr && rt->GetLayer().IsLearningFor(&parameter);
}

void RegisterBoundControls() {
    MGL::RegisterControlClass(TavSelectorControl::kClassName, &MGL::MakeControl<TavSelectorControl>);
    MGL::RegisterControlClass(TavSwitchControl::kClassName, &MGL::MakeControl<TavSwitchControl>);
    MGL::RegisterControlClass(TavValueEdit::kClassName, &MGL::MakeControl<TavValueEdit>);
    MGL::RegisterControlClass(TavButtonMenu::kClassName, &MGL::MakeControl<TavButtonMenu>);
}

} // namespace MV::TAV::GUI
