#pragma once
// The metal distortion pedal as a rack component: stereo capable, with a power switch, a four-band post
// equaliser with a sweepable mid and a pre-distortion voicing of bass, treble and a sweepable mid.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Zone.h"

namespace MV::TAV::COMP {

// The normal view is the post equaliser and the distortion; the big one adds the pre-distortion voicing and the
// stereo switch.
inline constexpr ViewBinding kMeZoneMidBindings[] = {
    {53, u"Volume"}, {55, u"Bass"}, {56, u"Mid"}, {57, u"Mid Freq"}, {54, u"Treble"}, {58, u"Distortion"},
};
inline constexpr ViewBinding kMeZoneBigBindings[] = {
    {53, u"Volume"},
    {55, u"Bass"},
    {56, u"Mid"},
    {57, u"Mid Freq"},
    {54, u"Treble"},
    {58, u"Distortion"},
    {44, u"Pre Bass"},
    {48, u"Pre Mid-Q"},
    {50, u"Pre Mid Freq"},
    {47, u"Pre Treble"},
    {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kMeZoneMidView{kMeZoneMidBindings, 23, 24};
inline constexpr ViewRow kMeZoneBigView{kMeZoneBigBindings, 23, 24};
using MeZoneSmallUI = BareView;
using MeZoneMidUI = TableView<kMeZoneMidView>;
using MeZoneBigUI = TableView<kMeZoneBigView>;
inline constexpr ComponentViews kMeZoneViews{
    .small = &MakeView<MeZoneSmallUI>, .mid = &MakeView<MeZoneMidUI>, .big = &MakeView<MeZoneBigUI>};

inline constexpr ComponentTypeRow kMeZoneType{.typeId = 46000,
                                              .displayName = u"MeZone",
                                              .category = u"Distortion",
                                              .cidFileName = u"MeZone.cid",
                                              .pictureId = 866,
                                              .largePictureId = 881,
                                              .smallForm = 317,
                                              .midForm = 316,
                                              .bigForm = 311,
                                              .views = &kMeZoneViews};

// Mid Freq: notes 55.35 .. 111.08, 200 Hz to 5 kHz with 1 kHz at the centre; Pre Mid Freq: one octave either side
// of 500 Hz.
inline constexpr ParameterRow<DSP::Zone> kMeZoneParameters[] = {
    knob(u"Volume", u"V", &DSP::Zone::setParamVolume, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Bass", u"B", &DSP::Zone::setParamBass, SignedDecibelText<30.0f, -15.0f>),
    knob(u"Mid", u"M", &DSP::Zone::setParamMid, SignedDecibelText<30.0f, -15.0f>),
    knob(u"Mid Freq", u"MF", &DSP::Zone::setParamMidFreq, NoteFrequencyText<55.726204f, 55.35f>),
    knob(u"Treble", u"T", &DSP::Zone::setParamTreble, SignedDecibelText<30.0f, -15.0f>),
    knob(u"Distortion", u"D", &DSP::Zone::setParamDistortion, SignedDecibelText<40.0f, 0.0f>),
    knob(u"Pre Bass", u"PB", &DSP::Zone::setParamPreBass, SignedDecibelText<48.0f, -48.0f>),
    knob(u"Pre Mid-Q", u"PQ", &DSP::Zone::setParamPreMidQ),
    knob(u"Pre Mid Freq", u"PM", &DSP::Zone::setParamPreMidFreq, NoteFrequencyText<24.0f, 59.2131f>),
    knob(u"Pre Treble", u"PT", &DSP::Zone::setParamPreTreble, SignedDecibelText<40.0f, -40.0f>),
};

class MeZoneAU final : public EffectAudioStereo<DSP::Zone, kMeZoneParameters> {
public:
    void CreateParameters() override {
        EffectAudioStereo::CreateParameters();
        StampParameters(4, 12, 6, 10, 16);
    }
};

class MeZone final : public TypedComponent<kMeZoneType, MeZoneAU> {};

} // namespace MV::TAV::COMP
