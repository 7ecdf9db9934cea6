#pragma once
// The faces of the components that carry chains of their own. Each shows, below its own controls, the faces of its
// chain's components in their order, and follows the chain as components come and go. The Container: its power
// switch, a button that opens or folds its face (folded, the chain is not shown) and one that empties it. The
// global effects: their chain behind the user's. The track mixer: four track buttons with the tab of the chosen
// track, whose chain it shows, and a volume knob per track.
//
// Threads: GUI thread; the track volumes are read by the audio thread once per block.

#include "components/framework/ui/NestedViews.h"
#include "components/framework/ui/ViewTable.h"
#include "components/modulators/tools/ContainerKnob.h"

#include <vector>

namespace MV::TAV::DB {
class ComponentContainer;
}

namespace MV::TAV::COMP {

namespace ContainerControl {
constexpr std::int32_t kFold = 3;
constexpr std::int32_t kPower = 4;
constexpr std::int32_t kMenu = 20;
constexpr std::int32_t kName = 23;
constexpr std::int32_t kClear = 67;
constexpr std::int32_t kChainNote = 5; // the opened face's line over its chain
// The opened face's knob, the connection switch whose links it turns (row 1, column 1) and the line naming them.
constexpr std::int32_t kKnob = 22;
constexpr std::int32_t kLink = 6;
constexpr std::int32_t kLinkNote = 7;
constexpr int kLinkRow = 1;
constexpr int kLinkColumn = 1;
} // namespace ContainerControl

inline constexpr ViewBinding kContainerBindings[] = {{ContainerControl::kPower, u"On/Off", Binding::Switch}};
inline constexpr ViewRow kContainerView{kContainerBindings, ContainerControl::kName, ContainerControl::kMenu};

// The faces of the components of a chain, in its order; none for none.
[[nodiscard]] std::vector<Component*> ChainFaces(const DB::ComponentContainer* chain);

class Combinator;
class ComponentContainer;

// What the rack view asks of a face that shows a chain: which chain, and where its faces stand.
class ChainFace {
public:
    // Null while the face shows no chain (a folded container).
    [[nodiscard]] virtual ComponentContainer* GetShownChain() const = 0;
    [[nodiscard]] virtual const NestedViews& GetChainFaces() const = 0;

protected:
    ~ChainFace() = default;
};

// A face with a chain's faces below its own controls.
template <const ViewRow& Row>
class ComponentContainerUI : public TableView<Row>, public ChainFace {
public:
    void BindControls() override;
    void OnTimer(std::int32_t elapsed) override;
    [[nodiscard]] const NestedViews& GetChainFaces() const override { return chain; }
    [[nodiscard]] ComponentContainer* GetShownChain() const override { return GetChain(); }

protected:
    // The chain shown: the component's own, when it is a container.
    [[nodiscard]] virtual ComponentContainer* GetChain() const;
    NestedViews chain;
};

extern template class ComponentContainerUI<kContainerView>;
extern template class ComponentContainerUI<kBareView>;

// The normal face opens to the big one and the big one folds back; both empty the chain on the clear button. The
// big one carries the container's knob, which turns the parameters its link switch was dropped on.
template <bool Big>
class CombinatorView final : public ComponentContainerUI<kContainerView> {
public:
    void BindControls() override;
    void RebindConnectionControls() override;
    void OnTimer(std::int32_t elapsed) override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    [[nodiscard]] const ContainerKnob& GetKnob() const { return knob; }

protected:
    [[nodiscard]] ComponentContainer* GetChain() const override;

private:
    [[nodiscard]] Combinator* GetCombinator() const;

    ContainerKnob knob{{ContainerControl::kKnob, ContainerControl::kLink, ContainerControl::kLinkNote,
                        ContainerControl::kLinkRow, ContainerControl::kLinkColumn}};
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

class TrackMixerMidUI final : public ComponentContainerUI<kBareView> {
public:
    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;

protected:
    // The chosen track's chain.
    [[nodiscard]] ComponentContainer* GetChain() const override;

private:
    void ShowTracks();
};

namespace GlobalFxControl {
constexpr std::int32_t kMenu = 20;
} // namespace GlobalFxControl
inline constexpr ViewRow kGlobalFxView{{}, -1, GlobalFxControl::kMenu};
extern template class ComponentContainerUI<kGlobalFxView>;
using GlobalFxMidUI = ComponentContainerUI<kGlobalFxView>;

inline constexpr ComponentViews kContainerViews{
    .small = &MakeView<CombinatorMidUI>, .mid = &MakeView<CombinatorMidUI>, .big = &MakeView<CombinatorBigUI>};
inline constexpr ComponentViews kGlobalFxViews{.mid = &MakeView<GlobalFxMidUI>};
inline constexpr ComponentViews kTrackMixerViews{
    .small = &MakeView<TrackMixerMidUI>, .mid = &MakeView<TrackMixerMidUI>, .big = &MakeView<TrackMixerMidUI>};

} // namespace MV::TAV::COMP
