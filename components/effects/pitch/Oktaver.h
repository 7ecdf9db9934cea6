#pragma once
// The octave divider as a rack component: stereo capable, with the direct signal and two filtered sub-octave
// voices.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pitch/TavOctaver.h"

namespace MV::TAV::COMP {

// The normal view: the direct level and both octave voices; the big one adds the voices' filters and the stereo
// switch.
inline constexpr ViewBinding kOktaverMidBindings[] = {
    {7, u"Direct"},
    {4, u"Octave 1"},
    {10, u"Octave 2"},
};
inline constexpr ViewBinding kOktaverBigBindings[] = {
    {7, u"Direct"},       {4, u"Octave 1"},  {10, u"Octave 2"},    {16, u"Cutoff 1"},
    {14, u"Resonance 1"}, {17, u"Cutoff 2"}, {18, u"Resonance 2"}, {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kOktaverMidView{kOktaverMidBindings, 31, 5};
inline constexpr ViewRow kOktaverBigView{kOktaverBigBindings, 31, 5};
using OktaverSmallUI = BareView;
using OktaverMidUI = TableView<kOktaverMidView>;
using OktaverBigUI = TableView<kOktaverBigView>;
inline constexpr ComponentViews kOktaverViews{
    .small = &MakeView<OktaverSmallUI>, .mid = &MakeView<OktaverMidUI>, .big = &MakeView<OktaverBigUI>};

inline constexpr ComponentTypeRow kOktaverType{.typeId = 35000,
                                               .displayName = u"Oktaver",
                                               .category = u"Mod",
                                               .cidFileName = u"Oktaver.cid",
                                               .pictureId = 724,
                                               .largePictureId = 725,
                                               .smallForm = 292,
                                               .midForm = 284,
                                               .bigForm = 291,
                                               .views = &kOktaverViews};

// The direct level x and the voices' x / 2 in decibels; "-Inf dB" at 0.
void OktaverDirectText(float normalised, std::u16string& out, const Component* owner);
void OktaverVoiceText(float normalised, std::u16string& out, const Component* owner);
// The voices' filters: notes 116 x + 4 (10.3 Hz to 8372 Hz) and 116 x - 10 (4.6 Hz to 3729 Hz); resonance 0.42
// to 0.98.
void OktaverCutoff1Text(float normalised, std::u16string& out, const Component* owner);
void OktaverCutoff2Text(float normalised, std::u16string& out, const Component* owner);
void OktaverResonanceText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::TavOctaver> kOktaverParameters[] = {
    knob(u"Direct", u"D", &DSP::TavOctaver::setParamDirect, OktaverDirectText),
    knob(u"Octave 1", u"o1", &DSP::TavOctaver::setParamOct1Amp, OktaverVoiceText),
    knob(u"Octave 2", u"o2", &DSP::TavOctaver::setParamOct2Amp, OktaverVoiceText),
    knob(u"Cutoff 1", u"C1", &DSP::TavOctaver::setParamCutoff1, OktaverCutoff1Text),
    knob(u"Resonance 1", u"Res1", &DSP::TavOctaver::setParamReso1, OktaverResonanceText),
    knob(u"Cutoff 2", u"C2", &DSP::TavOctaver::setParamCutoff2, OktaverCutoff2Text),
    knob(u"Resonance 2", u"Res2", &DSP::TavOctaver::setParamReso2, OktaverResonanceText),
};

class OktaverAU final : public EffectAudioStereo<DSP::TavOctaver, kOktaverParameters> {};

class Oktaver final : public TypedComponent<kOktaverType, OktaverAU> {};

} // namespace MV::TAV::COMP
