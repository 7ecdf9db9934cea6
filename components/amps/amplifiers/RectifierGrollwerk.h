/*
 * Sets up a second three-mode amplifier with the same seven front controls as Rectifier, but with
 * DSP::TavRectifierGrWk behind them and a chosen starting mode. The parameter table says which
 * setter receives each value, while the binding lists and choice menus say which control shows it.
 * Both sides meet only through the parameter names. The unit class takes the table, the type row
 * takes the views, and the component class takes the unit and the type row.
 */
#pragma once
// The three-mode high-gain head: gain, the four-capacitor tone stack, master and presence, its three modes (starting in
// the third), and the power section's supply knobs.

#include "components/amps/ChoiceViews.h"
#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavRectifierGrWk.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kRectifierGrollwerkMidBindings[] = {
    {20, u"Mode"}, {21, u"Gain"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"}, {26, u"Master"},
};
// A separate array with the same entries as the mid list. Keeping the numbers equal lets the
// choice menus of both views name Mode as control 20.
inline constexpr ViewBinding kRectifierGrollwerkBigBindings[] = {
    {20, u"Mode"}, {21, u"Gain"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"}, {26, u"Master"},
};
inline constexpr ViewRow kRectifierGrollwerkMidView{kRectifierGrollwerkMidBindings, kAmpLabelControl,
                                                    kAmpPresetMenuControl};
// The fourth argument is the whole difference in content from the mid row: it adds the power
// section's controls, which the mid view leaves out.
inline constexpr ViewRow kRectifierGrollwerkBigView{kRectifierGrollwerkBigBindings, kAmpLabelControl,
                                                    kAmpPresetMenuControl, kAmpPowerBindings};
using RectifierGrollwerkSmallUI = BareView;
// The three positions of the selector by their names.
inline constexpr ChoiceMenu kRectifierGrollwerkMidChoices[] = {{20, u"Mode", 2}};
// Goes with the big view row as the other menu list goes with the mid one. Both name the parameter
// exactly as the selector row does, and their 2 equals its upper limit.
inline constexpr ChoiceMenu kRectifierGrollwerkBigChoices[] = {{20, u"Mode", 2}};
using RectifierGrollwerkMidUI = ChoiceTableView<kRectifierGrollwerkMidView, kRectifierGrollwerkMidChoices>;
using RectifierGrollwerkBigUI = ChoiceTableView<kRectifierGrollwerkBigView, kRectifierGrollwerkBigChoices>;
inline constexpr ComponentViews kRectifierGrollwerkViews{.small = &MakeView<RectifierGrollwerkSmallUI>,
                                                         .mid = &MakeView<RectifierGrollwerkMidUI>,
                                                         .big = &MakeView<RectifierGrollwerkBigUI>};

// The cid file is called Zodivezar mk2 although the head is displayed as Brandwerk, so the file
// name cannot be derived from the display name. The pictures are shared with Rectifier, the three
// forms are not.
inline constexpr ComponentTypeRow kRectifierGrollwerkType{.typeId = 96000,
                                                          .displayName = u"Brandwerk",
                                                          .category = u"Amps",
                                                          .cidFileName = u"Zodivezar mk2.cid",
                                                          .pictureId = 498,
                                                          .largePictureId = 520,
                                                          .smallForm = 593,
                                                          .midForm = 592,
                                                          .bigForm = 587,
                                                          .views = &kRectifierGrollwerkViews};

// The default of Mode is given in the selector's own units, not as a 0 to 1 fraction: of the
// positions 0, 1 and 2, the value 2 is the third. A default of 1 would start in the second mode.
// Mode comes seventh here but first on the panel, as views go by name.
inline const ParameterRow<DSP::TavRectifierGrWk> kRectifierGrollwerkParameters[] = {
    knob(u"Gain", u"G", &DSP::TavRectifierGrWk::setParamGain),
    knob(u"Bass", u"B", &DSP::TavRectifierGrWk::setParamBass),
    knob(u"Middle", u"M", &DSP::TavRectifierGrWk::setParamMid),
    knob(u"Treble", u"T", &DSP::TavRectifierGrWk::setParamTreble),
    knob(u"Master", u"MV", &DSP::TavRectifierGrWk::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavRectifierGrWk::setParamPresence),
    selector(u"Mode", u"Md", &DSP::TavRectifierGrWk::setParamMode, 0, 2, GrollwerkModeText).Default(2.0f),
    knob(u"Variac", u"Var", &DSP::TavRectifierGrWk::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavRectifierGrWk::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavRectifierGrWk::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavRectifierGrWk::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavRectifierGrWk::setParamHz, MainsText).TwoState(),
};

// Adds no members: the DSP class and the table passed to the base are all that sets this unit
// apart from the other heads.
class RectifierGrollwerkAU final
    : public ComponentAudioAmpStereo<DSP::TavRectifierGrWk, kRectifierGrollwerkParameters> {};

class RectifierGrollwerk final : public AmpComponent<kRectifierGrollwerkType, RectifierGrollwerkAU, 1> {};

} // namespace MV::TAV::COMP
