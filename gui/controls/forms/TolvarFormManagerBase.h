#pragma once
// The editor's form manager, the half that does not depend on the panels: the tooltip, the event handler with its
// deferred work, the overlay control and the database link. The editor's own form manager derives from it and
// adds the panels and their layout.
//
// Threads: GUI thread only. Events may nest; the work deferred to the end of an event runs when the outermost
// one returns.

#include "gui/controls/hints/HintOwner.h"
#include "mgl/src/Forms/FormManager.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MV::GP {
class XmlNode;
} // namespace MV::GP

namespace MV::TAV::GUI {

class HintControl;
class UIDatabaseBase;

// The application's start check: messages and first-run dialogs wait until it has passed.
class AppStartCheck {
public:
    [[nodiscard]] virtual bool IsSystemOk() const = 0;

protected:
    ~AppStartCheck() = default;
};

class TolvarFormManagerBase : public MGL::FormManager, public DB::DatabaseOwner {
public:
    // Timer ticks between resting the mouse and the tooltip (800 ms at the editor's 40 ms timer), and between
    // attempts while tooltips are off.
    static constexpr std::int32_t kHintDelayTicks = 20;
    static constexpr std::int32_t kHintOffsetY = 20;
    static constexpr std::int32_t kDefaultWindowSize = 50;

    TolvarFormManagerBase();
    ~TolvarFormManagerBase() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnFormsChanged(MGL::Form* form) override;
    bool ShowOverlay(MGL::Control* control) override;
    bool HideOverlay() override;
    // A control that leaves takes its tooltip with it.
    void OnControlLeaving(MGL::Control* control) override;
    void OnDatabaseSet() override;

    [[nodiscard]] virtual bool IsLiveMode() const { return false; }
    // The tuner switched on while live: the live page opens its tuner page.
    virtual void RefreshLiveMode() {}
    // Once, when the editor window opens.
    virtual void ShowPanels();
    virtual void WriteState(GP::XmlNode& /*parent*/) const {}
    virtual void ReadState(const GP::XmlNode& /*parent*/) {}
    virtual void CreateTextStyles() {}
    virtual void ShowStatusOverlay(const std::u16string& /*message*/) {}
    virtual void ToggleLiveMode() = 0;
    virtual void SetStompelPanelStyle(std::int32_t style) = 0;
    virtual void SetFocusedPanelKind(std::int32_t kind) = 0;
    [[nodiscard]] virtual const AppStartCheck* GetAppStartCheck() const = 0;
    virtual void UpdateLayout() {}
    [[nodiscard]] virtual bool IsTolvarFormManager() const { return false; }

    // Tooltips.
    void RequestHint(HintOwner* owner, bool delayed);
    void CancelHint(HintOwner* owner, bool onlyIfOwner);
    void UpdateHint();
    void HideHintIfShown();
    [[nodiscard]] bool IsHintShown() const;
    [[nodiscard]] HintOwner* GetHintOwner() const { return hintOwner; }
    [[nodiscard]] std::int32_t GetHintCountdown() const { return hintCountdown; }
    [[nodiscard]] HintControl& GetHintControl() { return *hintControl; }

    void SetWindowSize(std::int32_t width, std::int32_t height);
    void SetMaxSize(std::int32_t width, std::int32_t height);
    [[nodiscard]] std::int32_t GetWindowWidth() const { return windowWidth; }
    [[nodiscard]] std::int32_t GetWindowHeight() const { return windowHeight; }
    [[nodiscard]] std::int32_t GetMaxWidth() const { return maxWidth; }
    [[nodiscard]] std::int32_t GetMaxHeight() const { return maxHeight; }
    [[nodiscard]] bool ArePanelsShown() const { return panelsShown; }
    [[nodiscard]] MGL::Control* GetOverlayControl() const { return overlayControl; }
    // Hides the overlay once the outermost event has been handled.
    void RequestHideOverlay() { hideOverlayPending = true; }
    [[nodiscard]] GP::Point GetLastMousePosition() const { return lastMousePosition; }

    // The window side of the instance's UI database, or null.
    [[nodiscard]] UIDatabaseBase* GetUserInterface() const;

protected:
    // The editor window was created or destroyed (a database is set): the rack view refreshes and rebuilds its
    // frames, or lets them go.
    virtual void OnEditorWindowCreated() {}
    virtual void OnEditorWindowDestroyed() {}
    // Each timer tick with a database set, first: the audio side's share of the GUI timer.
    virtual void OnAudioTick(void* /*data*/) {}

private:
    bool HandleEventInner(std::uint32_t code, void* data, bool& skipDeferred);
    void RunHintTimer();
    void OnMouseMoved(GP::Point position);
    [[nodiscard]] bool OwnerContainsWindowPoint(GP::Point position) const;
    // Where a new tooltip of that first place and size goes so that it covers no caption of its owner's form:
    // below the pointer, else above or beside the owner, else where it covers the least; always inside the forms.
    [[nodiscard]] GP::Rect PlaceClearOfCaptions(const GP::Rect& first) const;
    [[nodiscard]] GP::Rect KeptInsideForms(GP::Rect rect) const;

    std::int32_t windowWidth = kDefaultWindowSize;
    std::int32_t windowHeight = kDefaultWindowSize;
    bool panelsShown = false;
    GP::Point lastMousePosition{};
    std::int32_t hintCountdown = -1;
    HintOwner* hintOwner = nullptr;
    std::unique_ptr<HintControl> hintControl;
    MGL::Control* overlayControl = nullptr;
    bool hideOverlayPending = false;
    std::int32_t eventDepth = 0;
    std::int32_t maxWidth = 0;
    std::int32_t maxHeight = 0;
};

} // namespace MV::TAV::GUI
