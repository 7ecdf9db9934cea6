#pragma once
// The black-panel combo: volume with its bright switch, the tone stack, the spring reverb and the vibrato, and the
// power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavFender.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kFenderMidBindings[] = {
    {20, u"Bright", Binding::Switch},
    {21, u"Volume"},
    {22, u"Bass"},
    {23, u"Middle"},
    {24, u"Treble"},
    {25, u"Reverb Level"},
    {26, u"Speed"},
    {27, u"Intensity"},
};
inline constexpr ViewBinding kFenderBigBindings[] = {
    {20, u"Bright", Binding::Switch},
    {21, u"Volume"},
    {22, u"Bass"},
    {23, u"Middle"},
    {24, u"Treble"},
    {25, u"Reverb Level"},
    {26, u"Speed"},
    {27, u"Intensity"},
    {50, u"Reverb", Binding::Switch},
    {51, u"Vibrato", Binding::Switch},
    {52, u"Reverb Time"},
    {53, u"Reverb Size"},
};
inline constexpr ViewRow kFenderMidView{kFenderMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kFenderBigView{kFenderBigBindings, kAmpLabelControl, kAmpPresetMenuControl, kAmpPowerBindings};
using FenderSmallUI = BareView;
using FenderMidUI = TableView<kFenderMidView>;
using FenderBigUI = TableView<kFenderBigView>;
inline constexpr ComponentViews kFenderViews{
    .small = &MakeView<FenderSmallUI>, .mid = &MakeView<FenderMidUI>, .big = &MakeView<FenderBigUI>};

inline constexpr ComponentTypeRow kFenderType{.typeId = 30000,
                                              .displayName = u"Twang Reverb",
                                              .category = u"Amps",
                                              .cidFileName = u"Twang Reverb.cid",
                                              .pictureId = 506,
                                              .largePictureId = 529,
                                              .smallForm = 183,
                                              .midForm = 181,
                                              .bigForm = 182,
                                              .views = &kFenderViews};

inline constexpr ParameterRow<DSP::TavFender> kFenderParameters[] = {
    knob(u"Volume", u"V", &DSP::TavFender::setParamVolume),
    toggle(u"Bright", u"Br", &DSP::TavFender::setParamBright).TwoState(),
    knob(u"Bass", u"B", &DSP::TavFender::setParamBass),
    knob(u"Middle", u"M", &DSP::TavFender::setParamMid),
    knob(u"Treble", u"T", &DSP::TavFender::setParamTreble),
    toggle(u"Reverb", u"Rev", &DSP::TavFender::setParamReverbOn).TwoState(),
    knob(u"Reverb Level", u"RL", &DSP::TavFender::setParamReverbLevel),
    knob(u"Reverb Time", u"RT", &DSP::TavFender::setParamReverbTime),
    knob(u"Reverb Size", u"RS", &DSP::TavFender::setParamReverbSize),
    toggle(u"Vibrato", u"Vib", &DSP::TavFender::setParamVibratoOn).TwoState(),
    knob(u"Intensity", u"In", &DSP::TavFender::setParamVibIntens),
    knob(u"Speed", u"Spd", &DSP::TavFender::setParamVibSpeed),
    knob(u"Variac", u"Var", &DSP::TavFender::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavFender::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavFender::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavFender::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavFender::setParamHz, MainsText).TwoState(),
};

class FenderAU final : public ComponentAudioAmpStereo<DSP::TavFender, kFenderParameters> {};

// Clean, with the spring reverb's tail: its peaks stand higher above its average than a driven amplifier's do, and
// its cabinet plays 3.2 dB down to keep them below full scale.
class Fender final : public AmpComponent<kFenderType, FenderAU, 21> {};

} // namespace MV::TAV::COMP
