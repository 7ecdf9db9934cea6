/*
 * Fills the widget library's form and control registries, pairing each class-name constant with
 * the address of a factory template instance for that class. RegisterComponentBoxClasses ends by
 * calling the presets function, so one call covers everything here.
 */
#include "browser/componentbox/ComponentBoxClasses.h"

#include "browser/componentbox/ComponentBox.h"
#include "browser/componentbox/ComponentBoxComponentPresets.h"
#include "browser/componentbox/ComponentBoxForm.h"
#include "browser/componentbox/ComponentBoxInfo.h"
#include "browser/componentbox/ComponentBoxReiter.h"
#include "browser/componentbox/ComponentPresetBankComboBox.h"
#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterComponentBoxComponentPresetsControl() {
    MGL::RegisterControlClass(ComponentPresetBankComboBox::kClassName, &MGL::MakeControl<ComponentPresetBankComboBox>);
    MGL::RegisterControlClass(ComponentBoxComponentPresets::kClassName,
                              &MGL::MakeControl<ComponentBoxComponentPresets>);
}

void RegisterComponentBoxClasses() {
    MGL::RegisterFormClass(ComponentBoxForm::kFormClassName, &MGL::MakeForm<ComponentBoxForm>);
    MGL::RegisterFormClass(ComponentBox::kFormClassName, &MGL::MakeForm<ComponentBox>);
    MGL::RegisterFormClass(ComponentBoxReiter::kFormClassName, &MGL::MakeForm<ComponentBoxReiter>);
    MGL::RegisterControlClass(ComponentBoxInfo::kClassName, &MGL::MakeControl<ComponentBoxInfo>);
    // The presets function can also be called by itself; doing so after this would register its
    // two names a second time.
    RegisterComponentBoxComponentPresetsControl();
}

} // namespace MV::TAV::GUI
