#pragma once
// The test layout's look, drawn from the palette rather than from stylesheets: the background every test widget
// paints under its content, and the switch panel, a Switcher shown as a caption with a square indicator at its right
// end that is filled while the value is not 0.

#include "driver/mwl/controls/Switcher.h"

#include <string_view>

namespace MV::MWL {
class PaintContext;
class Widget;
} // namespace MV::MWL

namespace MV::ASIO {

enum class BackgroundScheme { First, Second };

// Fills the widget's rectangle by its state: disabled (itself or an ancestor), selected, down, over, else normal; a
// border while it is the Pane's focus widget.
void DrawWidgetBackground(const MWL::Widget& widget, MWL::PaintContext& context,
                          BackgroundScheme scheme = BackgroundScheme::First);

// Makes a switcher a switch panel with the caption: pressable, showing over, painted by PaintSwitchPanel, the
// palette's margin all round and sized to the palette's minimum (72 x 18 with the palette filled).
MWL::Switcher& SetUpSwitchPanel(MWL::Switcher& switcher, std::u16string_view caption);
void PaintSwitchPanel(const MWL::Switcher& switcher, MWL::PaintContext& context);

} // namespace MV::ASIO
