/*
 * Builds one guitar amplifier almost wholly from constant tables, with no procedural code of its
 * own. A parameter row ties a name and a short id to a setter of the DSP class, and a view binding
 * ties a control number to a parameter by repeating that name. The unit class joins the DSP class
 * to the parameter table; the component class joins that unit to the type row, which leads on to
 * the views. Each table has to be defined before the one that refers to it.
 */
#pragma once
// The single-channel lead head: pre-amp volume with its high-gain switch, the passive tone stack, master and
// presence, and the power section's supply knobs. It brings the 4x12 it was voiced with.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavJCM.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kLead800MidBindings[] = {
    {20, u"High Gain", Binding::Switch},
    {21, u"Pre-Amp Volume"},
    {22, u"Bass"},
    {23, u"Middle"},
    {24, u"Treble"},
    {25, u"Presence"},
    {26, u"Master"},
};
inline constexpr ViewRow kLead800MidView{kLead800MidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// Reuses the mid bindings, so a change to the front panel reaches both views. It still needs a row
// of its own, because the row is the template argument that makes the big TableView a different
// type from the mid one.
inline constexpr ViewRow kLead800BigView{kLead800MidBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                         kAmpPowerBindings};
using Lead800SmallUI = BareView;
using Lead800MidUI = TableView<kLead800MidView>;
using Lead800BigUI = TableView<kLead800BigView>;
inline constexpr ComponentViews kLead800Views{
    .small = &MakeView<Lead800SmallUI>, .mid = &MakeView<Lead800MidUI>, .big = &MakeView<Lead800BigUI>};

inline constexpr ComponentTypeRow kLead800Type{.typeId = 56000,
                                               .displayName = u"Lead 800",
                                               .category = u"Amps",
                                               .cidFileName = u"Lead800.cid",
                                               .pictureId = 865,
                                               .largePictureId = 880,
                                               .smallForm = 359,
                                               .midForm = 358,
                                               .bigForm = 353,
                                               .views = &kLead800Views};

// Row order is not panel order: High Gain is second here but control 20, the first, in the views.
// The link between the two is the spelling of the name, so rename a parameter in both places.
inline const ParameterRow<DSP::TavJCM> kLead800Parameters[] = {
    knob(u"Pre-Amp Volume", u"PV", &DSP::TavJCM::setParamPreVolume),
    toggle(u"High Gain", u"HG", &DSP::TavJCM::setParamHiGain).TwoState(),
    knob(u"Bass", u"B", &DSP::TavJCM::setParamBass),
    knob(u"Middle", u"M", &DSP::TavJCM::setParamMid),
    knob(u"Treble", u"T", &DSP::TavJCM::setParamTreble),
    knob(u"Master", u"MV", &DSP::TavJCM::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavJCM::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavJCM::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavJCM::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavJCM::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavJCM::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavJCM::setParamHz, MainsText).TwoState(),
};

class Lead800AU final : public ComponentAudioAmpStereo<DSP::TavJCM, kLead800Parameters> {};

class Lead800 final : public AmpComponent<kLead800Type, Lead800AU, 15> {};

} // namespace MV::TAV::COMP
