#include "gui/editor/window/TolvarEditor.h"

#include "gui/editor/app/EditorLibraries.h"

#include "browser/bankpage/PresetManagerPage.h"
#include "browser/componentbox/ComponentBoxForm.h"
#include "browser/tagbrowser/TV4BrowserForm.h"

#include "rack/databases/UIDatabase.h"
#include "uia/windows/WindowImpl.h"

#include <algorithm>

namespace MV::TAV::GUI {
namespace {
TolvarFormManagerTV* MakeManager(TolvarFormManagerTV*& out) {
    out = new TolvarFormManagerTV();
    return out;
}
} // namespace

TolvarEditor::TolvarEditor(DB::Database& database)
    : MGL::Window<UIA::RTASWindow>(nullptr, MakeManager(formManager), true)
    , database(database)
    , userInterface(database, *formManager, *this) {
    SetResourceManager(GetEditorResources());
}

TolvarEditor::~TolvarEditor() {
    // The browser lets go of the editor before anything of it goes.
    if (auto* page = dynamic_cast<TV4BrowserForm*>(formManager->GetBrowserForm())) page->AttachController(nullptr);
    if (auto* box = dynamic_cast<ComponentBoxForm*>(formManager->GetComponentBoxForm())) box->SetController(nullptr);
    formManager->SetBrowserController(nullptr);
    browserView.reset();
    bankView.reset();
    // The window goes first (the rack lets its frames go), then the instance forgets the editor, then the panels.
    (void)formManager->HideOverlay();
    Close();
    if (DB::UIDatabase* ui = database.GetUIDatabase(); ui != nullptr && ui->GetUserInterface() == &userInterface) {
        ui->SetEditorLayout(nullptr); // the instance keeps the arrangement for the state and the next editor
        ui->SetUserInterface(nullptr);
    }
    formManager->SetDatabase(nullptr);
}

void TolvarEditor::AttachBrowser(TV4BrowserController& controller) {
    if (auto* page = dynamic_cast<TV4BrowserForm*>(formManager->GetBrowserForm())) page->AttachController(nullptr);
    if (auto* box = dynamic_cast<ComponentBoxForm*>(formManager->GetComponentBoxForm())) box->SetController(nullptr);
    formManager->SetBrowserController(nullptr);
    browserView.reset();
    browserView = std::make_unique<EditorBrowserView>(controller, formManager->GetBrowserForm(), formManager);
    formManager->SetBrowserController(&controller);
    if (auto* page = dynamic_cast<TV4BrowserForm*>(formManager->GetBrowserForm())) page->AttachController(&controller);
    if (auto* box = dynamic_cast<ComponentBoxForm*>(formManager->GetComponentBoxForm()))
        box->SetController(&controller);
}

void TolvarEditor::AttachBanks(PM::MGR::PresetManager& manager) {
    bankView.reset();
    bankView =
        std::make_unique<EditorBankView>(manager, dynamic_cast<PresetManagerPage*>(formManager->GetBankPageForm()));
}

bool TolvarEditor::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && browserView) browserView->Tick();
    return MGL::Window<UIA::RTASWindow>::HandleEvent(code, data);
}

bool TolvarEditor::Open(UIA::WindowBase& parent, UIA::ResizeHandler* resize) {
    if (IsOpen() || GetResourceManager() == nullptr) return false;
    DB::UIDatabase* ui = database.GetUIDatabase();
    if (ui != nullptr) ui->SetUserInterface(&userInterface);
    formManager->ShowPanels();
    if (ui != nullptr) ui->SetEditorLayout(formManager);
    formManager->SetDatabase(&database);
    SetResizeHandler(resize);
    const UIA::Size size = GetContentSize();
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::ParentGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::SizeGiven;
    params.parent = &parent;
    params.rect = {0, 0, size.width, size.height};
    // Components are dragged from the box into the rack, frames within it, a modulator's handle onto a knob: the
    // window is where all of those drops land.
    params.options |= UIA::WindowParams::OptionDropTarget;
    if (!Create(params)) return false;
    // The panels were laid out before the window existed: the host learns their size now.
    if (resize != nullptr) resize->RequestSize(size.width, size.height);
    formManager->Relayout(nullptr);
    return true;
}

UIA::Size TolvarEditor::GetContentSize() const {
    const UIA::Size extent = formManager->GetFormsExtent();
    return {std::max(extent.width, 1), std::max(extent.height, 1)};
}

void TolvarEditor::OnHostResized(UIA::Size size) {
    if (UIA::WindowImpl* impl = GetPlatformWindow()) impl->UIA::WindowImpl::SetSize(size, true);
    // A host window made taller or shorter by the user gives the rack the room, within the heights the editor
    // allows; the editor's own requests come back here with the height it already has.
    if (size.height > 0 && size.height != formManager->GetWindowHeight()) {
        const std::int32_t width = formManager->GetWindowWidth() > 0 ? formManager->GetWindowWidth()
                                                                     : TolvarFormManagerTV::kDefaultWindowWidth;
        const auto [w, h] = formManager->BoundWindowSize(width, size.height);
        formManager->SetWindowSize(w, h);
    }
}

} // namespace MV::TAV::GUI
