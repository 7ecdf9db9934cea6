#pragma once
// The tape decks' faces. The strip shows the deck's name and hides the deck. The normal face is the deck: the
// counter window (the file's name, the position and the length, the level meters and the limiter lamp), the
// transport, the file buttons, the levels and the loop strip, whose band shows the loop between its two markers.
// The first deck adds tempo, pitch and fine tune and playing past the rack; the second follows the first and
// hands its tape over to it.
//
// Threads: GUI thread. The deck's state is read on every tick; the transport switches show what the deck does,
// not only what was last pressed (a stop, the end of the tape or the other deck change it too).

#include "components/recorders/RecorderViews.h"

namespace MV::MEDIA {
class TapeDeckBase;
}

namespace MV::TAV::COMP {

class ComponentAudioBase;

// Both faces of a deck take audio files dragged onto them: a file list is accepted as a copy, and a drop loads its
// first file. A file the deck cannot play is reported by the deck, which keeps its tape.
[[nodiscard]] bool AcceptFileDrag(ComponentUI& view, UIA::DragDropRequestEventData& drag);
[[nodiscard]] bool DropFileOnDeck(ComponentUI& view, UIA::DragDropRequestEventData& drag);
// A deck stops playing while nobody sees it: when its face goes because the deck was hidden from the rack (by
// its own button or the toolbar), the tape pauses.
void PauseHiddenDeck(const ComponentUI& view);

namespace TapeDeckControl {
constexpr std::int32_t kLoopFocus = 2;
constexpr std::int32_t kStop = 5;
constexpr std::int32_t kPlay = 6;
constexpr std::int32_t kLoad = 7;
constexpr std::int32_t kLoop = 8;
constexpr std::int32_t kTempo = 9;
constexpr std::int32_t kHide = 10; // the strip's
constexpr std::int32_t kTune = 10;
constexpr std::int32_t kTranspose = 11;
constexpr std::int32_t kRecord = 16;
constexpr std::int32_t kNewTake = 17;
constexpr std::int32_t kSave = 18;
constexpr std::int32_t kPosition = 19;
constexpr std::int32_t kVolume = 21;
constexpr std::int32_t kLeftMeter = 22;
constexpr std::int32_t kTime = 23;
constexpr std::int32_t kRecordVolume = 24;
constexpr std::int32_t kRightMeter = 25;
constexpr std::int32_t kLimiting = 26;
constexpr std::int32_t kRewind = 27;
constexpr std::int32_t kWind = 28;
constexpr std::int32_t kLoopDisplay = 50;
constexpr std::int32_t kLength = 54;
constexpr std::int32_t kLoopEndsHere = 57;
constexpr std::int32_t kFileName = 58;
constexpr std::int32_t kLoopEnd = 61;
constexpr std::int32_t kLoopStartsHere = 63;
constexpr std::int32_t kLoopStart = 65;
constexpr std::int32_t kHandOver = 69;
constexpr std::int32_t kSyncToMaster = 104;
constexpr std::int32_t kInsertPosition = 105;
} // namespace TapeDeckControl

// What both decks' faces bind alike: levels, position, the transport and the loop strip.
inline constexpr ViewBinding kTapeDeckBindings[] = {
    {TapeDeckControl::kVolume, u"Volume"},
    {TapeDeckControl::kRecordVolume, u"Record Volume"},
    {TapeDeckControl::kPosition, u"Playback Position"},
    {TapeDeckControl::kPlay, u"Play", Binding::Switch},
    {TapeDeckControl::kStop, u"Stop", Binding::Switch},
    {TapeDeckControl::kRecord, u"Record", Binding::Switch},
    {TapeDeckControl::kLoop, u"Loop", Binding::Switch},
    {TapeDeckControl::kLoopStart, u"Loop Start"},
    {TapeDeckControl::kLoopEnd, u"Loop End"},
    {TapeDeckControl::kLoopStartsHere, u"Loop Starts Here", Binding::Switch},
    {TapeDeckControl::kLoopEndsHere, u"Loop Ends Here", Binding::Switch},
    {TapeDeckControl::kLimiting, u"Limiting", Binding::Display},
};
// The practice player's own: tempo, pitch, fine and the insert position.
inline constexpr ViewBinding kTapeDeck1Bindings[] = {
    {TapeDeckControl::kTempo, u"Tempo"},
    {TapeDeckControl::kTranspose, u"Transpose"},
    {TapeDeckControl::kTune, u"Tune"},
    {TapeDeckControl::kInsertPosition, u"Insert Position", Binding::Switch},
};
// The second deck's own: it follows the first.
inline constexpr ViewBinding kTapeDeck2Bindings[] = {
    {TapeDeckControl::kSyncToMaster, u"Sync To Master", Binding::Switch},
};
inline constexpr ViewRow kTapeDeck1MidView{kTapeDeck1Bindings, -1, -1, kTapeDeckBindings};
inline constexpr ViewRow kTapeDeck2MidView{kTapeDeck2Bindings, -1, -1, kTapeDeckBindings};

// What the deck's face does beyond its table, for the view that owns it: the counter, the meters, the loop band,
// the transport switches following the deck, and the buttons' file work. The second deck's face also hands its
// tape to the first deck: it stops, and the first deck stops and loads the file.
class TapeDeckFace {
public:
    // Seconds the rewind and wind buttons move the tape per press.
    static constexpr double kWindSeconds = 5.0;

    explicit TapeDeckFace(ComponentUI& owner)
        : view(owner) {}

    // After the table's bindings: links the loop markers and shows the deck.
    void Bind();
    // A control's value changed; true when it was one of the face's own buttons.
    bool HandleValueChange(std::int32_t controlId, void* data);
    // Every GUI tick.
    void Tick();
    // Audio files dragged onto the face.
    [[nodiscard]] bool AcceptDrag(UIA::DragDropRequestEventData& drag) { return AcceptFileDrag(view, drag); }
    [[nodiscard]] bool Drop(UIA::DragDropRequestEventData& drag);
    void Release() { PauseHiddenDeck(view); }

    // The file work: the dialogs, then the deck. A file the deck cannot read or write is reported by the deck,
    // and its tape stays as it was.
    void BrowseAndLoad();
    void SaveAs();
    void HandOver();
    // Moves the tape by the seconds (negative: back), within the tape.
    void Wind(double seconds);
    // The texts and the loop band as the deck has them now.
    void Refresh();

    [[nodiscard]] MEDIA::TapeDeckBase* Deck() const;

private:
    // The deck and the parameters a tick reads, found by name once for the unit the view shows.
    struct Parts {
        const Component* component = nullptr;
        const ComponentAudioBase* unit = nullptr;
        MEDIA::TapeDeckBase* deck = nullptr;
        ParameterBase* play = nullptr;
        ParameterBase* stop = nullptr;
        ParameterBase* record = nullptr;
        ParameterBase* loop = nullptr;
        ParameterBase* loopStart = nullptr;
        ParameterBase* loopEnd = nullptr;
        ParameterBase* loopStartsHere = nullptr;
        ParameterBase* loopEndsHere = nullptr;
    };
    // The parts of the unit the view shows now, found again when the view shows another component or unit.
    const Parts& Resolve();

    // Each transport switch shows the deck: after the deck changed by itself (a stop, the end of the tape, the
    // other deck) the switch's parameter follows it.
    static void FollowDeck(ParameterBase* p, bool deckState, bool& lastDeckState);
    static void ReleaseMomentary(ParameterBase* p);

    ComponentUI& view;
    Parts parts;
    bool playing = false;
    bool recording = false;
    bool looping = false;
    // The file whose name the counter shows, so that the name is looked up and set only when the tape changes;
    // cleared when the controls are bound again.
    std::u16string shownFile;
    bool fileShown = false;
};

using TapeDeck1MidUI = FacedView<kTapeDeck1MidView, TapeDeckFace>;
using TapeDeck2MidUI = FacedView<kTapeDeck2MidView, TapeDeckFace>;

// The strip: the deck's name; its button hides the deck from the rack.
class TapeDeckSmallUI final : public BareView {
public:
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    bool OnDragOver(UIA::DragDropRequestEventData& drag) override { return AcceptFileDrag(*this, drag); }
    bool OnDrop(UIA::DragDropRequestEventData& drag) override { return DropFileOnDeck(*this, drag); }
    void Reset() override {
        PauseHiddenDeck(*this);
        BareView::Reset();
    }
};

inline constexpr ComponentViews kTapeDeck1Views{
    .small = &MakeView<TapeDeckSmallUI>, .mid = &MakeView<TapeDeck1MidUI>, .big = &MakeView<TapeDeck1MidUI>};
inline constexpr ComponentViews kTapeDeck2Views{
    .small = &MakeView<TapeDeckSmallUI>, .mid = &MakeView<TapeDeck2MidUI>, .big = &MakeView<TapeDeck2MidUI>};

} // namespace MV::TAV::COMP
