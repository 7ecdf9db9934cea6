#pragma once
// What the editor's tests share: the module's resources with made-up panel forms beside them, plain panel classes
// registered under the names the form manager makes its panels by, and a frame that is no window, so that the form
// manager lays out without a display.

#include "gui/editor/forms/PanelInterfaces.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"

#include "mgl/src/Forms/Frame.h"
#include "mgl/src/Framework/ResourceManager.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace MV::TAV::GUI::TEST {

// The module's frame panels, its sound library page and its live page, which a test of the layout adds itself when
// it wants them.
inline constexpr Panel kLeftOutModulePanels[] = {Panel::TitleBarWithLeftFrame,
                                                 Panel::TitleBarWithoutLeftFrame,
                                                 Panel::ToolBar,
                                                 Panel::Preferences,
                                                 Panel::LeftFrameMenu,
                                                 Panel::StatusOverlay,
                                                 Panel::Browser,
                                                 Panel::LiveMode,
                                                 Panel::BankPage};

// The module's resources, and forms of given sizes under ids of their own. Unless asked to keep them, the module's
// panels of kLeftOutModulePanels are left out, so that a test has exactly the panels it adds.
class PanelResources : public MGL::ResourceManager {
public:
    explicit PanelResources(bool keepModulePanels = false);
    // A plain form resource of that size.
    void AddForm(std::int32_t frmId, std::int32_t width, std::int32_t height);
    std::unique_ptr<GP::Stream> OpenResource(std::int32_t id, std::string_view type) override;

private:
    std::map<std::int32_t, std::vector<unsigned char>> forms;
    bool keepModulePanels;
};

// A preferences panel of three pages.
class PagedForm final : public MGL::Form, public PagedPanel {
public:
    std::int32_t GetPageCount() const override { return 3; }
    std::int32_t GetPage() const override { return page; }
    void SetPage(std::int32_t p) override { page = p; }
    std::int32_t page = 0;
};

// The sizes the made-up panels have.
struct PanelSize {
    Panel panel;
    std::int32_t width;
    std::int32_t height;
};
inline constexpr PanelSize kTestPanelSizes[] = {
    {Panel::TitleBarWithLeftFrame, 1203, 30},
    {Panel::TitleBarWithoutLeftFrame, 1003, 30},
    {Panel::ToolBar, 1003, 60},
    {Panel::ComponentBox, 200, 500},
    {Panel::Preferences, 200, 500},
    {Panel::LeftFrameMenu, 200, 24},
    {Panel::Browser, 200, 500},
    {Panel::StatusOverlay, 300, 40},
    {Panel::LiveMode, 1003, 500},
    {Panel::BankPage, 200, 500},
};

// Registers a class and adds a form for each panel (all of them, or only those named).
void ProvidePanels(PanelResources& resources, std::initializer_list<Panel> only = {});

// A frame without a window: the manager lays out and paints into its back buffer only.
class BareFrame final : public MGL::Frame {
public:
    explicit BareFrame(MGL::FormManager* manager)
        : MGL::Frame(nullptr, manager, true) {}
    UIA::WindowBase* GetWindow() override { return nullptr; }
    UIA::EventTarget* GetEventTarget() override { return nullptr; }
    bool IsClosed() const override { return true; }
    void TakeKeyboardFocus() override {}
    void ReleaseKeyboardFocus() override {}
    void CaptureMouse() override {}
    bool ReleaseMouse() override { return false; }
    void GetClientSize(MGL::Size& size) override { size = {}; }
    void SetClientSize(const MGL::Size&) override {}
    void ClientToScreen(GP::Point&) override {}
    void InvalidateAll() override {}
    void InvalidateRect(const GP::Rect&) override {}
    void SetCursor(UIA::CursorShape) override {}
    void ResetCursor() override {}
};

// Writes the picture as a PNG for a person to look at; false when it could not be written.
bool WritePng(const UIA::Picture& picture, const char* path);

// The rectangle a hosted form has in the manager; empty when it is not hosted or not shown.
[[nodiscard]] GP::Rect ShownRect(const MGL::FormManager& manager, const MGL::Form* form);

} // namespace MV::TAV::GUI::TEST
