#include "gui/editor/live/UsableSubFormControl.h"

namespace MV::TAV::GUI {

UsableSubFormControl::~UsableSubFormControl() {
    DropEmbeddedForm();
}

void UsableSubFormControl::Host(MGL::Form* form) {
    DropEmbeddedForm();
    hosted = form;
    // Rebuilt at once when the control sits on a loaded form, else when it is attached.
    if (MGL::Form* parent = GetForm()) SetForm(parent);
}

std::unique_ptr<MGL::Form> UsableSubFormControl::CreateForm() {
    // Handed over for hosting only: OwnsEmbeddedForm keeps the control from deleting it.
    return std::unique_ptr<MGL::Form>(hosted);
}

void UsableSubFormControl::ForgetForm(MGL::Form* form) {
    MGL::SubFormControl::ForgetForm(form);
    if (form == hosted) hosted = nullptr;
}

} // namespace MV::TAV::GUI
