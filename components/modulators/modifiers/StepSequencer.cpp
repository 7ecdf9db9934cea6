#include "components/modulators/modifiers/StepSequencer.h"

#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
// The times of the attack and decay knobs, told at note 69 (a step rate of 440 steps per second, which no tempo
// reaches): what the knob reads is its position on the scale, not the time it takes at the current tempo.
float KnobMilliseconds(float x, float span, float shift) {
    return 1000.0f / (440.0f * std::exp2(((1.0f - x) * span - shift - 69.0f) / 12.0f));
}
} // namespace

void StepWidthText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%3.0f %%", (normalised * 0.96f + 0.02f) * 100.0f);
}

void StepAttackText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%5.0f ms", KnobMilliseconds(normalised, 100.0f, 40.0f));
}

void StepDecayText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%5.0f ms", KnobMilliseconds(normalised, 110.0f, 50.0f));
}

void UnitOffsetText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%1.2f", normalised - 1.0f);
}

void StepValueText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%+1.2f", 2.0f * normalised - 1.0f);
}

void StepClockControls::Create(ComponentAudioBase& unit, bool stepButtonsAutomatable) {
    constexpr const char16_t* kNames[] = {u"4th", u"8th", u"16th", u"32th"};
    constexpr const char16_t* kIds[] = {u"4", u"8", u"16", u"32"};
    for (int i = 0; i < 4; ++i) {
        BoolParameter* b = unit.AddBoolParameter(&lengths[i], kNames[i], kIds[i], OnOffText, true, false);
        b->SeedDefault(kNoteLengths[i] == 1);
        b->ClearFlags(ParameterFlag::kDrawsRange | ParameterFlag::kAutomatable);
    }
    IntParameter* length = unit.AddIntParameter(&dummy, u"NoteLength", u"nl", IntegerText<1, 8>, true, false);
    length->SeedDefault(1);
    length->ClearFlags(ParameterFlag::kDrawsRange | ParameterFlag::kStored);
    unit.AddIntParameter(&counter, u"Num Steps", u"ns", IntegerText<1, StepClockAudioData::kMaxSteps>, true, false)
        ->SeedDefault(StepClockAudioData::kMaxSteps);
    BoolParameter* up = unit.AddBoolParameter(&increment, u"Increment Steps", u"is", OnOffText, true, false);
    BoolParameter* down = unit.AddBoolParameter(&decrement, u"Decrement Steps", u"ds", OnOffText, true, false);
    // Buttons, not switches: a controller's press steps the count once, and its release does nothing.
    up->SetFlags(ParameterFlag::kMomentary);
    down->SetFlags(ParameterFlag::kMomentary);
    if (!stepButtonsAutomatable) {
        up->ClearFlags(ParameterFlag::kAutomatable);
        down->ClearFlags(ParameterFlag::kAutomatable);
    }
}

} // namespace MV::TAV::COMP
