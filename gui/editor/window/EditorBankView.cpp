/*
 * Registers with the instance's preset manager and forwards the manager's calls to the bank page.
 * A null page turns redraws and property edits into no-ops and makes questions answer no.
 */
#include "gui/editor/window/EditorBankView.h"

#include "browser/bankpage/PresetManagerPage.h"
#include "browser/bankpage/PresetPropertyPage.h"

namespace MV::TAV::GUI {

EditorBankView::EditorBankView(PM::MGR::PresetManager& m, PresetManagerPage* p)
    : manager(m)
    , page(p) {
    manager.SetView(this);
    if (page != nullptr) page->AttachManager(&manager);
}

EditorBankView::~EditorBankView() {
    // The manager's view is cleared whichever view it holds, so an old view must be destroyed
    // before its successor is made, as AttachBanks does.
    if (page != nullptr) page->AttachManager(nullptr);
    manager.SetView(nullptr);
}

void EditorBankView::Refresh() {
    if (page != nullptr) page->Refresh();
}

void EditorBankView::RefreshViews(bool load) {
    if (page != nullptr) page->RefreshViews(load);
}

void EditorBankView::ApplyShownProperties(PM::MGR::Preset& preset) {
    if (PresetPropertyPage* properties = page != nullptr ? page->GetPropertyPage() : nullptr)
        properties->ApplyShownValues(preset);
}

bool EditorBankView::Ask(const char* name, const std::u16string& title, const std::u16string& text) {
    if (page == nullptr) return false;
    PM::GUI::InfoDialog dialog(page, std::string{});
    const std::int32_t answer = dialog.Run(
        {name, PM::GUI::InfoDialog::kYes | PM::GUI::InfoDialog::kNo | PM::GUI::InfoDialog::kNeverAgain, text, title});
    // Run's answer is a set of button bits; one without the Yes bit counts as no.
    return (answer & PM::GUI::InfoDialog::kYes) != 0;
}

} // namespace MV::TAV::GUI
