/*
 * Declares one amplifier type as data: two faces, a catalogue row, a parameter table and the two
 * classes that tie them to the circuit model. A control id leads to a parameter's long name, and
 * that name's row leads to the model's setter. The cabinet link and the response hand-over come
 * from the shared templates.
 */
#pragma once
// The tweed four-by-ten combo: normal and bright volumes, the tone stack and presence, and the power section's
// supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavBassman.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kBassmanMidBindings[] = {
    {20, u"Normal Volume"}, {21, u"Bright Volume"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"},
};
// Repeats the ids and names of the normal view, so a control added to the front panel has to be
// entered in both lists.
inline constexpr ViewBinding kBassmanBigBindings[] = {
    {20, u"Normal Volume"}, {21, u"Bright Volume"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"},
};
inline constexpr ViewRow kBassmanMidView{kBassmanMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// The shared power bindings use ids 60 to 65, clear of the 20 to 25 used here.
inline constexpr ViewRow kBassmanBigView{kBassmanBigBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                         kAmpPowerBindings};
using BassmanSmallUI = BareView;
using BassmanMidUI = TableView<kBassmanMidView>;
using BassmanBigUI = TableView<kBassmanBigView>;
inline constexpr ComponentViews kBassmanViews{
    .small = &MakeView<BassmanSmallUI>, .mid = &MakeView<BassmanMidUI>, .big = &MakeView<BassmanBigUI>};

// The display name and the cid file name differ, so changing one does not change the other.
// AmpComponent also passes the display name on when it sets up the matched cabinet.
inline constexpr ComponentTypeRow kBassmanType{.typeId = 62000,
                                               .displayName = u"Tweedman",
                                               .category = u"Amps",
                                               .cidFileName = u"Bassman.cid",
                                               .pictureId = 862,
                                               .largePictureId = 826,
                                               .smallForm = 399,
                                               .midForm = 398,
                                               .bigForm = 393,
                                               .views = &kBassmanViews};

// The long names are the keys the view bindings use: renaming Presence here means renaming it in
// both lists above, and Variac to Mains must match kAmpPowerBindings.
inline const ParameterRow<DSP::TavBassman> kBassmanParameters[] = {
    knob(u"Normal Volume", u"NV", &DSP::TavBassman::setParamVolNormal),
    knob(u"Bright Volume", u"BV", &DSP::TavBassman::setParamVolBright),
    knob(u"Bass", u"B", &DSP::TavBassman::setParamBass),
    knob(u"Middle", u"M", &DSP::TavBassman::setParamMid),
    knob(u"Treble", u"T", &DSP::TavBassman::setParamTreble),
    knob(u"Presence", u"P", &DSP::TavBassman::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavBassman::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavBassman::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavBassman::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavBassman::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavBassman::setParamHz, MainsText).TwoState(),
};

class BassmanAU final : public ComponentAudioAmpStereo<DSP::TavBassman, kBassmanParameters> {};

// Brings cabinet number 22, set up with the starting mix that AmpComponent gives every amplifier.
class Bassman final : public AmpComponent<kBassmanType, BassmanAU, 22> {};

} // namespace MV::TAV::COMP
