#pragma once
// What every painter of the theme's pictures holds: the table, the row being painted and the typeface folder, with
// the row's colours by name, and the frame states and angles that several kinds of picture share.

#include "tools/formc/src/Theme.h"
#include "tools/skin/PaintKit.h"

#include <cairo.h>

#include <string>

namespace MV::TOOLS {

// A knob turns through 270 degrees, from seven o'clock to five o'clock.
constexpr double kKnobStart = 0.75 * KIT::kPi;
constexpr double kKnobSweep = 1.5 * KIT::kPi;
// How much of a disabled control's look shows over the plate behind it.
constexpr double kDisabledFade = 0.45;

// A frame state of switches and buttons.
struct SwitchState {
    bool on = false;
    bool pressed = false;
    bool hover = false;
    bool disabled = false;
};

// Frames 0 and 1 are off and on, 2 and 3 the same pressed, 4 and 5 under the pointer, 6 disabled.
inline SwitchState StateOfFrame(int frame) {
    SwitchState s;
    s.on = frame % 2 == 1 && frame < 6;
    s.pressed = frame == 2 || frame == 3;
    s.hover = frame == 4 || frame == 5;
    s.disabled = frame == 6;
    return s;
}

// The references must outlive the painter: a painter lives for one picture row.
class PictureBrush {
public:
    PictureBrush(const Theme& theme, const PictureRow& row, const std::string& fontFolder)
        : theme_(theme)
        , row_(row)
        , fontFolder_(fontFolder) {}

protected:
    KIT::Rgba C(const char* name) const { return KIT::FromArgb(theme_.Colour(name)); }
    // The row's own colour, or the named one where the row gives none.
    KIT::Rgba RowColour(const char* fallback) const {
        return KIT::FromArgb(theme_.Colour(row_.colour.empty() ? std::string(fallback) : row_.colour));
    }

    const Theme& theme_;
    const PictureRow& row_;
    const std::string& fontFolder_;
};

} // namespace MV::TOOLS
