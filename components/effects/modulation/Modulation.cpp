/*
 * Turns normalised parameter values into the labels of the modulation units, and registers the
 * "Mod" effects. The parameter rows in the unit headers point at these text functions, which keep
 * no state and write their result to the out string. Rates that can follow the tempo are worked
 * out as a pitch first, so one value serves both the hertz text and NoteValueText. The phaser's
 * colour strength also gets its stored form here.
 */
#include "components/effects/modulation/Modulation.h"

#include "components/effects/modulation/ElectricLady.h"
#include "components/effects/modulation/Ensemble.h"
#include "components/effects/modulation/FlangerTC.h"
#include "components/effects/modulation/OrangePhaser.h"
#include "components/effects/modulation/PhaserBT.h"
#include "components/effects/modulation/RingModulator.h"
#include "components/effects/modulation/Rotator.h"
#include "components/effects/modulation/Tremolo.h"
#include "components/effects/pitch/Oktaver.h"
#include "components/effects/pitch/PicoSynth.h"
#include "components/effects/pitch/Whammy.h"
#include "rack/registry/ComponentsDatabase.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {
namespace {

// 12 log2(s / 8.1758): the pitch of a rate s in hertz, 0 at 8.1758 Hz.
constexpr float kSemitonesPerNeper = 17.31234f;
// Added to the scaled natural logarithm of a rate, this gives its pitch: 1 Hz has logarithm 0 and
// so lands on -36.376.
constexpr float kPitchOfOneHertz = -36.37632f;

} // namespace

void FlangerModeText(float normalised, std::u16string& out, const Component*) {
    static constexpr const char16_t* kModes[] = {u"Chorus", u"Pitch Modulation", u"Flanger"};
    // The product is truncated, so the three knob steps 0, 0.5 and 1 give 0, 1 and 2; the clamp
    // keeps the index inside the table.
    out = kModes[std::clamp(static_cast<int>(2.0f * normalised), 0, 2)];
}

void FlangerRateText(float normalised, std::u16string& out, const Component* owner) {
    // Two decades over the travel: 0.1 Hz at 0, 1 Hz at 0.5, 10 Hz at 1.
    const float hz = 0.1f * std::pow(100.0f, normalised);
    if (IsSwitchOn(owner, u"Sy"))
        NoteValueText(std::log(hz) * kSemitonesPerNeper + kPitchOfOneHertz, out);
    else
        out = GP::FormatWideValue(u"%4.2f Hz", hz);
}

void EnsembleModeText(float normalised, std::u16string& out, const Component*) {
    out = normalised < 0.5f ? u"Chorus" : u"Vibrato";
}

void EnsembleVibratoRateText(float normalised, std::u16string& out, const Component* owner) {
    // At 0.5 the pitch is -5, about 6.1 Hz, which reads "1/8T" while synced.
    const float pitch = 22.0f * normalised - 16.0f;
    if (IsSwitchOn(owner, u"TS"))
        NoteValueText(pitch, out);
    else
        out = GP::FormatWideValue(u"%1.1f Hz", DSP::NoteHz(pitch));
}

void OrangePhaserNotchesText(float normalised, std::u16string& out, const Component*) {
    // The selector's positions are k/6, and times 7 they become k + k/6, so truncation gives k
    // without rounding trouble; only k = 6 reaches 7 and needs the clamp.
    const int sevenths = std::clamp(static_cast<int>(normalised * 7.0f), 0, 6);
    out = GP::FormatInt(u"%d", DSP::PhaserMXR::kMinStages + sevenths);
}

float ColorStrengthStreamConverter::ToStoredForm(float step) const {
    // The negated test also catches NaN, which must not reach the rounding and the table index.
    if (!(step >= 0.0f)) return DSP::TavPhaserBT::kColorStrengths[0];
    return DSP::TavPhaserBT::kColorStrengths[std::min(RoundToInt(step), DSP::TavPhaserBT::kLastColorStep)];
}

// Linear search for the closest table entry. The strict comparison keeps the lower step on a tie,
// and a NaN strength ends at step 0.
float ColorStrengthStreamConverter::FromStoredForm(float strength) const {
    int nearest = 0;
    for (int i = 1; i <= DSP::TavPhaserBT::kLastColorStep; ++i)
        if (std::fabs(DSP::TavPhaserBT::kColorStrengths[i] - strength) <
            std::fabs(DSP::TavPhaserBT::kColorStrengths[nearest] - strength))
            nearest = i;
    return static_cast<float>(nearest);
}

void PhaserBTColorStrengthText(float normalised, std::u16string& out, const Component*) {
    static constexpr const char16_t* kSteps[] = {u"Low", u"Medium", u"Normal", u"High"};
    // Rounds because step 1 arrives as about 1/3, which truncation could drop to "Low". The bound
    // comes from the effect's table, so a longer table needs more labels here.
    out = kSteps[std::clamp(RoundToInt(3.0f * normalised), 0, DSP::TavPhaserBT::kLastColorStep)];
}

void PhaserBTNotchesText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatInt(u"%d", 1 + std::clamp(RoundToInt(4.0f * normalised), 0, 4));
}

void PhaserBTAU::CreateParameters() {
    // The base call must come first, since it creates the parameter looked up next. The unchecked
    // cast relies on the "CS" row staying a float parameter.
    SyncedRateAudio::CreateParameters();
    static_cast<FloatParameter*>(FindParameterById(u"CS"))->SetStreamConverter(&colorStrength);
}

void RotatorSpeedText(float normalised, std::u16string& out, const Component*) {
    out = normalised < 0.5f ? u"Slow" : u"Fast";
}

void RingModulatorFrequencyText(float normalised, std::u16string& out, const Component*) {
    // Both ranges are told whatever the range switch says: at 1 the low carrier is 80 Hz and the
    // high one 4000 Hz.
    const float low = DSP::NoteHz(84.0f * normalised - 44.5132f);
    out = GP::FormatWideValue(u"Lo: %2.2f Hz, ", low) + GP::FormatWideValue(u"Hi: %4.0f Hz", 50.0f * low);
}

void RingModulatorLfoRateText(float normalised, std::u16string& out, const Component* owner) {
    // Ten octaves centred on 1 Hz: 0.5 gives pitch -36.3763, told as "1.00 Hz" or, synced, "1/2".
    const float pitch = 120.0f * normalised - 96.3763f;
    if (IsSwitchOn(owner, u"s"))
        NoteValueText(pitch, out);
    else
        out = GP::FormatWideValue(u"%2.2f Hz", DSP::NoteHz(pitch));
}

void RegisterModulationEffects(DB::ComponentsDatabase& registry) {
    // The calls run in catalogue order, so a new effect belongs at its catalogue place, not simply
    // at the end.
    registry.RegisterDescriptor(MakeDescriptor<FlangerTC>());
    registry.RegisterDescriptor(MakeDescriptor<Ensemble>());
    registry.RegisterDescriptor(MakeDescriptor<ElectricLady>());
    registry.RegisterDescriptor(MakeDescriptor<OrangePhaser>());
    registry.RegisterDescriptor(MakeDescriptor<PhaserBT>());
    registry.RegisterDescriptor(MakeDescriptor<Rotator>());
    registry.RegisterDescriptor(MakeDescriptor<Tremolo>());
    registry.RegisterDescriptor(MakeDescriptor<RingModulator>());
    registry.RegisterDescriptor(MakeDescriptor<Oktaver>());
    registry.RegisterDescriptor(MakeDescriptor<Whammy>());
    registry.RegisterDescriptor(MakeDescriptor<PicoSynth>());
}

} // namespace MV::TAV::COMP
