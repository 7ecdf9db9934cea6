/*
 * Carries the browser controller's requests to the parent form, which is cast to the browser form
 * anew on each call; with a form of another type or none, the panel and selection calls reach
 * nothing. The tag calls also require that the form already has this same controller. The editor
 * makes the view before it gives the form the controller, and activeTagPath answers for the
 * selection in between.
 */
#include "gui/editor/window/EditorBrowserView.h"

#include "gui/editor/forms/TolvarFormManagerTV.h"

#include "browser/tagbrowser/TV4BrowserForm.h"

namespace MV::TAV::GUI {

EditorBrowserView::EditorBrowserView(TV4BrowserController& controller_, MGL::Form* parentForm_,
                                     TolvarFormManagerTV* formManager_)
    : controller(controller_)
    , parentForm(parentForm_)
    , formManager(formManager_)
    , activeTagPath(controller_.GetActiveTagPath()) {
    // connection is the last member declared, so it is destroyed first, while the members the
    // view's methods use still exist.
    connection = controller.AttachView(*this);
    // GUI work waits for the ticks after the synchronisation.
    controller.SynchronizeDatabase();
}

MV::DB::TagPath EditorBrowserView::GetActiveTagPath() const {
    const auto* page = dynamic_cast<const TV4BrowserForm*>(parentForm);
    // What the user picks in the tree is not copied back to activeTagPath, which holds only the
    // constructor's path or the last one set through SetActiveTagPath.
    if (page == nullptr || page->GetController() != &controller || page->GetTaggingPanel() == nullptr)
        return activeTagPath;
    MV::DB::TagPath path;
    page->GetActiveTagPath(path);
    return path;
}

void EditorBrowserView::SelectResult(MV::DB::Item item, bool /*notify*/, bool /*clearRemembered*/) {
    if (auto* page = dynamic_cast<TV4BrowserForm*>(parentForm)) page->SelectResult(item);
}

void EditorBrowserView::SetActiveTagPath(const MV::DB::TagPath& path) {
    // Stored even when the page cannot take it yet, so GetActiveTagPath still returns it.
    activeTagPath = path;
    if (auto* page = dynamic_cast<TV4BrowserForm*>(parentForm); page != nullptr && page->GetController() == &controller)
        page->SetActiveTagPath(path);
}

void EditorBrowserView::ClearRootTagSelection() {
    if (auto* page = dynamic_cast<TV4BrowserForm*>(parentForm); page != nullptr && page->GetController() == &controller)
        page->ClearRootTagSelection();
}

void EditorBrowserView::SetPanelsEnabled(bool enabled) {
    auto* page = dynamic_cast<TV4BrowserForm*>(parentForm);
    if (page == nullptr) return;
    if (enabled)
        page->EnableVisiblePanels();
    else
        page->DisablePanels();
}

void EditorBrowserView::ShowStatus(const std::u16string& text) {
    if (formManager != nullptr) formManager->ShowStatusOverlay(text);
}

std::int32_t EditorBrowserView::Ask(const BrowserQuestion& question) {
    const std::unique_ptr<PM::GUI::InfoDialog> dialog = MakeDialog();
    // The dialog's answer goes back unchanged, as button bits rather than a yes or no.
    return dialog->Run({question.name, question.buttons, question.text, question.title});
}

std::unique_ptr<PM::GUI::InfoDialog> EditorBrowserView::MakeDialog() {
    return std::make_unique<PM::GUI::InfoDialog>(parentForm, std::string{});
}

} // namespace MV::TAV::GUI
