#pragma once
// What the editor's form manager asks of the panels it hosts, each a small interface that a panel's form class
// implements. The manager finds them by casting the panel's form; a panel that does not implement one is simply
// not asked.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "uia/events/Events.h"

#include <cstdint>
#include <string>

namespace MV::TAV::GUI {

// A panel that handles keys while it holds the focus (the rack, the preset browser, the component box).
class KeyHandlingPanel {
public:
    // True when the key was handled. modifiers holds the top byte of the key code.
    virtual bool HandlePanelKey(MGL::Control* focused, const UIA::KeyEventData& key, std::uint32_t modifiers) = 0;

protected:
    ~KeyHandlingPanel() = default;
};

// The rack view's share of the editor's window events and of the end of every outermost event.
class RackViewPanel : public KeyHandlingPanel {
public:
    // The window was made: wait for running rebuilds, refresh the component views and build the frames again.
    virtual void OnEditorWindowCreated() = 0;
    // The window goes: the frame controls are let go.
    virtual void OnEditorWindowDestroyed() = 0;
    // Frames that went stale since the last event are built again.
    virtual void RebuildIfNeeded() = 0;
    // Marks the frames stale: the next RebuildIfNeeded builds them again.
    virtual void RequestRebuild() = 0;

protected:
    ~RackViewPanel() = default;
};

// The rack view's commands for the toolbar: each fixed tool shown or hidden, every view collapsed to its smallest
// or restored to the mode it had before.
class RackToolbarCommands {
public:
    virtual void ToggleTapeDeck1() = 0;
    virtual void ToggleTapeDeck2() = 0;
    virtual void ToggleTuner() = 0;
    virtual void ToggleMetronome() = 0;
    virtual void TogglePresetVolume() = 0;
    virtual void ToggleGlobalFx() = 0;
    virtual void CollapseAllViews() = 0;
    virtual void RestoreAllViews() = 0;

protected:
    ~RackToolbarCommands() = default;
};

// A panel of several pages (the preferences).
class PagedPanel {
public:
    [[nodiscard]] virtual std::int32_t GetPageCount() const = 0;
    [[nodiscard]] virtual std::int32_t GetPage() const = 0;
    // Only with 0 .. GetPageCount() - 1.
    virtual void SetPage(std::int32_t page) = 0;

protected:
    ~PagedPanel() = default;
};

// The status overlay: one line of text shown over the editor.
class StatusMessagePanel {
public:
    virtual void ShowMessage(const std::u16string& text) = 0;

protected:
    ~StatusMessagePanel() = default;
};

// The live-mode page.
class LiveModePanel {
public:
    virtual void OpenTunerPage() = 0;

protected:
    ~LiveModePanel() = default;
};

// A title bar comes in two widths: beside the left column and over the right one alone.
class TitleBarPanel {
public:
    virtual void SetNarrow(bool narrow) = 0;

protected:
    ~TitleBarPanel() = default;
};

} // namespace MV::TAV::GUI
