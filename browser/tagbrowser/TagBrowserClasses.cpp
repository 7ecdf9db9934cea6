#include "browser/tagbrowser/TagBrowserClasses.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

void RegisterTagBrowserClasses() {
    MGL::RegisterControlClass(TV4CustomListControl::kClassName, &MGL::MakeControl<TV4CustomListControl>);
    MGL::RegisterFormClass(TV4BrowserForm::kFormClassName, &MGL::MakeForm<TV4BrowserForm>);
}

} // namespace MV::TAV::GUI
