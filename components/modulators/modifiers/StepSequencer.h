/*
 * Declares the two sequencer components and everything that ties their parameters to the DSP
 * objects. The constant tables bind names and ids to setters, while StepClockControls adds the
 * parameters whose values depend on each other: its adaptors write one shared note length and one
 * shared step count, and their Push hands these to the step clock. StepSequencerUnit joins a
 * table, an identity row and the controls into a unit, and each component class pairs such a unit
 * with its type row.
 */
#pragma once
// The Step Sequencer and Analog Sequencer modifiers, published as the modulation source "Step Sequencer" and
// "Analog Sequencer". Their note-length buttons act as one radio group, and the step count follows its increment
// and decrement buttons.

#include "components/framework/ComponentType.h"
#include "components/modulators/modifiers/ModifierViews.h"
#include "components/modulators/modifiers/StepSequencerAudioData.h"

namespace MV::TAV::COMP {

// The type row is the template argument of TypedComponent, so it has to stay a constant with
// static storage.
inline constexpr ComponentTypeRow kStepSequencerType{.typeId = 61000,
                                                     .displayName = u"Step Sequencer",
                                                     .category = u"Modifiers",
                                                     .cidFileName = u"Step Sequencer.cid",
                                                     .pictureId = 15004,
                                                     .largePictureId = 15000,
                                                     .smallForm = 392,
                                                     .midForm = 391,
                                                     .bigForm = 413,
                                                     .views = &kStepSequencerViews};

// This row names no bigForm, which leaves that field at the default of ComponentTypeRow.
inline constexpr ComponentTypeRow kStepSequencer2Type{.typeId = 68000,
                                                      .displayName = u"Analog Sequencer",
                                                      .category = u"Modifiers",
                                                      .cidFileName = u"Analog Sequencer.cid",
                                                      .pictureId = 1048,
                                                      .largePictureId = 1047,
                                                      .smallForm = 414,
                                                      .midForm = 345,
                                                      .views = &kStepSequencer2Views};

// Repeats the mapping of StepSequencerAudioData::setWidth, so 0 reads 2 %, 0.5 reads 50 % and 1
// reads 98 %. Change both together.
void StepWidthText(float normalised, std::u16string& out, const Component* owner);
// Reads about 4 ms at 0 and 1233 ms at 1. Its span and shift, 100 and 40, must match kAttackSpan
// and kAttackShift in the DSP code.
void StepAttackText(float normalised, std::u16string& out, const Component* owner);
// Starts at the same 4 ms as the attack but reaches about 2197 ms, since the span is 110 and the
// shift 50, as in kDecaySpan and kDecayShift.
void StepDecayText(float normalised, std::u16string& out, const Component* owner);
// Shows -1.00 to 0.00, the offset that setBias derives from the same knob.
void UnitOffsetText(float normalised, std::u16string& out, const Component* owner);
// Shows -1.00 to +1.00 with the sign written out; the knob's middle is 0, as in
// StepSequencer2AudioData::setStep.
void StepValueText(float normalised, std::u16string& out, const Component* owner);

// Names and ids count the steps from 1, the setStep template argument from 0. Each knob's text
// function has to follow the mapping of the setter beside it, because nothing checks that the two
// agree.
inline constexpr ParameterRow<StepSequencerAudioData> kStepSequencerParameters[] = {
    toggle(u"Step 1", u"s1", &StepSequencerAudioData::setStep<0>),
    toggle(u"Step 2", u"s2", &StepSequencerAudioData::setStep<1>),
    toggle(u"Step 3", u"s3", &StepSequencerAudioData::setStep<2>),
    toggle(u"Step 4", u"s4", &StepSequencerAudioData::setStep<3>),
    toggle(u"Step 5", u"s5", &StepSequencerAudioData::setStep<4>),
    toggle(u"Step 6", u"s6", &StepSequencerAudioData::setStep<5>),
    toggle(u"Step 7", u"s7", &StepSequencerAudioData::setStep<6>),
    toggle(u"Step 8", u"s8", &StepSequencerAudioData::setStep<7>),
    toggle(u"Step 9", u"s9", &StepSequencerAudioData::setStep<8>),
    toggle(u"Step 10", u"s10", &StepSequencerAudioData::setStep<9>),
    toggle(u"Step 11", u"s11", &StepSequencerAudioData::setStep<10>),
    toggle(u"Step 12", u"s12", &StepSequencerAudioData::setStep<11>),
    toggle(u"Step 13", u"s13", &StepSequencerAudioData::setStep<12>),
    toggle(u"Step 14", u"s14", &StepSequencerAudioData::setStep<13>),
    toggle(u"Step 15", u"s15", &StepSequencerAudioData::setStep<14>),
    toggle(u"Step 16", u"s16", &StepSequencerAudioData::setStep<15>),
    knob(u"Width", u"w", &StepSequencerAudioData::setWidth, StepWidthText),
    knob(u"Attack", u"a", &StepSequencerAudioData::setAttack, StepAttackText),
    knob(u"Decay", u"d", &StepSequencerAudioData::setDecay, StepDecayText),
    knob(u"Offset", u"o", &StepSequencerAudioData::setBias, UnitOffsetText),
    toggle(u"Legato", u"c", &StepSequencerAudioData::setCont),
};

// The steps are knobs here, not switches. "Slide" drives setAttack and uses the attack's text,
// since the glide is computed with the attack's span and shift.
inline constexpr ParameterRow<StepSequencer2AudioData> kStepSequencer2Parameters[] = {
    knob(u"Step 1", u"s1", &StepSequencer2AudioData::setStep<0>, StepValueText),
    knob(u"Step 2", u"s2", &StepSequencer2AudioData::setStep<1>, StepValueText),
    knob(u"Step 3", u"s3", &StepSequencer2AudioData::setStep<2>, StepValueText),
    knob(u"Step 4", u"s4", &StepSequencer2AudioData::setStep<3>, StepValueText),
    knob(u"Step 5", u"s5", &StepSequencer2AudioData::setStep<4>, StepValueText),
    knob(u"Step 6", u"s6", &StepSequencer2AudioData::setStep<5>, StepValueText),
    knob(u"Step 7", u"s7", &StepSequencer2AudioData::setStep<6>, StepValueText),
    knob(u"Step 8", u"s8", &StepSequencer2AudioData::setStep<7>, StepValueText),
    knob(u"Step 9", u"s9", &StepSequencer2AudioData::setStep<8>, StepValueText),
    knob(u"Step 10", u"s10", &StepSequencer2AudioData::setStep<9>, StepValueText),
    knob(u"Step 11", u"s11", &StepSequencer2AudioData::setStep<10>, StepValueText),
    knob(u"Step 12", u"s12", &StepSequencer2AudioData::setStep<11>, StepValueText),
    knob(u"Step 13", u"s13", &StepSequencer2AudioData::setStep<12>, StepValueText),
    knob(u"Step 14", u"s14", &StepSequencer2AudioData::setStep<13>, StepValueText),
    knob(u"Step 15", u"s15", &StepSequencer2AudioData::setStep<14>, StepValueText),
    knob(u"Step 16", u"s16", &StepSequencer2AudioData::setStep<15>, StepValueText),
    knob(u"Slide", u"a", &StepSequencer2AudioData::setAttack, StepAttackText),
};

// The identity rows and the parameter tables are bound as reference template arguments of
// StepSequencerUnit, which requires static storage.
inline constexpr ModifierRow kStepSequencerModifier{
    .outputName = u"Step Sequencer", .outputId = u"S", .stamp = {5, 10, 5, 10, 13}};
inline constexpr ModifierRow kStepSequencer2Modifier{
    .outputName = u"Analog Sequencer", .outputId = u"S", .stamp = {5, 10, 5, 10, 14}};

// The step clock's switches and count, shared by both sequencers' units. The note length and the step count live
// here as well as in the DSP object, so that reading them never waits for the audio thread.
class StepClockControls {
public:
    // Steps per beat, in the order of the names in Create and of the lengths array: "4th" is 1,
    // "16th" is 4. StepClockAudioData::setNoteLength ignores other values.
    static constexpr int kNoteLengths[] = {1, 2, 4, 8};

    // One note-length button: on exactly while its length is the chosen one; pressing it chooses it.
    class NoteLengthAdaptor final : public ValueAdaptor<bool> {
    public:
        NoteLengthAdaptor(StepClockControls& c, int v)
            : controls(c)
            , length(v) {}
        float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
        bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
        void Set(ComponentAudioBase& unit, ParameterBase& parameter, bool value, bool apply) override {
            // Switching a button off stores nothing, so the chosen button cannot be turned off and
            // one length stays selected. The store comes before the base call so that a Get or
            // Push made from there sees the new length.
            if (value) controls.noteLength.store(length, std::memory_order_relaxed);
            ValueAdaptor::Set(unit, parameter, value, apply);
        }
        bool Get(DSP::EffectBase*, bool) const override {
            // The answer comes from the shared value and not from a state of its own: once "16th"
            // has stored 4, the other three buttons read off without being written.
            return controls.noteLength.load(std::memory_order_relaxed) == length;
        }
        void Push(DSP::EffectBase& data) override {
            // Sends the shared length, not this button's own, so the four buttons may be pushed in
            // any order with the same result. The cast requires a data object derived from
            // StepClockAudioData.
            static_cast<StepClockAudioData&>(data).setNoteLength(controls.noteLength.load(std::memory_order_relaxed));
        }

    private:
        StepClockControls& controls;
        int length;
    };

    // "Num Steps", 1 .. 16.
    class CountAdaptor final : public ValueAdaptor<std::int32_t> {
    public:
        explicit CountAdaptor(StepClockControls& c)
            : controls(c) {}
        float ToNormalized(std::int32_t v) const override { return Range().ToNormalized(v); }
        std::int32_t FromNormalized(float n) const override { return Range().FromNormalized(n); }
        void Set(ComponentAudioBase& unit, ParameterBase& parameter, std::int32_t value, bool apply) override {
            // The shared count is clamped here while the base receives the value as given; a value
            // of 20 is read back by Get as 16.
            controls.count.store(std::clamp(value, 1, StepClockAudioData::kMaxSteps), std::memory_order_relaxed);
            ValueAdaptor::Set(unit, parameter, value, apply);
        }
        std::int32_t Get(DSP::EffectBase*, bool) const override {
            return controls.count.load(std::memory_order_relaxed);
        }
        void Push(DSP::EffectBase& data) override {
            // Both step buttons push this same count, so the order in which the three parameters
            // are pushed does not matter.
            static_cast<StepClockAudioData&>(data).setNumSteps(controls.count.load(std::memory_order_relaxed));
        }

    private:
        static LinearValueConverter<std::int32_t> Range() { return {1, StepClockAudioData::kMaxSteps}; }
        StepClockControls& controls;
    };

    // "Increment Steps" and "Decrement Steps": each press moves the count by one within 1 .. 16; the button
    // springs back, so a stored state never presses it again.
    class StepAdaptor final : public ValueAdaptor<bool> {
    public:
        StepAdaptor(StepClockControls& c, int d)
            : controls(c)
            , delta(d) {}
        float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
        bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
        void Set(ComponentAudioBase& unit, ParameterBase& parameter, bool value, bool apply) override {
            if (value) {
                // A press works on the shared count, so it continues from whatever "Num Steps"
                // last set. At 16 an increment stays at 16, and at 1 a decrement stays at 1.
                const int n = controls.count.load(std::memory_order_relaxed) + delta;
                controls.count.store(std::clamp(n, 1, StepClockAudioData::kMaxSteps), std::memory_order_relaxed);
            }
            // The base is given false even for a press; the press lives on only in the count.
            ValueAdaptor::Set(unit, parameter, false, apply);
        }
        void Push(DSP::EffectBase& data) override {
            static_cast<StepClockAudioData&>(data).setNumSteps(controls.count.load(std::memory_order_relaxed));
        }

    private:
        StepClockControls& controls;
        int delta;
    };

    // Adds "4th" .. "32th", "NoteLength", "Num Steps", "Increment Steps" and "Decrement Steps".
    void Create(ComponentAudioBase& unit, bool stepButtonsAutomatable);

private:
    // Relaxed access is enough for both atomics: each is a complete value by itself and announces
    // no other data.
    std::atomic<int> noteLength{1};
    std::atomic<int> count{StepClockAudioData::kMaxSteps};
    // The adaptors keep references to this object, so it must stay in place while they are in use;
    // the atomic members already rule out copying it.
    NoteLengthAdaptor lengths[4] = {{*this, 1}, {*this, 2}, {*this, 4}, {*this, 8}};
    // Backs the "NoteLength" parameter, which Create marks as not stored. It has no reference to
    // the controls, so the length chosen by the four buttons is not affected by it.
    class DummyAdaptor final : public ValueAdaptor<std::int32_t> {
    public:
        float ToNormalized(std::int32_t v) const override {
            return LinearValueConverter<std::int32_t>(1, 8).ToNormalized(v);
        }
        std::int32_t FromNormalized(float n) const override {
            return LinearValueConverter<std::int32_t>(1, 8).FromNormalized(n);
        }
    } dummy;
    CountAdaptor counter{*this};
    StepAdaptor increment{*this, 1};
    StepAdaptor decrement{*this, -1};
};

// D must derive from StepClockAudioData, because the adaptors' Push casts to it without a check.
// StepButtonsAutomatable decides whether Create leaves the increment and decrement buttons open to
// automation.
template <class D, const auto& Rows, const ModifierRow& Identity, bool StepButtonsAutomatable>
class StepSequencerUnit : public ModifierAudio<D, Rows, Identity> {
protected:
    void CreateOwnParameters() override { controls.Create(*this, StepButtonsAutomatable); }

private:
    // Create gives the unit pointers to the adaptors inside this member, so it belongs to the unit
    // itself.
    StepClockControls controls;
};

// The two units differ in data object, table and identity, and in the last argument: the step
// buttons can be automated here but not in StepSequencer2AU.
class StepSequencerAU final
    : public StepSequencerUnit<StepSequencerAudioData, kStepSequencerParameters, kStepSequencerModifier, true> {};
class StepSequencer2AU final
    : public StepSequencerUnit<StepSequencer2AudioData, kStepSequencer2Parameters, kStepSequencer2Modifier, false> {};

class StepSequencer final : public TypedComponent<kStepSequencerType, StepSequencerAU> {
public:
    bool IsStereoCapable() const override { return false; }
};

class StepSequencer2 final : public TypedComponent<kStepSequencer2Type, StepSequencer2AU> {
public:
    bool IsStereoCapable() const override { return false; }
};

} // namespace MV::TAV::COMP
