#pragma once
// What the browser's info and save panels share: the look of their scroll bars and of their star rating controls,
// and the highlight of the text field the user is in.

#include <cstdint>

namespace MV::MGL {
class ResourceManager;
class SelectorControl;
class TextEditControl;
namespace DETAIL {
class ScrollablePane;
}
} // namespace MV::MGL

namespace MV::TAV::GUI {

// The rating control's range: whole stars, in steps of a twentieth of a star.
inline constexpr float kRatingMaximum = 5.0f;
inline constexpr std::uint32_t kRatingSteps = 100;

// The rack's scroll bar pictures, stretched to the pane.
void ApplyPanelScrollBarLook(MGL::DETAIL::ScrollablePane& pane, MGL::ResourceManager* resources);
// 0 to 5 stars, set where the pointer is (not by relative dragging), no keys, no wheel; the control is as large as
// a frame of its picture.
void ApplyRatingLook(MGL::SelectorControl& rating);
// Frame 1 of the field's background while the user is in it, frame 0 otherwise; the field's colour follows.
void ShowFieldActive(MGL::TextEditControl& field, bool active);

} // namespace MV::TAV::GUI
