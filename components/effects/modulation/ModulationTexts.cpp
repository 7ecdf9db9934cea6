/*
 * Formats rates, angles, blends, sides and levels as text for the effects' parameters. Callers
 * test the sync switch with IsSwitchOn and, when it is on, hand the rate's pitch to NoteValueText.
 * The note names hold for 120 beats per minute, where a quarter note lasts half a second.
 */
#include "components/effects/modulation/ModulationTexts.h"

#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {
namespace {

// Pitch of the lowest power-of-two rate the note grid is counted from, so that the grid's octaves fall on 2^k Hz.
constexpr float kPowerOfTwoPitch = 1236.3763f;
constexpr float kSemitonesPerOctave = 12.0f;
// Below this length in whole notes the value is told as bars over one ("2/1").
constexpr float kWholeNoteLimit = 0.8f;
constexpr float kSilence = 0.00001f; // -100 dB

// Only the exact values 0, 0.5 and 1 get a bare word; 0.499 already reads as 0 percent on the low
// side.
void SidedText(float normalised, std::u16string& out, const char16_t* low, const char16_t* high) {
    if (normalised == 0.5f) {
        out = u"Center";
    } else if (normalised == 0.0f) {
        out = low;
    } else if (normalised == 1.0f) {
        out = high;
    } else {
        out = GP::FormatWideValue(u"%3.0f ", std::fabs(200.0f * normalised - 100.0f));
        out += normalised < 0.5f ? low : high;
    }
}

} // namespace

bool IsSwitchOn(const Component* owner, std::u16string_view shortId) {
    // A missing owner, audio part or parameter counts as off, so a rate text falls back to hertz.
    if (owner == nullptr || owner->GetAudio() == nullptr) return false;
    const ParameterBase* p = owner->GetAudio()->FindParameterById(shortId);
    return p != nullptr && p->GetValueInt() != 0;
}

void NoteValueText(float pitch, std::u16string& out) {
    // Rounds to the nearest octave of 1 Hz. The offset lies 100 octaves below 1 Hz, which keeps
    // the sum positive for audio rates, so truncation after adding 0.5 rounds properly.
    const float octave = std::trunc((pitch + kPowerOfTwoPitch) / kSemitonesPerOctave + 0.5f);
    const float nearest = kSemitonesPerOctave * octave - kPowerOfTwoPitch;
    float g = DSP::NoteHz(nearest);
    const float remainder = pitch - nearest;
    const char16_t* suffix = u"";
    // The remainder runs from -6 to 6 semitones. A dotted note is about 5 above the grid, a
    // triplet about 5 below: 1.333 Hz gives "1/4.", 1.5 Hz gives "1/2T", and 1 Hz itself "1/2".
    if (remainder > 3.0f) {
        suffix = u".";
        g *= 4.0f;
    } else if (remainder < -3.0f) {
        suffix = u"T";
    } else {
        g *= 2.0f;
    }
    float numerator = 1.0f;
    float denominator = g;
    // A plain 0.25 Hz leaves g at 0.5, told as "2/1"; g = 1 stays "1/1".
    if (g < kWholeNoteLimit) {
        numerator = 1.0f / g;
        denominator = 1.0f;
    }
    out = GP::FormatWideValue(u"%.0f/", numerator) + GP::FormatWideValue(u"%.0f", denominator) + suffix;
}

void RotationText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%+3.0f deg", (normalised - 0.5f) * 360.0f);
}

void DryWetText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%3.0f %% Dry / ", (1.0f - normalised) * 100.0f) +
          GP::FormatWideValue(u"%3.0f %% Wet", normalised * 100.0f);
}

void PanText(float normalised, std::u16string& out, const Component*) {
    SidedText(normalised, out, u"Left", u"Right");
}

void BalanceText(float normalised, std::u16string& out, const Component*) {
    SidedText(normalised, out, u"Bass", u"Treble");
}

void LevelText(float gain, std::u16string& out) {
    // Written as a negation so that NaN, like zero and negative gains, never reaches the
    // logarithm.
    if (!(gain >= kSilence)) {
        out = u"-Inf dB";
        return;
    }
    out = GP::FormatWideValue(u"%2.1f dB", 20.0f * std::log10(gain));
}

} // namespace MV::TAV::COMP
