/*
 * Turns two knob positions into readout text, each splitting the travel at the centre.
 */
#include "components/effects/distortion/SansAmp.h"

#include "gp/text/Numbers.h"

namespace MV::TAV::COMP {

// At 0.25, x is 0.5: half Tweed, half British. The centre takes the second branch and reads 100%
// British, 0% California.
void SansAmpVoicingText(float normalised, std::u16string& out, const Component*) {
    const float x = 2.0f * normalised;
    if (x < 1.0f)
        out = GP::FormatWideValue(u"%3.0f%% Tweed / ", 100.0f * (1.0f - x)) +
              GP::FormatWideValue(u"%3.0f%% British", 100.0f * x);
    else
        out = GP::FormatWideValue(u"%3.0f%% British / ", 100.0f * (2.0f - x)) +
              GP::FormatWideValue(u"%3.0f%% California", 100.0f * (x - 1.0f));
}

// The centre still reads 100% Off-Axis; 0.75 reads 50% Far.
void SansAmpMicPositionText(float normalised, std::u16string& out, const Component*) {
    const float x = 2.0f * normalised;
    if (x <= 1.0f)
        out = GP::FormatWideValue(u"%3.0f%% Off-Axis", 100.0f * x);
    else
        out = GP::FormatWideValue(u"%3.0f%% Far", 100.0f * (x - 1.0f));
}

} // namespace MV::TAV::COMP
