#pragma once
// The amplifier-simulating drive pedal as a rack component: stereo capable, with a power switch, a drive lamp, an
// amp voicing that blends three amplifier characters, a clean switch and a cabinet-and-microphone stage that is on
// by default.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/SansAmp.h"

#include <string>

namespace MV::TAV::COMP {

// The normal view is the pedal's four knobs, its lamp and the amp voicing; the big one adds the clean and cabinet
// switches, the microphone, the hot knob and the stereo switch.
inline constexpr ViewBinding kSansAmpMidBindings[] = {
    {53, u"Volume"}, {54, u"Treble"}, {55, u"Bass"}, {56, u"Drive"}, {42, u"Lamp", Binding::Display}, {57, u"Amp"},
};
inline constexpr ViewBinding kSansAmpBigBindings[] = {
    {53, u"Volume"},
    {54, u"Treble"},
    {55, u"Bass"},
    {56, u"Drive"},
    {42, u"Lamp", Binding::Display},
    {57, u"Amp"},
    {88, u"Clean", Binding::Switch},
    {89, u"Cab&Mic", Binding::Switch},
    {44, u"Mic Position"},
    {47, u"Hot"},
    {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kSansAmpMidView{kSansAmpMidBindings, 31, 16};
inline constexpr ViewRow kSansAmpBigView{kSansAmpBigBindings, 23, 24};
using SansAmpSmallUI = BareView;
using SansAmpMidUI = TableView<kSansAmpMidView>;
using SansAmpBigUI = TableView<kSansAmpBigView>;
inline constexpr ComponentViews kSansAmpViews{
    .small = &MakeView<SansAmpSmallUI>, .mid = &MakeView<SansAmpMidUI>, .big = &MakeView<SansAmpBigUI>};

inline constexpr ComponentTypeRow kSansAmpType{.typeId = 45000,
                                               .displayName = u"TransAmp",
                                               .category = u"Distortion",
                                               .cidFileName = u"AmpVitamin.cid",
                                               .pictureId = 867,
                                               .largePictureId = 877,
                                               .smallForm = 297,
                                               .midForm = 239,
                                               .bigForm = 69,
                                               .views = &kSansAmpViews};

// The voicing blends its neighbours: the first half of the travel from the first character to the second, the
// second half from the second to the third.
void SansAmpVoicingText(float normalised, std::u16string& out, const Component* owner);
// The first half of the travel moves the microphone off axis, the second half away from the speaker.
void SansAmpMicPositionText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::SansAmp> kSansAmpParameters[] = {
    knob(u"Volume", u"V", &DSP::SansAmp::setParamVolume),
    knob(u"Treble", u"T", &DSP::SansAmp::setParamTreble),
    knob(u"Bass", u"B", &DSP::SansAmp::setParamBass),
    knob(u"Drive", u"D", &DSP::SansAmp::setParamDrive),
    lamp(u"Lamp", u"L", &DSP::SansAmp::displayDriveLamp).TwoState(),
    knob(u"Amp", u"A", &DSP::SansAmp::setParamAmp, SansAmpVoicingText),
    toggle(u"Clean", u"C", &DSP::SansAmp::setParamCleanOn),
    toggle(u"Cab&Mic", u"CM", &DSP::SansAmp::setParamCabOn).Default(1.0f),
    knob(u"Mic Position", u"MP", &DSP::SansAmp::setParamMicPos, SansAmpMicPositionText),
    knob(u"Hot", u"H", &DSP::SansAmp::setParamHot),
};

class SansAmpAU final : public EffectAudioStereo<DSP::SansAmp, kSansAmpParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 11, 29, 11, 24);
    }
};

class SansAmp final : public TypedComponent<kSansAmpType, SansAmpAU> {};

} // namespace MV::TAV::COMP
