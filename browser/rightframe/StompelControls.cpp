#include "browser/rightframe/StompelControls.h"

namespace MV::TAV::GUI {

StompelControl::~StompelControl() {
    DropEmbeddedForm();
}

std::unique_ptr<MGL::Form> StompelControl::CreateForm() {
    DB::Database* db = GetDatabase();
    if (db == nullptr) return MGL::SubFormControl::CreateForm();
    FootControllerViews* views = GetFootControllerViews();
    // Handed over for hosting only: OwnsEmbeddedForm keeps the control from deleting it.
    hostedView = views != nullptr ? views->GetMidView(*db, generation) : nullptr;
    return std::unique_ptr<MGL::Form>(hostedView);
}

void StompelControl::ForgetForm(MGL::Form* form) {
    MGL::SubFormControl::ForgetForm(form);
    if (form == hostedView) hostedView = nullptr;
}

} // namespace MV::TAV::GUI
