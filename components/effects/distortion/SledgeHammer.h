#pragma once
// The two-mode drive pedal as a rack component: stereo capable, with a power switch, six knobs and a switch between
// its overdrive and distortion modes. It has no big view.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/JackHammer.h"

namespace MV::TAV::COMP {

// Its only full view has the six knobs and the mode switch; "Stereo" is switched from the rack.
inline constexpr ViewBinding kSledgeHammerMidBindings[] = {
    {47, u"Gain"},
    {46, u"Volume"},
    {48, u"Bass"},
    {49, u"Treble"},
    {50, u"Contour"},
    {51, u"Frequency"},
    {104, u"Mode", Binding::Switch},
};
inline constexpr ViewRow kSledgeHammerMidView{kSledgeHammerMidBindings, 40, 39};
using SledgeHammerSmallUI = BareView;
using SledgeHammerMidUI = TableView<kSledgeHammerMidView>;
inline constexpr ComponentViews kSledgeHammerViews{.small = &MakeView<SledgeHammerSmallUI>,
                                                   .mid = &MakeView<SledgeHammerMidUI>};

inline constexpr ComponentTypeRow kSledgeHammerType{.typeId = 84000,
                                                    .displayName = u"Sledgehammer",
                                                    .category = u"Distortion",
                                                    .cidFileName = u"Sledge Hammer.cid",
                                                    .pictureId = 1376,
                                                    .largePictureId = 1372,
                                                    .smallForm = 520,
                                                    .midForm = 519,
                                                    .bigForm = 0,
                                                    .views = &kSledgeHammerViews};

inline constexpr ParameterRow<DSP::JackHammer> kSledgeHammerParameters[] = {
    knob(u"Gain", u"g", &DSP::JackHammer::setParamGain),
    knob(u"Volume", u"v", &DSP::JackHammer::setParamVolume),
    knob(u"Bass", u"b", &DSP::JackHammer::setParamBass),
    knob(u"Treble", u"t", &DSP::JackHammer::setParamTreble),
    knob(u"Contour", u"c", &DSP::JackHammer::setParamContour),
    knob(u"Frequency", u"f", &DSP::JackHammer::setParamFrequency),
    toggle(u"Mode", u"m", &DSP::JackHammer::setParamMode).TwoState(),
};

class SledgeHammerAU final : public EffectAudioStereo<DSP::JackHammer, kSledgeHammerParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(7, 6, 1, 15, 6);
    }
};

class SledgeHammer final : public TypedComponent<kSledgeHammerType, SledgeHammerAU> {};

} // namespace MV::TAV::COMP
