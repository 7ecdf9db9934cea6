/*
 * Turns knob positions from 0 to 1 into readout text for the octave divider and the pitch pedal,
 * whose parameter tables point here. The functions only scale and format, so their constants have
 * to agree with the setter in the same table row.
 */
#include "components/effects/modulation/ModulationTexts.h"
#include "components/effects/pitch/Oktaver.h"
#include "components/effects/pitch/Whammy.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

namespace MV::TAV::COMP {
namespace {

// A whole number of units, signed except at 0 so that the centre reads plainly.
void SignedWholeText(float units, const char16_t* signedFormat, const char16_t* zeroFormat, std::u16string& out) {
    // The zero test uses the rounded number: a shift knob at 0.49 gives -0.48, rounds to 0 and
    // reads without a sign.
    const int n = RoundToInt(units);
    out = GP::FormatInt(n != 0 ? signedFormat : zeroFormat, n);
}

} // namespace

void OktaverDirectText(float normalised, std::u16string& out, const Component*) {
    LevelText(normalised, out);
}

void OktaverVoiceText(float normalised, std::u16string& out, const Component*) {
    LevelText(0.5f * normalised, out);
}

void OktaverCutoff1Text(float normalised, std::u16string& out, const Component*) {
    // Halfway up is note 62, about 294 Hz; the second voice's filter sits 14 notes lower at the
    // same position.
    out = GP::FormatWideValue(u"%4.0f Hz", DSP::NoteHz(116.0f * normalised + 4.0f));
}

void OktaverCutoff2Text(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%4.0f Hz", DSP::NoteHz(116.0f * normalised - 10.0f));
}

void OktaverResonanceText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%1.2f", 0.56f * normalised + 0.42f);
}

void WhammyShiftText(float normalised, std::u16string& out, const Component*) {
    SignedWholeText(48.0f * normalised - 24.0f, u"%+2d", u"%2d", out);
}

void WhammyDetuneText(float normalised, std::u16string& out, const Component*) {
    SignedWholeText(200.0f * normalised - 100.0f, u"%+3d ct", u"%3d ct", out);
}

} // namespace MV::TAV::COMP
