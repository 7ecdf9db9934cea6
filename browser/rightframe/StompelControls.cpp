#include "browser/rightframe/StompelControls.h"

namespace MV::TAV::GUI {

std::unique_ptr<MGL::Form> StompelControl::CreateForm() {
    DB::Database* db = GetDatabase();
    if (db == nullptr) return MGL::SubFormControl::CreateForm();
    FootControllerViews* views = GetFootControllerViews();
    std::unique_ptr<MGL::Form> view = views != nullptr ? views->CreateMidView(*db, generation) : nullptr;
    hasView = view != nullptr;
    return view;
}

} // namespace MV::TAV::GUI
