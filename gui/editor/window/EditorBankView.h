#pragma once
// The editor's side of the instance's banks while the editor is open: it shows them in the bank page, redraws the
// page when the banks change, and asks the banks' questions in the editor's message box. It lets go of the banks
// and of the page when it goes.
//
// Threads: GUI thread only.

#include "gui/editor/dialogs/InfoDialog.h"
#include "presets/banks/PresetManager.h"

#include <memory>

namespace MV::TAV::GUI {

class PresetManagerPage;

class EditorBankView final : public PM::MGR::PresetManagerView {
public:
    // The page (null when the editor has none) outlives the view.
    EditorBankView(PM::MGR::PresetManager& manager, PresetManagerPage* page);
    ~EditorBankView();
    EditorBankView(const EditorBankView&) = delete;
    EditorBankView& operator=(const EditorBankView&) = delete;

    void Refresh() override;
    void RefreshViews(bool load) override;
    // The values of the page's property editor.
    void ApplyShownProperties(PM::MGR::Preset& preset) override;
    // Yes, no and "never again"; the answer is yes.
    [[nodiscard]] bool Ask(const char* name, const std::u16string& title, const std::u16string& text) override;

private:
    PM::MGR::PresetManager& manager;
    PresetManagerPage* page;
};

} // namespace MV::TAV::GUI
