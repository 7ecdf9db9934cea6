#include "gui/editor/window/EditorBrowserView.h"

namespace MV::TAV::GUI {

EditorBrowserView::EditorBrowserView(TV4BrowserController& controller_, MGL::Form* parentForm_)
    : controller(controller_)
    , parentForm(parentForm_)
    , activeTagPath(controller_.GetActiveTagPath()) {
    connection = controller.AttachView(*this);
    // Until the library is synchronised at the editor's opening, GUI work waits for the first tick after it.
    controller.SetSynchronised();
}

std::int32_t EditorBrowserView::Ask(const BrowserQuestion& question) {
    const std::unique_ptr<PM::GUI::InfoDialog> dialog = MakeDialog();
    return dialog->Run({question.name, question.buttons, question.text, question.title});
}

std::unique_ptr<PM::GUI::InfoDialog> EditorBrowserView::MakeDialog() {
    return std::make_unique<PM::GUI::InfoDialog>(parentForm, std::string{});
}

} // namespace MV::TAV::GUI
