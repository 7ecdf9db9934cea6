#pragma once
// Value texts shared by the effect types: a normalised value told through a linear law in decibels, or as the
// frequency of a note number that is linear in the value. Each law is its own TextFunction, named by its constants.

#include "components/framework/Parameter.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <string>

namespace MV::TAV::COMP {

// The value times 100: "50.0 %".
void PercentText(float normalised, std::u16string& out, const Component* owner);
// 40 v - 20 dB in whole decibels, signed only above the middle: "-20 dB", " 0 dB", "+10 dB".
void CentredDecibelText(float normalised, std::u16string& out, const Component* owner);

// scale * v + offset through a one-value format.
template <const auto& Format, float Scale, float Offset>
void LinearText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(Format, Scale * normalised + Offset);
}

// The hint of a delay's or a reverb's input mute, which stops the dry signal feeding the echoes or the tail while
// they ring on.
inline constexpr char16_t kInputMuteHint[] = u"Lets only the dry signal pass through";

inline constexpr char16_t kSignedDecibelFormat[] = u"%+5.1fdB";
inline constexpr char16_t kWholeDecibelFormat[] = u"%2.0f dB";

// scale * v + offset decibels, signed, one decimal: "+12.0dB", " +0.0dB".
template <float Scale, float Offset>
void SignedDecibelText(float normalised, std::u16string& out, const Component* owner) {
    LinearText<kSignedDecibelFormat, Scale, Offset>(normalised, out, owner);
}

// A time that is exponential in the value: unit * 10^((scale * v + offset) / 20), through the shared gain table.
template <const auto& Format, float Unit, float Scale, float Offset>
void DecibelLawText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(Format, Unit * DSP::DbGain(Scale * normalised + Offset));
}

// The frequency of note scale * v + offset in whole hertz, four characters wide: " 250 Hz".
template <float Scale, float Offset>
void NoteFrequencyText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%4.0f Hz", DSP::NoteHz(Scale * normalised + Offset));
}

} // namespace MV::TAV::COMP
