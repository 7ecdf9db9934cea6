#pragma once
// The metal distortion pedal as a rack component: stereo capable, with a power switch, a four-band post
// equaliser with a sweepable mid and a pre-distortion voicing of bass, treble and a sweepable mid.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Zone.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kMeZoneType{.typeId = 46000,
                                              .displayName = u"MeZone",
                                              .category = u"Distortion",
                                              .cidFileName = u"MeZone.cid",
                                              .pictureId = 866,
                                              .largePictureId = 881,
                                              .smallForm = 317,
                                              .midForm = 316,
                                              .bigForm = 311};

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
