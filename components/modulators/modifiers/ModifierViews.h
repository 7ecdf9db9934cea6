#pragma once
// What the faces of the modifiers share: the name edit and the preset menu in the same places, and the four
// depth knobs that every modifier stores. Beside their tables, the LFO's face steps its waveform with two buttons
// and the sequencers' faces move a lamp onto the playing step.

#include "components/framework/ui/ViewTable.h"

#include <string>

namespace MV::TAV::COMP {

namespace ModifierControl {
constexpr std::int32_t kName = 31;
constexpr std::int32_t kPresetMenu = 16;
constexpr std::int32_t kDepth1 = 141; // the four depth knobs take 141 .. 144
} // namespace ModifierControl

namespace ModulationControl {
constexpr std::int32_t kSource = 5;  // dragged onto a parameter it connects; a right press lists the targets
constexpr std::int32_t kTargets = 3; // a press lists the parameters the output drives; the LFO's and the
                                     // Envelope's faces place it under their own ids
constexpr std::int32_t kMeter = 51;  // the output, lit from the centre
} // namespace ModulationControl

// Hands the unit's output to the view's connection handle, its target list (the control `targets`) and its
// output meter; a face without one of them leaves it out.
void LinkModulationControls(ComponentUI& view, std::int32_t targets);

// A modifier's face: its table, then its output linked to the modulation controls.
template <const ViewRow& Row, std::int32_t Targets = ModulationControl::kTargets>
class ModifierView : public TableView<Row> {
public:
    void BindControls() override {
        TableView<Row>::BindControls();
        LinkModulationControls(*this, Targets);
    }
};

namespace LFOControl {
constexpr std::int32_t kTargets = 20;
constexpr std::int32_t kWaveform = 97;
constexpr std::int32_t kWaveformName = 98;
constexpr std::int32_t kWaveformUp = 116;
constexpr std::int32_t kWaveformDown = 117;
} // namespace LFOControl

inline constexpr ViewBinding kLFOMidBindings[] = {
    {114, u"Tempo Sync", Binding::Switch},
    {115, u"Trigger", Binding::Switch},
    {LFOControl::kWaveform, u"Waveform", Binding::ValueEdit},
    {55, u"Rate"},
    {54, u"Phase Offset"},
    {56, u"Amplitude Offset"},
    {118, u"Auto Trigger", Binding::Switch},
    {ModifierControl::kDepth1, u"ModDeepth1"},
    {ModifierControl::kDepth1 + 1, u"ModDeepth2"},
    {ModifierControl::kDepth1 + 2, u"ModDeepth3"},
    {ModifierControl::kDepth1 + 3, u"ModDeepth4"},
};
inline constexpr ViewRow kLFOMidView{kLFOMidBindings, ModifierControl::kName, ModifierControl::kPresetMenu};

class LFOMidUI final : public ModifierView<kLFOMidView, LFOControl::kTargets> {
public:
    // The waveform buttons step the choice by one, round from the last to the first.
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    // The waveform's name beside its number.
    void OnTimer(std::int32_t elapsed) override;
    void BindControls() override;

private:
    void ShowWaveformName();
    std::u16string shownName;
};

inline constexpr ComponentViews kLFOViews{.small = &MakeView<BareView>, .mid = &MakeView<LFOMidUI>};

// The Input Level follower.
inline constexpr ViewBinding kAmpFollowerMidBindings[] = {
    {55, u"Volume"},
    {54, u"Offset"},
    {84, u"Attack"},
    {85, u"Decay"},
    {ModifierControl::kDepth1, u"ModDeepth1"},
    {ModifierControl::kDepth1 + 1, u"ModDeepth2"},
    {ModifierControl::kDepth1 + 2, u"ModDeepth3"},
    {ModifierControl::kDepth1 + 3, u"ModDeepth4"},
};
inline constexpr ViewRow kAmpFollowerMidView{kAmpFollowerMidBindings, ModifierControl::kName,
                                             ModifierControl::kPresetMenu};
inline constexpr ComponentViews kAmpFollowerViews{.small = &MakeView<BareView>,
                                                  .mid = &MakeView<ModifierView<kAmpFollowerMidView>>};

// The step sequencers: sixteen step switches (or knobs) in playing order, the note length as a radio group of
// four switches, the step count with its buttons; the gate's shape on the big face.
namespace StepSequencerControl {
// Steps 1 .. 16, in order.
inline constexpr std::int32_t kSteps[16] = {124, 125, 126, 127, 112, 113, 114, 115,
                                            116, 117, 118, 119, 121, 122, 123, 120};
inline constexpr std::int32_t kNoteLengths[4] = {132, 131, 130, 129};
inline constexpr std::int32_t kKnobs[16] = {58, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 59};
constexpr std::int32_t kMidIndicator = 8;
constexpr std::int32_t kBigIndicator = 4;
// The analog sequencer's indicator sits this far right of its knob's left edge.
constexpr std::int32_t kKnobIndicatorInset = 6;
// Pixels between a step's control and the marker under it.
constexpr std::int32_t kIndicatorGap = 2;
} // namespace StepSequencerControl

// The sixteen step keys and the note lengths, alike in both faces.
inline constexpr ViewBinding kStepSequencerStepBindings[] = {
    {124, u"Step 1", Binding::Switch},  {125, u"Step 2", Binding::Switch},  {126, u"Step 3", Binding::Switch},
    {127, u"Step 4", Binding::Switch},  {112, u"Step 5", Binding::Switch},  {113, u"Step 6", Binding::Switch},
    {114, u"Step 7", Binding::Switch},  {115, u"Step 8", Binding::Switch},  {116, u"Step 9", Binding::Switch},
    {117, u"Step 10", Binding::Switch}, {118, u"Step 11", Binding::Switch}, {119, u"Step 12", Binding::Switch},
    {121, u"Step 13", Binding::Switch}, {122, u"Step 14", Binding::Switch}, {123, u"Step 15", Binding::Switch},
    {120, u"Step 16", Binding::Switch}, {132, u"4th", Binding::Switch},     {131, u"8th", Binding::Switch},
    {130, u"16th", Binding::Switch},    {129, u"32th", Binding::Switch},
};
inline constexpr ViewBinding kStepSequencerMidBindings[] = {
    {35, u"Num Steps", Binding::ValueEdit},
    {24, u"Decrement Steps", Binding::Switch},
    {32, u"Increment Steps", Binding::Switch},
    {128, u"Legato", Binding::Switch},
};
inline constexpr ViewBinding kStepSequencerBigBindings[] = {
    {33, u"Num Steps", Binding::ValueEdit},
    {24, u"Decrement Steps", Binding::Switch},
    {34, u"Increment Steps", Binding::Switch},
    {128, u"Legato", Binding::Switch},
    {54, u"Width"},
    {55, u"Attack"},
    {56, u"Decay"},
    {57, u"Offset"},
    {ModifierControl::kDepth1, u"ModDeepth1"},
    {ModifierControl::kDepth1 + 1, u"ModDeepth2"},
    {ModifierControl::kDepth1 + 2, u"ModDeepth3"},
    {ModifierControl::kDepth1 + 3, u"ModDeepth4"},
};
inline constexpr ViewBinding kAnalogSequencerMidBindings[] = {
    {58, u"Step 1"},
    {60, u"Step 2"},
    {61, u"Step 3"},
    {62, u"Step 4"},
    {63, u"Step 5"},
    {64, u"Step 6"},
    {65, u"Step 7"},
    {66, u"Step 8"},
    {67, u"Step 9"},
    {68, u"Step 10"},
    {69, u"Step 11"},
    {70, u"Step 12"},
    {71, u"Step 13"},
    {72, u"Step 14"},
    {73, u"Step 15"},
    {59, u"Step 16"},
    {132, u"4th", Binding::Switch},
    {131, u"8th", Binding::Switch},
    {130, u"16th", Binding::Switch},
    {129, u"32th", Binding::Switch},
    {33, u"Num Steps", Binding::ValueEdit},
    {24, u"Decrement Steps", Binding::Switch},
    {32, u"Increment Steps", Binding::Switch},
    {55, u"Slide"},
    {ModifierControl::kDepth1, u"ModDeepth1"},
    {ModifierControl::kDepth1 + 1, u"ModDeepth2"},
    {ModifierControl::kDepth1 + 2, u"ModDeepth3"},
    {ModifierControl::kDepth1 + 3, u"ModDeepth4"},
};
inline constexpr ViewRow kStepSequencerMidView{kStepSequencerMidBindings, ModifierControl::kName,
                                               ModifierControl::kPresetMenu, kStepSequencerStepBindings};
inline constexpr ViewRow kStepSequencerBigView{kStepSequencerBigBindings, ModifierControl::kName,
                                               ModifierControl::kPresetMenu, kStepSequencerStepBindings};
inline constexpr ViewRow kAnalogSequencerMidView{kAnalogSequencerMidBindings, ModifierControl::kName,
                                                 ModifierControl::kPresetMenu};

// A sequencer's face with its step marker: on every tick the marker moves under the control of the playing step.
// The note-length switches are one radio group, so every tick shows them from their parameters again.
template <const ViewRow& Row, std::int32_t Indicator, bool OnKnobs>
class StepSequencerView final : public ModifierView<Row> {
public:
    void BindControls() override;
    void OnTimer(std::int32_t elapsed) override;
};

using StepSequencerMidUI = StepSequencerView<kStepSequencerMidView, StepSequencerControl::kMidIndicator, false>;
using StepSequencerBigUI = StepSequencerView<kStepSequencerBigView, StepSequencerControl::kBigIndicator, false>;
using StepSequencer2MidUI = StepSequencerView<kAnalogSequencerMidView, StepSequencerControl::kMidIndicator, true>;

inline constexpr ComponentViews kStepSequencerViews{
    .small = &MakeView<BareView>, .mid = &MakeView<StepSequencerMidUI>, .big = &MakeView<StepSequencerBigUI>};
inline constexpr ComponentViews kStepSequencer2Views{.small = &MakeView<BareView>,
                                                     .mid = &MakeView<StepSequencer2MidUI>};

// The Envelope's face: its editor over the unit's break points, the gate and loop switches, the fields of the
// selected point, the zoom buttons and the four depth knobs it stores.
namespace EnvelopeControl {
constexpr std::int32_t kEditor = 3;
constexpr std::int32_t kTargets = 4;
constexpr std::int32_t kTempoSync = 47;
constexpr std::int32_t kPoint = 18;
constexpr std::int32_t kEditMode = 19;
constexpr std::int32_t kSlope = 20;
constexpr std::int32_t kTime = 21;
constexpr std::int32_t kLevel = 22;
constexpr std::int32_t kZoomIn = 52;
constexpr std::int32_t kZoomOut = 53;
constexpr std::int32_t kPointCount = 123;
constexpr std::int32_t kPointTime = 125;
// Each zoom button scales the editor's milliseconds per pixel by its factor.
constexpr float kZoomInFactor = 0.6666667f;
constexpr float kZoomOutFactor = 1.5f;
} // namespace EnvelopeControl

inline constexpr ViewBinding kMultiStepEnvelopeMidBindings[] = {
    {6, u"Trigger Envelope", Binding::Switch},
    {48, u"Loop On/Off", Binding::Switch},
    {50, u"Respect Release", Binding::Switch},
    {118, u"Auto Trigger", Binding::Switch},
    {EnvelopeControl::kTempoSync, u"Tempo Sync", Binding::Switch},
    {ModifierControl::kDepth1, u"ModDeepth1"},
    {ModifierControl::kDepth1 + 1, u"ModDeepth2"},
    {ModifierControl::kDepth1 + 2, u"ModDeepth3"},
    {ModifierControl::kDepth1 + 3, u"ModDeepth4"},
};
inline constexpr ViewRow kMultiStepEnvelopeMidView{kMultiStepEnvelopeMidBindings, ModifierControl::kName,
                                                   ModifierControl::kPresetMenu};

class MultiStepEnvelopeAU;

class MultiStepEnvelopeMidUI final : public ModifierView<kMultiStepEnvelopeMidView, EnvelopeControl::kTargets> {
public:
    ~MultiStepEnvelopeMidUI() override;
    void BindControls() override;
    bool HandleControlEvent(int controlId, int eventCode, void* data) override;
    // The play line follows the running envelope.
    void OnTimer(std::int32_t elapsed) override;
    void ReleaseBindings() override;

    void SelectPoint(std::int32_t index);

private:
    [[nodiscard]] MultiStepEnvelopeAU* Unit() const;
    // The point's fields, the count and the selected point's place in time.
    void ShowPoint();
    // An edit made here: the audio side takes the points, the sound is marked changed.
    void Edited();
};

inline constexpr ComponentViews kMultiStepEnvelopeViews{.small = &MakeView<BareView>,
                                                        .mid = &MakeView<MultiStepEnvelopeMidUI>};

} // namespace MV::TAV::COMP
