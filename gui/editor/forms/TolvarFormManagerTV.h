#pragma once
// The editor's form manager: it owns every top-level panel of the editor window (the two title bars, the toolbar,
// the left column with its three exchangeable panels and their menu, the right frame with the rack, the live page,
// the status overlay and the on-screen foot-controller panels), decides which are shown and where, routes keys to
// the panel that has the focus and keeps the panel arrangement in the instance's saved state.
//
// Panels are made by form class name and loaded from their form resource. A panel whose class or form resource is
// missing is not there: it is never shown and takes no room, and the layout closes up around it.
//
// Threads: GUI thread only.

#include "browser/rightframe/RightFrame.h"
#include "components/modulators/footcontrollers/FootControllerLinks.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "mgl/src/Fonts/Font.h"
#include "rack/databases/UIDatabase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace MV::TAV::GUI {

class TV4BrowserController;

// The hosted panels other than the right frame, in the order they are loaded.
enum class Panel : std::size_t {
    TitleBarWithLeftFrame,
    TitleBarWithoutLeftFrame,
    ToolBar,
    ComponentBox,
    Preferences,
    LeftFrameMenu,
    Browser,
    StatusOverlay,
    LiveMode,
    BankPage,
};
inline constexpr std::size_t kPanelCount = 10;

struct PanelDescription {
    const char* formClass; // the name the panel's form class registers under
    std::int32_t frmId;
};

// In the order of Panel.
inline constexpr std::array<PanelDescription, kPanelCount> kPanelDescriptions{{
    {"TitleBar", 249},
    {"TitleBar", 250},
    {"ToolBar", 241},
    {"ComponentBoxForm", 41},
    {"PreferencesForm", 42},
    {"LeftFrameMenu", 240},
    {"TV4BrowserForm", 569},
    {"StatusOverlayForm", 100},
    {"LiveModeForm", 38},
    {"PresetManagerPage", 32},
}};

// Which panel holds the keyboard focus.
enum class FocusedPanel : std::int32_t { None = 0, Rack = 1, Browser = 2, ComponentBox = 3, Banks = 4 };

// The left column's panels, for SelectLeftPanel.
enum class LeftPanel : std::int32_t { PresetManager = 0, ComponentBox = 1, Preferences = 2, Banks = 3 };

// The start check of the editor's application while its libraries run, else null.
[[nodiscard]] const AppStartCheck* GetEditorStartCheck();
void SetEditorStartCheck(const AppStartCheck* check);

// The editor's form manager. The on-screen foot controllers find it as their panel host through the instance's
// user interface while the editor is open.
class TolvarFormManagerTV : public TolvarFormManagerBase,
                            public COMP::FootControllerPanelHost,
                            public DB::EditorLayout {
public:
    static constexpr std::int32_t kSpareFormId = 362;
    static constexpr std::int32_t kStompelPanelStyle0FormId = 509;
    static constexpr std::int32_t kStompelPanelStyle1FormId = 552;
    static constexpr std::int32_t kComponentBoxControlId = 3;
    // The height the editor keeps for the rack and the left column, below the toolbar (pixels).
    static constexpr std::int32_t kContentHeight = 400;
    // The window sizes a saved state may ask for: at least this, at most the work area.
    static constexpr std::int32_t kMinimumWindowWidth = 640;
    static constexpr std::int32_t kMinimumWindowHeight = 400;
    static constexpr std::int32_t kDefaultWindowWidth = 1003;
    static constexpr std::int32_t kDefaultWindowHeight = 600;
    // The pages of the preferences when its form does not say.
    static constexpr std::int32_t kPreferencesPageCount = 3;
    // The page of the foot controllers' settings.
    static constexpr std::int32_t kControllerPreferencesPage = 2;

    TolvarFormManagerTV();
    ~TolvarFormManagerTV() override;

    // FormManager.
    void SetFocus(MGL::Control* control, MGL::Form* form, bool take) override;
    void OnControlLeaving(MGL::Control* control) override;
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo, wherever the pointer was last. False for other keys.
    bool HandleUndoKey(std::uint32_t key);
    void ForgetForm(MGL::Form* form) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    // DatabaseOwner.
    void OnDatabaseSet() override;
    // TolvarFormManagerBase.
    [[nodiscard]] bool IsLiveMode() const override { return liveMode; }
    void ShowPanels() override;
    void WriteState(GP::XmlNode& parent) const override;
    void ReadState(const GP::XmlNode& parent) override;
    // DB::EditorLayout: the state's element; a layout read while the panels are attached is laid out at once.
    void WriteLayout(GP::XmlNode& parent) const override { WriteState(parent); }
    void ReadLayout(const GP::XmlNode& parent) override;
    void CreateTextStyles() override;
    void ShowStatusOverlay(const std::u16string& message) override;
    void ToggleLiveMode() override;
    void SetStompelPanelStyle(std::int32_t style) override;
    void SetFocusedPanelKind(std::int32_t kind) override;
    [[nodiscard]] const AppStartCheck* GetAppStartCheck() const override;
    void UpdateLayout() override;
    [[nodiscard]] bool IsTolvarFormManager() const override { return true; }
    // FootControllerPanelHost.
    [[nodiscard]] bool IsAssignmentVisible() const override;
    void SetAssignmentVisible(bool visible) override;
    void ToggleFootControllerPanel() override { ToggleStompelPanel(); }
    void ShowControllerPreferences() override;
    // The selection is the assignment layer's, which the assignment editor shows too.
    void SelectController(int entry) override;
    [[nodiscard]] int GetSelectedController() const override;

    // The panels; null for one that is not there.
    [[nodiscard]] MGL::Form* GetPanel(Panel panel) const;
    [[nodiscard]] MGL::Form* GetToolBar() const { return GetPanel(Panel::ToolBar); }
    [[nodiscard]] MGL::Form* GetComponentBoxForm() const { return GetPanel(Panel::ComponentBox); }
    [[nodiscard]] MGL::Form* GetPreferencesForm() const { return GetPanel(Panel::Preferences); }
    [[nodiscard]] MGL::Form* GetLiveModeForm() const { return GetPanel(Panel::LiveMode); }
    [[nodiscard]] MGL::Form* GetBrowserForm() const { return GetPanel(Panel::Browser); }
    [[nodiscard]] MGL::Form* GetBankPageForm() const { return GetPanel(Panel::BankPage); }
    // The instance's preset browser while the editor shows it; null without one.
    void SetBrowserController(TV4BrowserController* controller) { browserController = controller; }
    [[nodiscard]] TV4BrowserController* GetBrowserController() const { return browserController; }
    [[nodiscard]] MGL::Form* GetStatusOverlay() const { return GetPanel(Panel::StatusOverlay); }
    [[nodiscard]] MGL::Form* GetLeftFrameMenu() const { return GetPanel(Panel::LeftFrameMenu); }
    [[nodiscard]] RightFrame* GetRightFrame();
    [[nodiscard]] MGL::Form* GetRack() const { return rightFrame.GetRackView(); }
    [[nodiscard]] StompelControl* GetStompelControl() const { return rightFrame.GetStompelControl(); }
    [[nodiscard]] bool HasStompelControl() const { return GetStompelControl() != nullptr; }
    [[nodiscard]] MGL::Form* GetStompelAssignmentForm() const { return rightFrame.GetAssignmentForm(); }
    [[nodiscard]] MGL::Form* GetStompelPanel() const { return stompelPanel; }
    // The form hosted by control 3 of the component box form.
    [[nodiscard]] MGL::Form* GetComponentBox() const;
    // The title bar of the current arrangement: the one with the left column while the left frame menu shows.
    [[nodiscard]] MGL::Form* GetTitleBar() const;
    [[nodiscard]] UIA::WindowBase* GetDialog();
    [[nodiscard]] FocusedPanel GetFocusedPanel() const;
    [[nodiscard]] MGL::Control* GetFocusedControl() const { return focusedControl; }

    [[nodiscard]] bool IsLeftFrameMenuShown() const;
    [[nodiscard]] bool IsPresetManagerShown() const;
    [[nodiscard]] bool IsComponentBoxShown() const;
    [[nodiscard]] bool IsPreferencesShown() const;
    [[nodiscard]] bool IsBankPageShown() const;
    [[nodiscard]] bool IsStompelPanelShown() const { return rightFrame.IsPanelShown(); }
    [[nodiscard]] bool IsRackVisible() const { return rackVisible; }
    [[nodiscard]] bool IsLeftFrameVisible() const { return leftFrameVisible; }
    [[nodiscard]] bool IsWindowSizeKnown() const { return windowSizeKnown; }
    [[nodiscard]] std::int32_t GetPreferencesPage() const { return preferencesPage; }

    void ToggleLeftFrame();
    void TogglePresetManager();
    void ToggleComponentBox();
    void TogglePreferences();
    void ToggleBankPage();
    void SelectLeftPanel(std::int32_t kind);
    void ToggleStompelPanel();
    void RefreshLiveMode() override;
    void PlaceForm(MGL::Form* form, GP::Point position);
    [[nodiscard]] std::int32_t GetRequiredHeight(std::int32_t minimum);
    void ReadStompelCalibrated();

    // A window size from outside (saved state, settings) brought into what the layout can take: at least the
    // minimum, at most the work area.
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> BoundWindowSize(std::int32_t width, std::int32_t height) const;

protected:
    void OnEditorWindowCreated() override;
    void OnEditorWindowDestroyed() override;
    void OnAudioTick(void* data) override;

private:
    TV4BrowserController* browserController = nullptr;
    [[nodiscard]] MGL::Form* SelectedLeftPanel() const;
    [[nodiscard]] bool IsCompact() const;
    [[nodiscard]] std::int32_t ColumnWidth() const;
    [[nodiscard]] bool IsPanelShown(Panel panel) const;
    std::unique_ptr<MGL::Form> LoadPanel(std::unique_ptr<MGL::Form> form, std::int32_t frmId, bool shown);
    void LoadNamedPanel(Panel panel, bool shown);
    // Loads a form owned elsewhere and hosts it, hidden; null when it does not load.
    [[nodiscard]] MGL::Form* HostPanel(MGL::Form* form, std::int32_t frmId);
    void ShowPanel(MGL::Form* form, bool shown);
    void MoveForm(MGL::Form* form, std::int32_t x, std::int32_t y);
    void ResizePanel(MGL::Form* form, std::int32_t width, std::int32_t height);
    void SetPreferencesPage(std::int32_t page);
    void ApplyPanelFlags(bool stompelVisible, bool assignmentVisible);
    void ReleaseTextStyles();
    // Once the editor can show dialogs: the first pedal calibration of a foot controller, until "SKCalibrated".
    void OfferPedalCalibration();

    std::array<std::unique_ptr<MGL::Form>, kPanelCount> panels;
    std::array<bool, kPanelCount> loaded{};
    MGL::Form* stompelPanel = nullptr;
    // The manager's live views while they are hosted here; never deleted here.
    MGL::Form* stompelPanelStyle1 = nullptr;
    MGL::Form* stompelPanelStyle0 = nullptr;
    RightFrame rightFrame;
    bool rightFrameLoaded = false;
    MGL::Form spareFormLeft;
    MGL::Form spareFormRight;
    bool rackVisible = true;
    bool componentBoxVisible = false;
    bool presetManagerVisible = true;
    bool preferencesVisible = false;
    bool bankPageVisible = false;
    bool liveMode = false;
    bool leftFrameVisible = true;
    bool windowSizeKnown = false;
    FocusedPanel focusedPanelKind = FocusedPanel::None;
    MGL::Control* focusedControl = nullptr;
    bool stompelCalibrated = false;
    std::int32_t preferencesPage = 0;
    std::vector<MGL::FontRef> textStyles;
    MGL::FontManager* textStyleFonts = nullptr;
    bool layingOut = false;
};

} // namespace MV::TAV::GUI
