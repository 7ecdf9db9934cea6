#pragma once
// The editor window of one plug-in instance: a child window inside the window the host gives, drawing through the
// editor's form manager. It drives the manager with the window's events and its 40 ms update timer, gives the
// instance's UI database its window side while it exists, and asks the host for the size the panels need.
//
// Threads: GUI thread only. The editor libraries must run (StartEditorLibraries) for its whole life.

#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/window/EditorBankView.h"
#include "gui/editor/window/EditorBrowserView.h"
#include "gui/editor/window/UIDatabaseTV.h"

#include "mgl/src/Forms/FrameWindow.h"
#include "rack/database/Database.h"

#include <memory>

namespace MV::TAV::GUI {

class TolvarEditor final : public MGL::Window<UIA::RTASWindow> {
public:
    explicit TolvarEditor(DB::Database& database);
    ~TolvarEditor() override;

    // Loads the panels, attaches the instance and makes the window inside parent at its top left, as large as the
    // panels. resize (may be null) is asked whenever the panels need another size. False when the window cannot be
    // made; the editor is then closed.
    [[nodiscard]] bool Open(UIA::WindowBase& parent, UIA::ResizeHandler* resize);
    [[nodiscard]] bool IsOpen() const { return GetPlatformWindow() != nullptr; }
    // The size the panels take.
    [[nodiscard]] UIA::Size GetContentSize() const;
    // The host resized its window: the native window follows (the panels keep their own size).
    void OnHostResized(UIA::Size size);

    // The instance's preset browser, for the editor's life (after Open).
    void AttachBrowser(TV4BrowserController& controller);
    [[nodiscard]] EditorBrowserView* GetBrowserView() const { return browserView.get(); }
    // The instance's banks, shown in the bank page for the editor's life (after Open).
    void AttachBanks(PM::MGR::PresetManager& manager);
    [[nodiscard]] EditorBankView* GetBankView() const { return bankView.get(); }

    [[nodiscard]] TolvarFormManagerTV& GetEditorFormManager() { return *formManager; }
    [[nodiscard]] UIDatabaseTV& GetUserInterface() { return userInterface; }

    bool HandleEvent(std::uint32_t code, void* data) override;

private:
    DB::Database& database;
    TolvarFormManagerTV* formManager;
    UIDatabaseTV userInterface;
    std::unique_ptr<EditorBrowserView> browserView;
    std::unique_ptr<EditorBankView> bankView;
};

} // namespace MV::TAV::GUI
