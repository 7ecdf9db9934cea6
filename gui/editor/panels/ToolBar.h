#pragma once
// The strip above the rack: the current preset's name with previous and next, switches that show or hide the left
// column and the foot-controller panel, the rack's fixed tools (the two tape decks, the tuner, the metronome, the
// preset volume, the global effects), every component view collapsed or restored, and the rack cleared. It keeps no
// state of its own: every switch is read back from the form manager, the rack view and the rack document whenever the
// bar refreshes, and an edit of the undo history marks it for a refresh on the next tick.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/undo/UndoBuffer.h"

#include <atomic>
#include <cstdint>

namespace MV::TAV::GUI {

class RackToolbarCommands;
class TolvarFormManagerTV;

class ToolBar final : public MGL::Form, public DB::DatabaseOwner, public MGL::ControlListener, public PM::UndoListener {
public:
    static constexpr const char* kClassName = "ToolBar";
    static constexpr std::int32_t kFormId = 241;

    enum ControlId : std::int32_t {
        kLeftFrame = 8,
        kStompel = 17,
        kTapeDeck1 = 4,
        kTapeDeck2 = 44,
        kTuner = 5,
        kMetronome = 37,
        kPresetVolume = 38,
        kGlobalFx = 21,
        kClearRack = 67,
        kRestoreViews = 6,
        kPresetName = 43,
        kPreviousPreset = 13,
        kNextPreset = 12,
    };

    // The fixed components behind the tool switches.
    static constexpr int kTapeDeck1Type = 69000;
    static constexpr int kTapeDeck2Type = 70000;
    static constexpr int kTunerType = 4000;
    static constexpr int kMetronomeType = 12000;
    static constexpr int kPresetVolumeType = 55000;
    static constexpr int kGlobalFxType = 99000;

    ToolBar() = default;
    ~ToolBar() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnLoaded() override;
    void InvalidateAll() override;
    void OnDatabaseSet() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    // Any thread that edits the history: only marks the bar.
    void OnUndoEvent(int event) override;

    // Each switch shows what it controls. Missing controls are skipped; a tool whose component is not in the rack,
    // or that the rack view cannot toggle, is not shown.
    void UpdateButtons();
    void SetHints();
    // The name field shows the name of the sound the instance plays, whichever page loaded it; it keeps its last
    // text while there is none.
    void UpdateName();
    [[nodiscard]] bool IsDirty() const { return dirty.load(std::memory_order_acquire); }

private:
    [[nodiscard]] TolvarFormManagerTV* GetManager() const;
    [[nodiscard]] RackToolbarCommands* GetRackCommands() const;
    void Detach();
    // The sound library page, showing the current preset's row.
    void RevealCurrentPreset();

    std::atomic<bool> dirty{true};
    bool listening = false;
    // The undo history the bar listens to, so that it lets go of the same one.
    PM::UndoBuffer* undo = nullptr;
};

} // namespace MV::TAV::GUI
