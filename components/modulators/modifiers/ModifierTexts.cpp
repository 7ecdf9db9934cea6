/*
 * Formats knob positions as the text shown for the modifiers' parameters. Each function maps the
 * normalised value by the same kind of formula as its setter. LFORateText() also needs the owner,
 * since its unit depends on another parameter.
 */
#include "components/modulators/modifiers/LFO.h"

#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {

void PlainValueText(float normalised, std::u16string& out, const Component*) {
    out = FloatText(normalised);
}

void LFOWaveformText(float normalised, std::u16string& out, const Component*) {
    // The order must match the Waveform enum, because the rounded position is used as the index.
    static constexpr const char16_t* kNames[] = {
        u"Sine", u"Triangle", u"Square", u"Sawtooth Ascending", u"Sawtooth Descending", u"Random"};
    const float position = std::round(normalised * static_cast<float>(LFOAudioData::kWaveforms - 1));
    // The range is tested on the float before the cast. NaN fails both comparisons and gives an
    // empty text, where converting it to int would be undefined.
    out = position >= 0.0f && position < static_cast<float>(LFOAudioData::kWaveforms)
              ? kNames[static_cast<int>(position)]
              : u"";
}

void LFORateText(float normalised, std::u16string& out, const Component* owner) {
    const ComponentAudioBase* unit = owner != nullptr ? owner->GetAudio() : nullptr;
    const ParameterBase* sync = unit != nullptr ? unit->FindParameterById(u"ts") : nullptr;
    if (sync == nullptr) {
        out = u"0.0 Hz";
        return;
    }
    // A value that is not finite becomes 0, so the int conversion and the square root below stay
    // defined.
    const float x = std::clamp(std::isfinite(normalised) ? normalised : 0.0f, 0.0f, 1.0f);
    if (sync->GetValueBool()) {
        constexpr int kSpan = LFOAudioData::kLastNote - LFOAudioData::kFirstNote;
        // The knob runs from long notes to short ones. Position 0 gives 37 ("8/1"), 0.5 gives 13 +
        // 10 = 23 after truncation, and 1 gives 10 ("1/64").
        out = DSP::SyncHelper::NoteText(static_cast<int>((1.0f - x) * kSpan) + LFOAudioData::kFirstNote);
        return;
    }
    // The square root spreads the curve over the knob: position 0.25 gives 0.01 x 2000^0.5, shown
    // as "0.45 Hz".
    const double hz = LFOAudioData::kFreeMinimumHz *
                      std::pow(LFOAudioData::kFreeMaximumHz / LFOAudioData::kFreeMinimumHz, std::sqrt(x));
    out = GP::FormatWideValue(u"%3.2f Hz", static_cast<float>(hz));
}

void LFOPhaseText(float normalised, std::u16string& out, const Component*) {
    // The knob's centre is no shift; 0.75 reads as 90.0 and the ends as -180.0 and 180.0.
    out = GP::FormatWideValue(u"%3.1f Degree", std::clamp(2.0f * normalised - 1.0f, -1.0f, 1.0f) * 180.0f);
}

void SignedUnitText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%+1.2f", 2.0f * normalised - 1.0f);
}

} // namespace MV::TAV::COMP
