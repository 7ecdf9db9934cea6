#pragma once
// The loop station's faces. The strip shows its name. The normal face is the looper: the record/play/overdub
// button, whose symbol shows the state, and stop/new, whose symbol turns to a clear while a second press would
// clear the loop; undo and redo; the state lamps; the loop window (the position running along the loop's bar,
// the loop's length and position in seconds, the number of takes, the beat); the file buttons; the input and loop
// levels. The big face adds the loop's modes (reverse, multiply, sync, auto record, loop B) and the input's pan.
//
// Threads: GUI thread. The loop's length, position and takes are read on every tick.

#include "components/recorders/RecorderViews.h"

#include <chrono>
#include <string>

namespace MV::MEDIA {
class LoopMachine;
}

namespace MV::TAV::COMP {

class LoopStationAudioData;

namespace LoopStationControl {
constexpr std::int32_t kRecordPlayDub = 5;
constexpr std::int32_t kStopNew = 6;
constexpr std::int32_t kPlaybackVolume = 10;
constexpr std::int32_t kMidTakes = 11;
constexpr std::int32_t kBigTakes = 3;
constexpr std::int32_t kRecordVolume = 12;
constexpr std::int32_t kRecordPan = 15;
constexpr std::int32_t kUndo = 16;
constexpr std::int32_t kRedo = 17;
constexpr std::int32_t kExportMix = 18;
constexpr std::int32_t kLoad = 19;
constexpr std::int32_t kSave = 20;
constexpr std::int32_t kExportLayers = 21;
constexpr std::int32_t kBeatLampSwitch = 23;
constexpr std::int32_t kReverse = 52;
constexpr std::int32_t kMultiply = 53;
constexpr std::int32_t kLoopDisplay = 54;
constexpr std::int32_t kSync = 55;
constexpr std::int32_t kLoopSelect = 56;
constexpr std::int32_t kAutoStart = 57;
constexpr std::int32_t kPlayLamp = 105;
constexpr std::int32_t kRecordLamp = 106;
constexpr std::int32_t kIsEmpty = 107;
constexpr std::int32_t kBeat = 108;
constexpr std::int32_t kOverdubLamp = 109;
constexpr std::int32_t kLength = 141;
constexpr std::int32_t kPosition = 143;
} // namespace LoopStationControl

// The record button's pictures by state, and the stop button's: at rest, and while a second press would clear.
struct LoopStationPictures {
    std::int32_t stoppedEmpty = 0;
    std::int32_t stopped = 0;
    std::int32_t playing = 0;
    std::int32_t recording = 0;
    std::int32_t overdubbing = 0;
    std::int32_t stop = 0;
    std::int32_t clear = 0;
};
inline constexpr LoopStationPictures kLoopStationPictures{911, 909, 910, 913, 914, 15007, 1008};
inline constexpr LoopStationPictures kLiveLoopStationPictures{1270, 1272, 1271, 1277, 1276, 1275, 1274};

// The live face's own switches.
namespace LoopStationLiveControl {
constexpr std::int32_t kReverse = 18;
constexpr std::int32_t kMultiply = 19;
} // namespace LoopStationLiveControl

inline constexpr ViewBinding kLoopStationMidBindings[] = {
    {LoopStationControl::kRecordPlayDub, u"Rec/Play/Dub", Binding::Switch},
    {LoopStationControl::kStopNew, u"Stop/New", Binding::Switch},
    {LoopStationControl::kPlayLamp, u"Play Lamp", Binding::Display},
    {LoopStationControl::kRecordLamp, u"Record Lamp", Binding::Display},
    {LoopStationControl::kOverdubLamp, u"Overdub Lamp", Binding::Display},
    {LoopStationControl::kIsEmpty, u"Is Empty", Binding::Display},
    {LoopStationControl::kRecordVolume, u"Record Volume"},
    {LoopStationControl::kPlaybackVolume, u"Playback Volume"},
    {LoopStationControl::kUndo, u"Undo", Binding::Switch},
    {LoopStationControl::kRedo, u"Redo", Binding::Switch},
    {LoopStationControl::kBeatLampSwitch, u"Beat Lamp", Binding::Switch},
    {LoopStationControl::kBeat, u"Beat", Binding::Display},
};
// The big face: the normal face's controls (shared), and the modes.
inline constexpr ViewBinding kLoopStationBigBindings[] = {
    {LoopStationControl::kReverse, u"Reverse", Binding::Switch},
    {LoopStationControl::kMultiply, u"Multiply Overdub", Binding::Switch},
    {LoopStationControl::kSync, u"Sync", Binding::Switch},
    {LoopStationControl::kAutoStart, u"Auto Start Record", Binding::Switch},
    {LoopStationControl::kRecordPan, u"Record Pan"},
    {LoopStationControl::kLoopSelect, u"Loop Select", Binding::Switch},
};
// The live page's looper: the two big buttons, undo and redo, the modes and the beat.
inline constexpr ViewBinding kLoopStationLiveBindings[] = {
    {LoopStationControl::kRecordPlayDub, u"Rec/Play/Dub", Binding::Switch},
    {LoopStationControl::kStopNew, u"Stop/New", Binding::Switch},
    {LoopStationControl::kPlayLamp, u"Play Lamp", Binding::Display},
    {LoopStationControl::kOverdubLamp, u"Overdub Lamp", Binding::Display},
    {LoopStationControl::kUndo, u"Undo", Binding::Switch},
    {LoopStationControl::kRedo, u"Redo", Binding::Switch},
    {LoopStationLiveControl::kReverse, u"Reverse", Binding::Switch},
    {LoopStationLiveControl::kMultiply, u"Multiply Overdub", Binding::Switch},
    {LoopStationControl::kSync, u"Sync", Binding::Switch},
    {LoopStationControl::kLoopSelect, u"Loop Select", Binding::Switch},
    {LoopStationControl::kBeat, u"Beat", Binding::Display},
};
inline constexpr ViewRow kLoopStationMidView{kLoopStationMidBindings};
inline constexpr ViewRow kLoopStationBigView{kLoopStationBigBindings, -1, -1, kLoopStationMidBindings};
inline constexpr ViewRow kLoopStationLiveView{kLoopStationLiveBindings};

// A count of host samples as the loop window shows it: whole seconds and milliseconds, truncated ("1.250 s").
[[nodiscard]] std::u16string FormatLoopTime(int frames, float hostRate);

// What the looper's face does beyond its table, for the view that owns it: the loop window, the two buttons'
// pictures, the momentary buttons' release and, on the rack's faces, the file commands (the live face has none).
class LoopStationFace {
public:
    // The window of a double press of Stop/New, as the station counts it.
    static constexpr std::chrono::milliseconds kDoublePress{499};

    LoopStationFace(ComponentUI& owner, std::int32_t takesControl, const LoopStationPictures& pictures,
                    bool fileCommands)
        : view(owner)
        , takesControl(takesControl)
        , pictures(pictures)
        , fileCommands(fileCommands) {}

    // After the table's bindings.
    void Bind() { Refresh(); }
    // A control's value changed; true when it was one of the face's own buttons.
    bool HandleValueChange(std::int32_t controlId, void* data);
    void Tick();
    void Release() {}
    // The station takes no drops.
    [[nodiscard]] bool AcceptDrag(UIA::DragDropRequestEventData&) { return false; }
    [[nodiscard]] bool Drop(UIA::DragDropRequestEventData&) { return false; }

    // The file commands: each asks for its file or folder, then the loop machine works. What cannot be read or
    // written is reported, and the loops stay as they were.
    void ExportMix();
    void Load();
    void Save();
    void ExportLayers();
    // The loop window and the two buttons' pictures, as the station has them now.
    void Refresh();

    [[nodiscard]] LoopStationAudioData* Station() const;

private:
    [[nodiscard]] MEDIA::LoopMachine* Machine() const;
    void ReleaseMomentary(std::u16string_view parameter);
    [[nodiscard]] bool SecondPressClears(const LoopStationAudioData& station) const;

    ComponentUI& view;
    std::int32_t takesControl;
    const LoopStationPictures& pictures;
    bool fileCommands;
    // The last press of Stop/New that a second one would answer; none after the second.
    std::chrono::steady_clock::time_point lastStop{};
    bool stopPressed = false;
};

// The face of one view: where it shows the takes, which pictures, and whether it has the file commands.
template <std::int32_t TakesControl, const LoopStationPictures& Pictures, bool FileCommands>
class LoopStationFaceOf final : public LoopStationFace {
public:
    explicit LoopStationFaceOf(ComponentUI& owner)
        : LoopStationFace(owner, TakesControl, Pictures, FileCommands) {}
};

using LoopStationSmallUI = BareView;
using LoopStationMidUI =
    FacedView<kLoopStationMidView, LoopStationFaceOf<LoopStationControl::kMidTakes, kLoopStationPictures, true>>;
using LoopStationBigUI =
    FacedView<kLoopStationBigView, LoopStationFaceOf<LoopStationControl::kBigTakes, kLoopStationPictures, true>>;
using LoopStationLiveUI =
    FacedView<kLoopStationLiveView, LoopStationFaceOf<LoopStationControl::kBigTakes, kLiveLoopStationPictures, false>>;

inline constexpr ComponentViews kLoopStationViews{.small = &MakeView<LoopStationSmallUI>,
                                                  .mid = &MakeView<LoopStationMidUI>,
                                                  .big = &MakeView<LoopStationBigUI>,
                                                  .live = &MakeView<LoopStationLiveUI>};

} // namespace MV::TAV::COMP
