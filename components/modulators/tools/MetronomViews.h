#pragma once
// The metronome's faces. The strip shows its name and beat; the normal face is a rack clock: tempo with its
// nudge buttons and tap, the signature and sync-mode menus, the beat lamp and count, volume and mute; the big
// face adds the click and clack files in use, and loads files of one's own.
//
// Threads: GUI thread. The beat and the beats sounded are read from the running clock on every tick; beats sounded
// between two ticks make one flash.

#include "components/framework/ui/ViewTable.h"
#include "components/modulators/tools/HideEntry.h"

#include <string>

namespace MV::TAV::COMP {

class MetronomAU;

namespace MetronomControl {
constexpr std::int32_t kLoadClick = 3;
constexpr std::int32_t kBeatNumber = 5;
constexpr std::int32_t kTempo = 6;
constexpr std::int32_t kTempoUp = 7;
constexpr std::int32_t kLoadClack = 8;
constexpr std::int32_t kTap = 9;
constexpr std::int32_t kTempoDown = 10;
constexpr std::int32_t kBeatLamp = 15;
constexpr std::int32_t kSignatureName = 17;
constexpr std::int32_t kVolume = 18;
constexpr std::int32_t kClackFile = 19;
constexpr std::int32_t kSyncModeLabel = 20;
constexpr std::int32_t kClickFile = 21;
constexpr std::int32_t kSignatureMenu = 26;
constexpr std::int32_t kSyncLamp = 28; // lit while the clock follows the host
constexpr std::int32_t kSyncModeMenu = 27;
constexpr std::int32_t kMute = 106;
constexpr std::int32_t kLiveMode = 2;
constexpr std::int32_t kBeatPosition = 16;
} // namespace MetronomControl

inline constexpr ViewBinding kMetronomBindings[] = {
    {MetronomControl::kTap, u"Tap", Binding::Switch},
    {MetronomControl::kTempo, u"Tempo", Binding::ValueEdit},
    {MetronomControl::kVolume, u"Volume"},
    {MetronomControl::kMute, u"Mute", Binding::Switch},
    {MetronomControl::kSyncLamp, u"Sync", Binding::Display},
};
inline constexpr ViewRow kMetronomView{kMetronomBindings};

inline constexpr ViewBinding kMetronomLiveBindings[] = {
    {MetronomControl::kTap, u"Tap", Binding::Switch},
    {MetronomControl::kTempo, u"Tempo", Binding::ValueEdit},
};
inline constexpr ViewRow kMetronomLiveView{kMetronomLiveBindings};

// Where the live face's beat marker stands for a beat (1-based) of a bar of n beats, 0 .. 1 along the bar. Bars
// of two, three and four beats have their own spacing; "none" counts as four; others are spaced evenly.
[[nodiscard]] float BeatPosition(int beatNumber, int beatsPerBar);

// The beat lamp's flash, for the beats the clock sounds: an accented beat starts it at kAccentFrame, another beat at
// kBeatFrame; it holds for kHoldTicks ticks, then falls one frame a tick (from kAccentTail straight to dark) and stays
// lit while its frame is above zero. The lamp shows the frame of that number in its picture, or the picture's
// brightest where it has fewer.
struct BeatFlash {
    static constexpr int kAccentFrame = 6;
    static constexpr int kAccentTail = 4;
    static constexpr int kBeatFrame = 3;
    static constexpr int kHoldTicks = 2;
    int frame = 0;
    int hold = 0;
    std::uint32_t seenBeats = 0; // the clock's count of sounded beats when the flash last looked
    void Beat(bool accent) {
        frame = accent ? kAccentFrame : kBeatFrame;
        hold = kHoldTicks;
    }
    // Flashes when the clock sounded a beat since the last look, as the last of them was; `shown` false only takes
    // the count, for a face that has just opened.
    void Follow(std::uint32_t soundedBeats, bool lastAccented, bool shown = true) {
        if (soundedBeats == seenBeats) return;
        seenBeats = soundedBeats;
        if (shown) Beat(lastAccented);
    }
    void Tick() {
        if (hold > 0)
            --hold;
        else if (frame == kAccentTail)
            frame = 0;
        else if (frame > 0)
            --frame;
    }
};

// Every face's context menu offers to hide the metronome from the rack (kHideToolEntry).
class MetronomMidUI : public TableView<kMetronomView> {
public:
    bool BuildContextMenu(ContextMenu& menu, GP::Point point) override;
    bool HandleContextMenuChoice(std::int32_t entryId) override;
    // Sync-mode menu items, in the order of its entries.
    enum class SyncMode : std::int32_t { Free = 0, Sound = 1, External = 2 };
    // Ticks a held tempo button waits before it repeats.
    static constexpr int kRepeatDelayTicks = 20;

    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    void OnTimer(std::int32_t elapsed) override;

    // The menu item for the metronome's state: 0 global and free, 1 free with the sound, 2 following the host;
    // -1 for global while following the host, which the menu does not offer.
    [[nodiscard]] std::int32_t CurrentSyncMode() const;
    void SetSyncMode(SyncMode mode);

protected:
    [[nodiscard]] MetronomAU* Unit() const;
    [[nodiscard]] ParameterBase* Parameter(std::u16string_view name) const;
    void Refresh(bool force);
    virtual void RefreshExtra() {}

private:
    void NudgeTempo(float bpm);

    BeatFlash flash;
    int shownBeat = -1;
    int shownSignature = -1;
    std::int32_t shownMode = -2;
    int heldButton = 0;
    int heldTicks = 0;
};

// The big face adds the sounds in use, each with a button that loads a file of one's own through the editor's file
// dialog. A file that cannot be loaded leaves the sound as it was, and the user is told.
class MetronomBigUI final : public MetronomMidUI {
public:
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    // Asks for the sound of the accented beats (the click) or of the others (the clack); false when the user
    // cancelled, there is no editor, or the file could not be loaded.
    bool LoadSound(bool accented);

protected:
    void RefreshExtra() override;

private:
    bool filesShown = false;
};

// The strip: name, beat lamp and count, signature and tempo as text.
class MetronomSmallUI final : public ComponentUI {
public:
    bool BuildContextMenu(ContextMenu& menu, GP::Point point) override;
    bool HandleContextMenuChoice(std::int32_t entryId) override;
    void BindControls() override;
    void OnTimer(std::int32_t elapsed) override;
    [[nodiscard]] std::int32_t GetDeclaredBindingCount() const override { return 0; }

private:
    BeatFlash flash;
    int shownBeat = -1;
};

// The live page's clock: tap and tempo, the beat with its marker along the bar, the signature, and how it keeps
// time ("Free" while global, "Sync" while following the host, else "Sound"). A global clock never follows the
// host: the live face switches "Sync" off when both are on.
class MetronomeLiveUI final : public TableView<kMetronomLiveView> {
public:
    bool BuildContextMenu(ContextMenu& menu, GP::Point point) override;
    bool HandleContextMenuChoice(std::int32_t entryId) override;
    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    void OnTimer(std::int32_t elapsed) override;

private:
    void Refresh();
    void PlaceBeatMarker(float position);
    BeatFlash flash;
    int shownBeat = -1;
    // The marker's run along the bar, from the form: its left edge at 0 and how far it goes by 1.
    std::int32_t trackLeft = 0;
    std::int32_t trackRun = 0;
};

inline constexpr ComponentViews kMetronomViews{.small = &MakeView<MetronomSmallUI>,
                                               .mid = &MakeView<MetronomMidUI>,
                                               .big = &MakeView<MetronomBigUI>,
                                               .live = &MakeView<MetronomeLiveUI>};

} // namespace MV::TAV::COMP
