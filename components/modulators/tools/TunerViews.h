#pragma once
// The tuner's faces: a strip with its name, and a display unit with the strobe or needle, the note, the tuning
// menu and the silent and strobe switches; the big face adds the flat, in-tune and sharp lamps, the cents
// reading, the reference pitch, the transpose and the reference tone with its pitch.
//
// Threads: GUI thread. The display polls the detected frequency itself; the views keep menu and display on the
// component's tuning mode on every tick.

#include "components/framework/ui/ViewTable.h"
#include "components/modulators/tools/HideEntry.h"

namespace MV::TAV::COMP {

namespace TunerControl {
constexpr std::int32_t kNote = 1;
constexpr std::int32_t kMidStrobe = 3;
constexpr std::int32_t kMidMode = 4;
constexpr std::int32_t kBigStrobe = 4;
constexpr std::int32_t kBigMode = 9;
constexpr std::int32_t kCents = 10;
constexpr std::int32_t kInTune = 14;
constexpr std::int32_t kSharp = 15;
constexpr std::int32_t kFlat = 20;
constexpr std::int32_t kPitchUp = 106;
constexpr std::int32_t kLiveFlat = 2;
constexpr std::int32_t kLiveInTune = 5;
// The live display's larger needle and strobe bars, in pixels.
constexpr std::int32_t kLiveMarkerHalf = 14;
constexpr std::int32_t kLiveBarWidth = 30;
constexpr std::int32_t kPitchDown = 107;
} // namespace TunerControl

inline constexpr ViewBinding kTunerMidBindings[] = {
    {TunerControl::kMidStrobe, u"Freq"},
    {105, u"Silent Mode", Binding::Switch},
    {11, u"Strobe/Cents", Binding::Switch},
};
inline constexpr ViewBinding kTunerBigBindings[] = {
    {TunerControl::kBigStrobe, u"Freq"},
    {2, u"Tone Pitch", Binding::ValueEdit},
    {104, u"Fork", Binding::Switch},
    {23, u"Transpose"},
    {21, u"Reference"},
    {105, u"Silent Mode", Binding::Switch},
    {12, u"Strobe/Cents", Binding::Switch},
};
inline constexpr ViewRow kTunerMidView{kTunerMidBindings};
inline constexpr ViewRow kTunerLiveView{kTunerMidBindings};
inline constexpr ViewRow kTunerBigView{kTunerBigBindings};

enum class TunerFace : std::uint8_t { Mid, Big, Live };

// A tuner face: its display told its view and its labels, its menu of tunings kept on the component's mode.
template <const ViewRow& Row, std::int32_t Strobe, std::int32_t Menu, TunerFace Face>
class TunerView final : public TableView<Row> {
public:
    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    void OnTimer(std::int32_t elapsed) override;

private:
    void ShowMode();
};

using TunerCompMidUI = TunerView<kTunerMidView, TunerControl::kMidStrobe, TunerControl::kMidMode, TunerFace::Mid>;
using TunerCompBigUI = TunerView<kTunerBigView, TunerControl::kBigStrobe, TunerControl::kBigMode, TunerFace::Big>;
using TunerCompLiveUI = TunerView<kTunerLiveView, TunerControl::kMidStrobe, TunerControl::kMidMode, TunerFace::Live>;

// The strip binds nothing; its context menu also offers to hide the tuner, which then stops listening and leaves the
// rack, as the toolbar's switch has it.
class TunerCompSmallUI final : public BareView {
public:
    bool BuildContextMenu(ContextMenu& menu, GP::Point point) override;
    bool HandleContextMenuChoice(std::int32_t entryId) override;
};

inline constexpr ComponentViews kTunerViews{.small = &MakeView<TunerCompSmallUI>,
                                            .mid = &MakeView<TunerCompMidUI>,
                                            .big = &MakeView<TunerCompBigUI>,
                                            .live = &MakeView<TunerCompLiveUI>};

} // namespace MV::TAV::COMP
