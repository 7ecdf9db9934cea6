#include "gui/editor/window/EditorBrowserView.h"

#include "gui/editor/forms/TolvarFormManagerTV.h"

namespace MV::TAV::GUI {

EditorBrowserView::EditorBrowserView(TV4BrowserController& controller_, MGL::Form* parentForm_,
                                     TolvarFormManagerTV* formManager_)
    : controller(controller_)
    , parentForm(parentForm_)
    , formManager(formManager_)
    , activeTagPath(controller_.GetActiveTagPath()) {
    connection = controller.AttachView(*this);
    // GUI work waits for the ticks after the synchronisation.
    controller.SynchronizeDatabase();
}

void EditorBrowserView::ShowStatus(const std::u16string& text) {
    if (formManager != nullptr) formManager->ShowStatusOverlay(text);
}

std::int32_t EditorBrowserView::Ask(const BrowserQuestion& question) {
    const std::unique_ptr<PM::GUI::InfoDialog> dialog = MakeDialog();
    return dialog->Run({question.name, question.buttons, question.text, question.title});
}

std::unique_ptr<PM::GUI::InfoDialog> EditorBrowserView::MakeDialog() {
    return std::make_unique<PM::GUI::InfoDialog>(parentForm, std::string{});
}

} // namespace MV::TAV::GUI
