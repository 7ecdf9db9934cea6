#pragma once
// The faces of the split and crossover groups. Each part has a strip; the mixers add a normal face with the two
// lanes' pans, the crossfade and the phase switch (and the crossover's frequency). The crossover's parts paint
// their bands in the colour of their group's nesting depth, so that the three parts of one group, and groups
// inside groups, are told apart down the rack.

#include "components/framework/ui/ViewTable.h"

#include <cstdint>

namespace MV::TAV::COMP {

// ARGB, by nesting depth (1 first); deeper groups take the last.
inline constexpr std::uint32_t kGroupDepthColours[] = {0xFF32874E, 0xFF8C707A, 0xFFAD8557, 0xFF847261, 0xFFA86666,
                                                       0xFFAF698C, 0xFF698BAF, 0xFF60A081, 0xFF75A8BA, 0xFF707F8C};
// The colour of a group at a nesting depth; 0 (none) below depth 1.
[[nodiscard]] constexpr std::uint32_t GroupDepthColour(int depth) {
    if (depth < 1) return 0;
    const int last = static_cast<int>(std::size(kGroupDepthColours)) - 1;
    return kGroupDepthColours[depth - 1 < last ? depth - 1 : last];
}

inline constexpr ViewBinding kSplitMixBindings[] = {
    {51, u"Pan A"},
    {52, u"Pan B"},
    {50, u"Crossfade"},
    {104, u"Dual Mono", Binding::Switch},
    {112, u"Invert Phase", Binding::Switch},
};
inline constexpr ViewBinding kCrossOverMixBindings[] = {
    {51, u"Pan A"},
    {52, u"Pan B"},
    {50, u"Crossfade"},
    {56, u"Frequency"},
    {112, u"Invert High Phase", Binding::Switch},
};
inline constexpr ViewRow kSplitMixView{kSplitMixBindings};
inline constexpr ViewRow kCrossOverMixView{kCrossOverMixBindings};

// A B part or mixer dragged by its face drags its group from the head, which the rack moves whole.
template <const ViewRow& Row>
class GroupPartView : public TableView<Row> {
public:
    void BeginDrag() override;
};

// A part's face that paints its bands in its group's colour; the head has four, the B part and the mixer two.
template <const ViewRow& Row>
class GroupColouredView final : public GroupPartView<Row> {
public:
    void BindControls() override;
    // The rack renumbers its groups on every rebuild: the colour follows.
    void OnTimer(std::int32_t elapsed) override;

private:
    void Paint();
    std::uint32_t shown = 1; // no colour is 1
};

using SplitPartUI = GroupPartView<kBareView>;
using SplitMixUI = GroupPartView<kSplitMixView>;
using CrossOverPartUI = GroupColouredView<kBareView>;
using CrossOverMixUI = GroupColouredView<kCrossOverMixView>;

inline constexpr ComponentViews kSplitPartViews{.small = &MakeView<SplitPartUI>};
inline constexpr ComponentViews kSplitMixViews{.small = &MakeView<SplitPartUI>, .mid = &MakeView<SplitMixUI>};
inline constexpr ComponentViews kCrossOverPartViews{.small = &MakeView<CrossOverPartUI>};
inline constexpr ComponentViews kCrossOverMixViews{.small = &MakeView<CrossOverPartUI>,
                                                   .mid = &MakeView<CrossOverMixUI>};

} // namespace MV::TAV::COMP
