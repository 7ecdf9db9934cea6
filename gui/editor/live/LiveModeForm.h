#pragma once
// The stage page that takes the rack's place in live mode: the current sound's number, name and comment in type
// that reads from across a stage, the presets of the browser's active selection, previous and next, and a lower
// strip that shows one of the rack's own tools (metronome, tuner, loop recorder) through its live face.
//
// All preset data comes from the instance's browser controller; the page keeps only what it showed last, so it can
// tell when the selection or the current sound changed. The controller announces changes on whatever thread made
// them: the page only marks itself then, and catches up on its next timer tick.
//
// Threads: GUI thread, except the change mark.

#include "gui/editor/forms/PanelInterfaces.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "presets/browser/TV4BrowserQueryResults.h"
#include "presets/store/TagPath.h"
#include "rack/database/Database.h"

#include "gp/signals/EventSignaling.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace MV::TAV::COMP {
class Component;
}
namespace MV::TAV::GUI {

class TV4BrowserController;

// The decimal text of value, left-padded with "0" to width characters; never truncated.
[[nodiscard]] std::u16string PadNumber(int value, int width);
// The width the list's numbers take: the digits of the count, at least 3.
[[nodiscard]] int NumberWidthFor(std::size_t count);
// A stored name as the page shows it: the first unit separator (U+001F) becomes a blank in names longer than one
// character; later ones stay.
[[nodiscard]] std::u16string ShownPresetName(std::u16string name);
// The caption over the list: the levels below the root joined by "  >  ", "-" for an empty result.
[[nodiscard]] std::u16string SelectionCaption(const MV::DB::TagPath& path, bool empty);

class LiveModeForm final : public MGL::Form,
                           public MGL::ControlListener,
                           public DB::DatabaseOwner,
                           public LiveModePanel {
public:
    static constexpr const char* kClassName = "LiveModeForm";
    static constexpr std::int32_t kFormId = 38;

    enum ControlId : std::int32_t {
        kName = 1,
        kNumber = 2,
        kNext = 3,
        kMetronomeHost = 4,
        kTunerHost = 5,
        kLoopHost = 6,
        kToolFrame = 7,
        kPrevious = 8,
        kComment = 9,
        kList = 10,
        kBackground = 11,
        kCaption = 12,
        kListBackground = 13,
        kDivider = 14,
        kNameButton = 15,
        kMetronomeSwitch = 18,
        kTunerSwitch = 19,
        kLoopSwitch = 20,
    };

    enum class Page : int { Metronome = 0, Tuner = 1, LoopRecorder = 2, None = 3 };

    static constexpr int kMetronomeType = 12000;
    static constexpr int kTunerType = 4000;
    static constexpr int kLoopMachineType = 53000;
    // From this height the tool views sit under the preset information.
    static constexpr std::int32_t kLargeHeight = 250;

    LiveModeForm();
    ~LiveModeForm() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetSize(MGL::Size size) override;
    void SetShown(bool shown) override;
    void OnLoaded() override;
    void InvalidateAll() override;
    // Reads the controller again when the page is shown or when forced.
    void Refresh(bool force);

    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void OnDatabaseSet() override;

    void SelectMetronomePage();
    void SelectTunerPage();
    void SelectLoopRecorderPage();
    void CloseToolPages();
    // The tuner's live face was switched on while live mode is active.
    void OpenTunerPage() override;
    void UpdateLoopRecorderPage();

    [[nodiscard]] Page GetPage() const { return page; }
    [[nodiscard]] bool IsLarge() const { return large; }
    [[nodiscard]] bool IsCollapsed() const { return collapsed; }

private:
    [[nodiscard]] TV4BrowserController* GetBrowser() const;
    [[nodiscard]] COMP::Component* GetRackComponent(int type) const;
    [[nodiscard]] bool IsRackTunerShown() const;
    void SetRackTunerShown(bool shown);
    void ShowTool(std::int32_t id, bool shown);
    void SetPageSwitches(Page selected);
    void Reapply() { SetSize(GetSize()); }
    // The default size of the face a host shows; empty without one.
    [[nodiscard]] MGL::Size FaceSize(std::int32_t hostId) const;
    void HostLiveView(std::int32_t hostId, COMP::Component* component);
    void SwapLoopView();
    void ConnectBrowser();
    void UpdatePresetInfo();
    void RebuildResultList(const PM::MGR::TV4BrowserQueryResults& results);
    [[nodiscard]] bool HasCurrentItemChanged();
    [[nodiscard]] bool HasTagPathChanged();

    Page page = Page::None;
    bool large = false;
    bool collapsed = true;
    // The loop recorder whose face control 6 shows, and the one waiting for the next tick. The component owns its
    // views; the page checks that it is still in the rack before touching it.
    COMP::Component* loopComponent = nullptr;
    COMP::Component* pendingLoopComponent = nullptr;
    bool tunerWasOn = false;
    bool listening = false;
    std::int32_t lastItemId = -1;
    // No real selection gives this path, so that the first refresh rebuilds the list.
    MV::DB::TagPath lastTagPath;
    bool captionShown = false;
    std::atomic<bool> changed{true};
    std::atomic<bool> resultsChanged{true};
    // The controller the marks come from; the connections let go of it when it goes first.
    TV4BrowserController* connectedBrowser = nullptr;
    GP::ScopedConnection presetConnection;
    GP::ScopedConnection resultsConnection;
};

} // namespace MV::TAV::GUI
