/*
 * Sets up a seven-knob head from tables: bindings place parameters on the faces, rows connect them
 * to the model, and the type row gives the catalogue its names, pictures and forms. The unit class
 * holds the sound side and the front class the rack side, including the cabinet that comes along.
 * Nothing here runs by itself; the shared templates read the tables.
 */
#pragma once
// The clean high-power head: normal and brilliant volumes, the tone stack, master and presence, and the power
// section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavHiWatt.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kKiloWattMidBindings[] = {
    {20, u"Normal Volume"}, {21, u"Brilliant Volume"}, {22, u"Bass"},   {23, u"Middle"},
    {24, u"Treble"},        {25, u"Presence"},         {26, u"Master"},
};
// Ids 20 to 26 mean the same knobs on both faces. Adding one at 27 would still stay clear of the
// power section, which starts at 60.
inline constexpr ViewBinding kKiloWattBigBindings[] = {
    {20, u"Normal Volume"}, {21, u"Brilliant Volume"}, {22, u"Bass"},   {23, u"Middle"},
    {24, u"Treble"},        {25, u"Presence"},         {26, u"Master"},
};
inline constexpr ViewRow kKiloWattMidView{kKiloWattMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// Label and preset menu use the shared ids 10 and 11, as on the normal face.
inline constexpr ViewRow kKiloWattBigView{kKiloWattBigBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                          kAmpPowerBindings};
using KiloWattSmallUI = BareView;
using KiloWattMidUI = TableView<kKiloWattMidView>;
using KiloWattBigUI = TableView<kKiloWattBigView>;
inline constexpr ComponentViews kKiloWattViews{
    .small = &MakeView<KiloWattSmallUI>, .mid = &MakeView<KiloWattMidUI>, .big = &MakeView<KiloWattBigUI>};

// The views pointer refers to the inline constant above, which lives as long as the program.
inline constexpr ComponentTypeRow kKiloWattType{.typeId = 87000,
                                                .displayName = u"High White",
                                                .category = u"Amps",
                                                .cidFileName = u"High White.cid",
                                                .pictureId = 1359,
                                                .largePictureId = 1369,
                                                .smallForm = 527,
                                                .midForm = 526,
                                                .bigForm = 521,
                                                .views = &kKiloWattViews};

// Mains is a two-state toggle whose text comes from MainsText: 0 reads 50 Hz and 1 reads 60 Hz.
// The knob rows name no text function or default of their own.
inline const ParameterRow<DSP::TavHiWatt> kKiloWattParameters[] = {
    knob(u"Normal Volume", u"NV", &DSP::TavHiWatt::setParamVolNorm),
    knob(u"Brilliant Volume", u"BV", &DSP::TavHiWatt::setParamVolBril),
    knob(u"Bass", u"B", &DSP::TavHiWatt::setParamBass),
    knob(u"Middle", u"M", &DSP::TavHiWatt::setParamMiddle),
    knob(u"Treble", u"T", &DSP::TavHiWatt::setParamTreble),
    knob(u"Master", u"MV", &DSP::TavHiWatt::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavHiWatt::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavHiWatt::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavHiWatt::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavHiWatt::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavHiWatt::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavHiWatt::setParamHz, MainsText).TwoState(),
};

class KiloWattAU final : public ComponentAudioAmpStereo<DSP::TavHiWatt, kKiloWattParameters> {};

// Number 18 selects the matched cabinet; GetCabinetCode reports the number last handed to the
// unit, which is kNoCabinet until a response arrives.
class KiloWatt final : public AmpComponent<kKiloWattType, KiloWattAU, 18> {};

} // namespace MV::TAV::COMP
