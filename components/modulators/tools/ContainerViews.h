#pragma once
// The faces of the two tools that carry chains of their own. The Container: its power switch, a button that opens
// or folds its face and one that empties it. The track mixer: four track buttons with the tab of the chosen track,
// and a volume knob per track.
//
// Threads: GUI thread; the track volumes are read by the audio thread once per block.

#include "components/framework/ui/ViewTable.h"

namespace MV::TAV::COMP {

namespace ContainerControl {
constexpr std::int32_t kFold = 3;
constexpr std::int32_t kPower = 4;
constexpr std::int32_t kMenu = 20;
constexpr std::int32_t kName = 23;
constexpr std::int32_t kClear = 67;
} // namespace ContainerControl

inline constexpr ViewBinding kContainerBindings[] = {{ContainerControl::kPower, u"On/Off", Binding::Switch}};
inline constexpr ViewRow kContainerView{kContainerBindings, ContainerControl::kName, ContainerControl::kMenu};

// The normal face opens to the big one and the big one folds back; both empty the chain on the clear button.
template <bool Big>
class CombinatorView final : public TableView<kContainerView> {
public:
    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
};

using CombinatorMidUI = CombinatorView<false>;
using CombinatorBigUI = CombinatorView<true>;

namespace TrackMixerControl {
// Per track 0 .. 3: the button that chooses it, the tab that shows it chosen and its volume knob.
inline constexpr std::int32_t kSelect[4] = {10, 11, 12, 8};
inline constexpr std::int32_t kTabs[4] = {15, 14, 16, 17};
inline constexpr std::int32_t kVolumes[4] = {59, 58, 65, 66};
// The volume knobs span 0 .. this linear gain (their forms' range); the middle is unity.
constexpr float kMaxGain = 2.0f;
} // namespace TrackMixerControl

class TrackMixerMidUI final : public ComponentUI {
public:
    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    [[nodiscard]] std::int32_t GetDeclaredBindingCount() const override { return 0; }

private:
    void ShowTracks();
};

inline constexpr ComponentViews kContainerViews{
    .small = &MakeView<CombinatorMidUI>, .mid = &MakeView<CombinatorMidUI>, .big = &MakeView<CombinatorBigUI>};
inline constexpr ComponentViews kTrackMixerViews{
    .small = &MakeView<TrackMixerMidUI>, .mid = &MakeView<TrackMixerMidUI>, .big = &MakeView<TrackMixerMidUI>};

} // namespace MV::TAV::COMP
