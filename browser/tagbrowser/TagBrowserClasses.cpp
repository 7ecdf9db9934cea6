/*
 * Ties each control class of the page, and the page form itself, to the name under which the
 * widget library can make it. Every entry pairs a class's own name constant with a maker function
 * instantiated for that class, which is why all the class headers are included here.
 */
#include "browser/tagbrowser/TagBrowserClasses.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserQuickSearchTextEdit.h"
#include "browser/tagbrowser/TV4BrowserResultsPanel.h"
#include "browser/tagbrowser/TV4BrowserResultsSubForm.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"
#include "browser/tagbrowser/TV4BrowserTagList.h"
#include "browser/tagbrowser/TV4BrowserTagSubForm.h"
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "browser/tagbrowser/TV4ListHeaderControl.h"
#include "browser/tagbrowser/TV4TagListControl.h"
#include "browser/tagbrowser/TavResizeBar.h"
#include "mgl/src/Framework/ClassRegistry.h"

namespace MV::TAV::GUI {

// A new control class of the page needs its include and a line here. The name and the template
// argument of a line must be the same class: the compiler accepts a mismatch, and the name would
// then produce the wrong control.
void RegisterTagBrowserClasses() {
    // The tagging panel's contents before the panel: the tag lists, the tag tree, the quick-search field.
    MGL::RegisterControlClass(TV4TagListControl::kClassName, &MGL::MakeControl<TV4TagListControl>);
    MGL::RegisterControlClass(TV4BrowserTagList::kClassName, &MGL::MakeControl<TV4BrowserTagList>);
    MGL::RegisterControlClass(TV4BrowserTagSubForm::kClassName, &MGL::MakeControl<TV4BrowserTagSubForm>);
    // The search field is a control class in its own right, registered like the panels around it.
    MGL::RegisterControlClass(TV4BrowserQuickSearchTextEdit::kClassName,
                              &MGL::MakeControl<TV4BrowserQuickSearchTextEdit>);
    MGL::RegisterControlClass(TV4BrowserTaggingPanel::kClassName, &MGL::MakeControl<TV4BrowserTaggingPanel>);
    MGL::RegisterControlClass(TV4BrowserPresetInfoForm::kClassName, &MGL::MakeControl<TV4BrowserPresetInfoForm>);
    MGL::RegisterControlClass(TV4BrowserSaveDialogForm::kClassName, &MGL::MakeControl<TV4BrowserSaveDialogForm>);
    MGL::RegisterControlClass(TavResizeBar::kClassName, &MGL::MakeControl<TavResizeBar>);
    // The results panel's contents before the panel.
    MGL::RegisterControlClass(TV4ListHeaderControl::kClassName, &MGL::MakeControl<TV4ListHeaderControl>);
    MGL::RegisterControlClass(TV4CustomListControl::kClassName, &MGL::MakeControl<TV4CustomListControl>);
    MGL::RegisterControlClass(TV4BrowserResultsSubForm::kClassName, &MGL::MakeControl<TV4BrowserResultsSubForm>);
    MGL::RegisterControlClass(TV4BrowserResultsPanel::kClassName, &MGL::MakeControl<TV4BrowserResultsPanel>);
    // The page is a form, not a control, so it goes through the form registration with MakeForm
    // and kFormClassName. It comes last, after the controls above.
    MGL::RegisterFormClass(TV4BrowserForm::kFormClassName, &MGL::MakeForm<TV4BrowserForm>);
}

} // namespace MV::TAV::GUI
