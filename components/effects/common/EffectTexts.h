#pragma once
// Value texts shared by the effect types: a normalised value told through a linear law in decibels, or as the
// frequency of a note number that is linear in the value. Each law is its own TextFunction, named by its constants.

#include "components/framework/Parameter.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <string>

namespace MV::TAV::COMP {

// scale * v + offset decibels, signed, one decimal: "+12.0dB", " +0.0dB".
template <float Scale, float Offset>
void SignedDecibelText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%+5.1fdB", Scale * normalised + Offset);
}

// The frequency of note scale * v + offset in whole hertz, four characters wide: " 250 Hz".
template <float Scale, float Offset>
void NoteFrequencyText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%4.0f Hz", DSP::NoteHz(Scale * normalised + Offset));
}

} // namespace MV::TAV::COMP
