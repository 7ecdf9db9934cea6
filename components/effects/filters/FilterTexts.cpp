/*
 * Turns a knob's normalised position into readable text: a blend of two shapes, an envelope time
 * or a level. The public functions overwrite out, ignore the component pointer and keep no state.
 */
#include "components/effects/filters/FilterTexts.h"

#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {
namespace {

constexpr float kSilence = 0.00001f;               // -100 dB
constexpr float kDryFloor = 0.001f;                // the dry gain at the bottom of the travel, -60 dB
constexpr float kMillisecondsPerRadian = 159.155f; // 1000 / (2 pi)

void BlendText(float first, std::u16string_view a, std::u16string_view b, std::u16string& out) {
    out = GP::FormatWideValue(std::u16string(u"%3.0f%% ") + std::u16string(a) + u" / ", (1.0f - first) * 100.0f) +
          GP::FormatWideValue(std::u16string(u"%3.0f%% ") + std::u16string(b), first * 100.0f);
}

} // namespace

void ModeBlendText(float normalised, std::u16string& out, const Component*) {
    const float u = 2.0f * normalised;
    if (u < 1.0f)
        BlendText(u, u"LPF", u"BPF", out);
    else
        BlendText(u - 1.0f, u"BPF", u"HPF", out);
}

void PoleBlendText(float normalised, std::u16string& out, const Component*) {
    BlendText(normalised, u"2 Pole", u"4 Pole", out);
}

void FilterAttackText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%5.1fms", kMillisecondsPerRadian / DSP::NoteHz(23.532f - 48.0f * normalised));
}

void FilterReleaseText(float normalised, std::u16string& out, const Component*) {
    // Midway the sum is 46.0206, leaving 13.9794 dB, a gain of 5, so the text reads 200 ms: four
    // times the shortest release and a quarter of the longest.
    out = GP::FormatWideValue(u"%5.1fms", 1000.0f / DSP::DbGain(60.0f - (24.0824f * normalised + 33.9794f)));
}

void WahDryText(float normalised, std::u16string& out, const Component*) {
    // Subtracting the floor silences the bottom of the travel; the factor then brings the top back
    // to 0.999 x 1.001 = 0.999999.
    const float a = (DSP::DbGain(60.0f * normalised - 60.0f) - kDryFloor) * (1.0f + kDryFloor);
    // The negated comparison also sends NaN here, where a plain less-than would let it through to
    // log10.
    if (!(a >= kSilence)) {
        out = u"-Inf dB";
        return;
    }
    out = GP::FormatWideValue(u"%+5.1fdB", 20.0f * std::log10(a));
}

} // namespace MV::TAV::COMP
