/*
 * Describes a lead amplifier with the same twelve parameter names and the same seven front
 * controls as Lead800, but with every setter taken from DSP::TavJCMmk2. The tables, views and
 * classes are all defined again here, so editing one head leaves the other as it is. The type row
 * leads to the view makers and the unit class to the DSP setters, and the component class at the
 * end brings both sides together.
 */
#pragma once
// The later lead head with its extra gain stage: pre-amp volume and high-gain switch, the tone stack, master and
// presence, and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavJCMmk2.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kLead800MK2MidBindings[] = {
    {20, u"High Gain", Binding::Switch},
    {21, u"Pre-Amp Volume"},
    {22, u"Bass"},
    {23, u"Middle"},
    {24, u"Treble"},
    {25, u"Presence"},
    {26, u"Master"},
};
inline constexpr ViewRow kLead800MK2MidView{kLead800MK2MidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kLead800MK2BigView{kLead800MK2MidBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                            kAmpPowerBindings};
using Lead800MK2SmallUI = BareView;
using Lead800MK2MidUI = TableView<kLead800MK2MidView>;
using Lead800MK2BigUI = TableView<kLead800MK2BigView>;
// Stores the addresses of three maker functions, so no view is built at this point.
inline constexpr ComponentViews kLead800MK2Views{
    .small = &MakeView<Lead800MK2SmallUI>, .mid = &MakeView<Lead800MK2MidUI>, .big = &MakeView<Lead800MK2BigUI>};

// The display name is Jump while the code and the cid file say Lead800MK2, so a search for the
// displayed name finds only this row. Designated initialisers have to keep the order in which
// ComponentTypeRow declares its fields.
inline constexpr ComponentTypeRow kLead800MK2Type{.typeId = 101000,
                                                  .displayName = u"Jump",
                                                  .category = u"Amps",
                                                  .cidFileName = u"Lead800MK2.cid",
                                                  .pictureId = 703,
                                                  .largePictureId = 692,
                                                  .smallForm = 108,
                                                  .midForm = 105,
                                                  .bigForm = 101,
                                                  .views = &kLead800MK2Views};

// The short ids are distinct within the table, also where one begins like another: B is Bass and
// Bi is Bias, M is Middle and MV is Master. Keep a new id distinct in the same way.
inline const ParameterRow<DSP::TavJCMmk2> kLead800MK2Parameters[] = {
    knob(u"Pre-Amp Volume", u"PV", &DSP::TavJCMmk2::setParamPreVolume),
    toggle(u"High Gain", u"HG", &DSP::TavJCMmk2::setParamHiGain).TwoState(),
    knob(u"Bass", u"B", &DSP::TavJCMmk2::setParamBass),
    knob(u"Middle", u"M", &DSP::TavJCMmk2::setParamMid),
    knob(u"Treble", u"T", &DSP::TavJCMmk2::setParamTreble),
    knob(u"Master", u"MV", &DSP::TavJCMmk2::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavJCMmk2::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavJCMmk2::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavJCMmk2::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavJCMmk2::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavJCMmk2::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavJCMmk2::setParamHz, MainsText).TwoState(),
};

class Lead800MK2AU final : public ComponentAudioAmpStereo<DSP::TavJCMmk2, kLead800MK2Parameters> {};

class Lead800MK2 final : public AmpComponent<kLead800MK2Type, Lead800MK2AU, 24> {};

} // namespace MV::TAV::COMP
