/*
 * Assembles an amplifier whose first control is a mode selector instead of a switch or a volume.
 * For that reason the mid and big views are ChoiceTableViews, which take a list of choice menus
 * besides the view row. The mode is therefore described in three places: the bindings, the choice
 * menus and the selector row of the parameter table. They have to agree on the name Mode, and the
 * first two also on control number 20.
 */
#pragma once
// The rectifier high-gain head: three voicings (modern, vintage, clean), gain, the tone stack, master and presence, and
// the power section's supply knobs.

#include "components/amps/ChoiceViews.h"
#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavRectifier.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kRectifierMidBindings[] = {
    {20, u"Mode"}, {21, u"Gain"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"}, {26, u"Master"},
};
// Equal to the mid list but separate from it, so edit the two together. If Mode moves to another
// control number, the choice menus below have to follow.
inline constexpr ViewBinding kRectifierBigBindings[] = {
    {20, u"Mode"}, {21, u"Gain"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"}, {26, u"Master"},
};
inline constexpr ViewRow kRectifierMidView{kRectifierMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kRectifierBigView{kRectifierBigBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                           kAmpPowerBindings};
using RectifierSmallUI = BareView;
// The three positions of the selector by their names.
inline constexpr ChoiceMenu kRectifierMidChoices[] = {{20, u"Mode", 2}};
// The 2 equals the upper limit of the selector row, whose positions are 0, 1 and 2. A fourth mode
// would touch both menus and that limit, and would need a text of its own.
inline constexpr ChoiceMenu kRectifierBigChoices[] = {{20, u"Mode", 2}};
using RectifierMidUI = ChoiceTableView<kRectifierMidView, kRectifierMidChoices>;
using RectifierBigUI = ChoiceTableView<kRectifierBigView, kRectifierBigChoices>;
inline constexpr ComponentViews kRectifierViews{
    .small = &MakeView<RectifierSmallUI>, .mid = &MakeView<RectifierMidUI>, .big = &MakeView<RectifierBigUI>};

// The picture ids 498 and 520 are also those of RectifierGrollwerk, so new artwork under either id
// changes both heads. The form numbers and the typeId are this head's own.
inline constexpr ComponentTypeRow kRectifierType{.typeId = 16000,
                                                 .displayName = u"Zodivezar",
                                                 .category = u"Amps",
                                                 .cidFileName = u"Instant Zodivezar.cid",
                                                 .pictureId = 498,
                                                 .largePictureId = 520,
                                                 .smallForm = 80,
                                                 .midForm = 79,
                                                 .bigForm = 76,
                                                 .views = &kRectifierViews};

// Mode is an integer over 0 to 2 with both ends included, shown through RectifierModeText. No
// Default is chained to it, so the starting mode is the one selector() gives by itself.
inline const ParameterRow<DSP::TavRectifier> kRectifierParameters[] = {
    selector(u"Mode", u"Md", &DSP::TavRectifier::setParamMode, 0, 2, RectifierModeText),
    knob(u"Gain", u"G", &DSP::TavRectifier::setParamGain),
    knob(u"Bass", u"B", &DSP::TavRectifier::setParamBass),
    knob(u"Middle", u"M", &DSP::TavRectifier::setParamMid),
    knob(u"Treble", u"T", &DSP::TavRectifier::setParamTreble),
    knob(u"Master", u"MV", &DSP::TavRectifier::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavRectifier::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavRectifier::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavRectifier::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavRectifier::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavRectifier::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavRectifier::setParamHz, MainsText).TwoState(),
};

// The body is empty because the base class works from its two arguments. The DSP class named here
// is the one the table's rows are typed for, so replacing it means changing the row type and each
// setter too.
class RectifierAU final : public ComponentAudioAmpStereo<DSP::TavRectifier, kRectifierParameters> {};

class Rectifier final : public AmpComponent<kRectifierType, RectifierAU, 14> {};

} // namespace MV::TAV::COMP
