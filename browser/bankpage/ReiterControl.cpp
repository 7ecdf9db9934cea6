/*
 * Shows the current bank's number and name in an embedded form and passes choices from its sound
 * menu to the soundMenuChosen callback. The menu and the labels are looked up in that form on each
 * use, so a missing form or control turns a call into no action. SetForm and DetachFromForm pair
 * the box's registration as the menu's listener.
 */
#include "browser/bankpage/ReiterControl.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

namespace MV::TAV::GUI {

ReiterControl::ReiterControl() {
    SetFormId(kFormId);
}

void ReiterControl::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    if (MGL::ButtonMenuControl* menu = GetSoundMenu()) menu->AddListener(this);
}

void ReiterControl::DetachFromForm() {
    // Unregisters before the base class detaches, because the menu is reached through the embedded
    // form.
    if (MGL::ButtonMenuControl* menu = GetSoundMenu()) menu->RemoveListener(this);
    MGL::SubFormControl::DetachFromForm();
}

bool ReiterControl::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != kSoundMenu) return false;
    if (code == MGL::Notify::Action && data != nullptr && soundMenuChosen)
        soundMenuChosen(static_cast<std::int32_t>(static_cast<const MGL::SwitchEventData*>(data)->value));
    // Events of the sound menu count as handled even when the code is another one or no callback
    // is set.
    return true;
}

MGL::LabelControl* ReiterControl::GetLabel(std::int32_t id) const {
    MGL::Form* form = GetEmbeddedForm();
    return form != nullptr ? dynamic_cast<MGL::LabelControl*>(form->GetControl(id)) : nullptr;
}

MGL::ButtonMenuControl* ReiterControl::GetSoundMenu() const {
    MGL::Form* form = GetEmbeddedForm();
    return form != nullptr ? dynamic_cast<MGL::ButtonMenuControl*>(form->GetControl(kSoundMenu)) : nullptr;
}

void ReiterControl::ShowBank(const std::u16string& number, const std::u16string& name) {
    if (MGL::LabelControl* label = GetLabel(GetBankNumberLabelId()); label != nullptr && label->GetText() != number)
        label->SetText(number);
    if (MGL::LabelControl* label = GetLabel(GetBankNameLabelId()); label != nullptr && label->GetText() != name)
        label->SetText(name);
}

} // namespace MV::TAV::GUI
