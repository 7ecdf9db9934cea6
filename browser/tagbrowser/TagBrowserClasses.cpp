#include "browser/tagbrowser/TagBrowserClasses.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterTagBrowserClasses() {
    MGL::RegisterControlClass(TV4BrowserPresetInfoForm::kClassName, &MGL::MakeControl<TV4BrowserPresetInfoForm>);
    MGL::RegisterControlClass(TV4BrowserSaveDialogForm::kClassName, &MGL::MakeControl<TV4BrowserSaveDialogForm>);
    MGL::RegisterControlClass(TV4CustomListControl::kClassName, &MGL::MakeControl<TV4CustomListControl>);
    MGL::RegisterFormClass(TV4BrowserForm::kFormClassName, &MGL::MakeForm<TV4BrowserForm>);
}

} // namespace MV::TAV::GUI
