#pragma once
// The editor's side of the instance's preset browser while the editor is open: it attaches itself to the browser
// controller for the editor's life, asks the controller's questions in the editor's message box, and runs the
// controller's GUI work on the editor's update timer. The tag tree and result list of the browser form take over
// the selection once they are there; until then the selected tag path is the one the instance keeps.
//
// Threads: GUI thread only.

#include "browser/controller/TV4BrowserController.h"
#include "gui/editor/dialogs/InfoDialog.h"

#include <memory>

namespace MV::MGL {
class Form;
}

namespace MV::TAV::GUI {

class TolvarFormManagerTV;

class EditorBrowserView : public BrowserView {
public:
    // The parent form carries the message boxes, the form manager the status line; both outlive the view. The
    // first view of an instance synchronises its library.
    EditorBrowserView(TV4BrowserController& controller, MGL::Form* parentForm,
                      TolvarFormManagerTV* formManager = nullptr);
    virtual ~EditorBrowserView() = default;

    // The editor's update tick.
    void Tick() {
        if (connection.IsAttached()) (void)controller.RunPendingGuiTasks();
    }

    // The sound library page's tag tree once the page has the controller; until then the path the instance kept.
    [[nodiscard]] MV::DB::TagPath GetActiveTagPath() const override;
    // The sound library page selects the row, when the editor has the page.
    void SelectResult(MV::DB::Item item, bool notify, bool clearRemembered) override;
    // The sound library page's tag tree, when the editor has the page.
    void SetActiveTagPath(const MV::DB::TagPath& path) override;
    void ClearRootTagSelection() override;
    [[nodiscard]] std::int32_t Ask(const BrowserQuestion& question) override;
    void ShowStatus(const std::u16string& text) override;
    void SetPanelsEnabled(bool enabled) override;

protected:
    // The box a question is asked in.
    [[nodiscard]] virtual std::unique_ptr<PM::GUI::InfoDialog> MakeDialog();

private:
    TV4BrowserController& controller;
    MGL::Form* parentForm;
    TolvarFormManagerTV* formManager;
    MV::DB::TagPath activeTagPath;
    TV4BrowserController::ViewConnection connection;
};

} // namespace MV::TAV::GUI
