#pragma once
// The class-A combo: normal and brilliant volumes, bass and treble, the tone cut, the tremolo (which starts with its
// depth at 0, so that a new amplifier does not throb), and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavAC30.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kAC30MidBindings[] = {
    {20, u"Normal Volume"}, {21, u"Brilliant Volume"}, {22, u"Bass"}, {23, u"Treble"}, {24, u"Cut"}, {25, u"Speed"},
    {26, u"Depth"},
};
inline constexpr ViewBinding kAC30BigBindings[] = {
    {20, u"Normal Volume"}, {21, u"Brilliant Volume"}, {22, u"Bass"}, {23, u"Treble"}, {24, u"Cut"}, {25, u"Speed"},
    {26, u"Depth"},
};
inline constexpr ViewRow kAC30MidView{kAC30MidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kAC30BigView{kAC30BigBindings, kAmpLabelControl, kAmpPresetMenuControl, kAmpPowerBindings};
using AC30SmallUI = BareView;
using AC30MidUI = TableView<kAC30MidView>;
using AC30BigUI = TableView<kAC30BigView>;
inline constexpr ComponentViews kAC30Views{
    .small = &MakeView<AC30SmallUI>, .mid = &MakeView<AC30MidUI>, .big = &MakeView<AC30BigUI>};

inline constexpr ComponentTypeRow kAC30Type{.typeId = 38000,
                                            .displayName = u"AC Box",
                                            .category = u"Amps",
                                            .cidFileName = u"AC Box.cid",
                                            .pictureId = 2,
                                            .largePictureId = 1,
                                            .smallForm = 61,
                                            .midForm = 94,
                                            .bigForm = 95,
                                            .views = &kAC30Views};

inline const ParameterRow<DSP::TavAC30> kAC30Parameters[] = {
    knob(u"Normal Volume", u"NV", &DSP::TavAC30::setParamNormalVolume),
    knob(u"Brilliant Volume", u"BV", &DSP::TavAC30::setParamBrilliantVolume),
    knob(u"Bass", u"B", &DSP::TavAC30::setParamBass),
    knob(u"Treble", u"T", &DSP::TavAC30::setParamTreble),
    knob(u"Cut", u"Cut", &DSP::TavAC30::setParamToneCut),
    knob(u"Speed", u"Spd", &DSP::TavAC30::setParamTremoloSpeed),
    knob(u"Depth", u"Dpt", &DSP::TavAC30::setParamTremoloDepth).Default(0.0f),
    knob(u"Variac", u"Var", &DSP::TavAC30::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavAC30::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavAC30::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavAC30::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavAC30::setParamHz, MainsText).TwoState(),
};

class AC30AU final : public ComponentAudioAmpStereo<DSP::TavAC30, kAC30Parameters> {};

class AC30 final : public AmpComponent<kAC30Type, AC30AU, 20> {};

} // namespace MV::TAV::COMP
