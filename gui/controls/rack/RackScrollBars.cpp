/*
 * Gives a scrollable pane the rack's look by setting a kind and a picture for each thumb and
 * track.
 */
#include "gui/controls/rack/RackScrollBars.h"

#include "mgl/src/Detail/PanelItem.h"

namespace MV::TAV::GUI {

namespace {

constexpr std::uint32_t kHorizontalThumb = 9;
constexpr std::uint32_t kHorizontalTrack = 56;
constexpr std::uint32_t kVerticalThumb = 743;
constexpr std::uint32_t kVerticalTrack = 742;
constexpr auto kStretched = static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::StretchedPicture);

} // namespace

void UseRackScrollBars(MGL::DETAIL::ScrollablePane& pane) {
    using MGL::DETAIL::PanePart;
    // Each part needs both calls: the kind says the picture is stretched, and the picture number
    // says which one is used.
    for (const auto& [part, picture] :
         {std::pair{PanePart::HorizontalThumb, kHorizontalThumb},
          std::pair{PanePart::HorizontalTrack, kHorizontalTrack}, std::pair{PanePart::VerticalThumb, kVerticalThumb},
          std::pair{PanePart::VerticalTrack, kVerticalTrack}}) {
        pane.SetPartKind(part, kStretched);
        pane.SetPartPicture(part, picture);
    }
}

} // namespace MV::TAV::GUI
