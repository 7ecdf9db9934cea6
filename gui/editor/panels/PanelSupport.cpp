/*
 * Finds the form manager above a form and sets hints, visibility and switch values of controls by
 * id. The setters look the control up on every call and do nothing when it is absent or of a class
 * they do not handle, so panels can pass ids that a layout lacks.
 */
#include "gui/editor/panels/PanelSupport.h"

#include "gui/controls/hints/HintControls.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"

#include "mgl/src/Controls/SwitchControl.h"
#include "rack/database/Database.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

namespace MV::TAV::GUI {

TolvarFormManagerTV* FindEditorFormManager(const MGL::Form& form) {
    const MGL::Form* at = &form;
    // Sub-form controls nest a few deep at most; the bound keeps a broken chain from looping.
    for (int depth = 0; at != nullptr && depth < 8; ++depth) {
        // A page inside a panel takes two rounds: its host is a sub-form control, whose form is
        // the panel, whose host is the manager. A host that is neither manager nor control ends
        // the walk.
        MGL::FormContainer* host = at->GetHost();
        if (host == nullptr) break;
        if (auto* manager = dynamic_cast<TolvarFormManagerTV*>(host)) return manager;
        auto* control = dynamic_cast<MGL::Control*>(host);
        at = control != nullptr ? control->GetForm() : nullptr;
    }
    // The fallback starts from the form passed in, not from where the walk stopped, so that form
    // itself must be a DatabaseOwner.
    if (const auto* owner = dynamic_cast<const DB::DatabaseOwner*>(&form)) {
        const DB::Database* db = owner->GetDatabase();
        if (db != nullptr && db->GetUIDatabase() != nullptr)
            if (UIDatabaseBase* ui = db->GetUIDatabase()->GetUserInterface())
                return dynamic_cast<TolvarFormManagerTV*>(ui->GetFormManager());
    }
    return nullptr;
}

void SetControlHint(const MGL::Form& form, std::int32_t id, std::u16string text) {
    MGL::Control* control = form.GetControl(id);
    if (auto* s = dynamic_cast<HintSwitch*>(control))
        s->SetHint(std::move(text));
    else if (auto* l = dynamic_cast<HintLabel*>(control))
        l->SetHint(std::move(text));
    else if (auto* c = dynamic_cast<HintSelector*>(control))
        c->SetHint(std::move(text));
}

void SetControlShown(const MGL::Form& form, std::int32_t id, bool shown) {
    if (MGL::Control* control = form.GetControl(id)) {
        control->SetEnabled(shown);
        control->SetVisible(shown);
    }
}

void SetSwitchValue(const MGL::Form& form, std::int32_t id, std::uint32_t value) {
    if (auto* s = ControlAs<MGL::SwitchControl>(form, id)) s->SetValue(value);
}

} // namespace MV::TAV::GUI
