/*
 * Ties the class names used by the bank page's forms to the functions that create the objects.
 */
#include "browser/bankpage/BankPageClasses.h"

#include "browser/bankpage/BankListHeaderMenu.h"
#include "browser/bankpage/PresetManagerPage.h"
#include "browser/bankpage/PresetPropertyPage.h"
#include "browser/bankpage/PresetSearchPage.h"
#include "browser/bankpage/ReiterControl.h"
#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

// Controls and forms go to separate registries, each with its own factory template. A name missing
// here cannot be resolved through this registration when a form asks for it.
void RegisterBankPageClasses() {
    MGL::RegisterControlClass(BankListHeaderMenu::kClassName, &MGL::MakeControl<BankListHeaderMenu>);
    MGL::RegisterControlClass(ReiterControl::kClassName, &MGL::MakeControl<ReiterControl>);
    MGL::RegisterFormClass(PresetManagerPage::kFormClassName, &MGL::MakeForm<PresetManagerPage>);
    MGL::RegisterFormClass(PresetSearchPage::kFormClassName, &MGL::MakeForm<PresetSearchPage>);
    MGL::RegisterFormClass(PresetPropertyPage::kFormClassName, &MGL::MakeForm<PresetPropertyPage>);
}

} // namespace MV::TAV::GUI
