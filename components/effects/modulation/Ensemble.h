#pragma once
// The chorus and vibrato ensemble as a rack component: a plain unit with its own three-band tone stage, a vibrato
// rate that can follow the host's tempo and an LFO lamp.

#include "components/effects/common/EffectTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/modulation/TavEnsemble.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kEnsembleType{.typeId = 29000,
                                                .displayName = u"Ensemble",
                                                .category = u"Mod",
                                                .cidFileName = u"Ensemble.cid",
                                                .pictureId = 495,
                                                .largePictureId = 516,
                                                .smallForm = 150,
                                                .midForm = 36,
                                                .bigForm = 145};

// "Chorus" or "Vibrato".
void EnsembleModeText(float normalised, std::u16string& out, const Component* owner);
// The rate of pitch 22 x - 16 (3.2 to 11.6 Hz); the nearest note value while the owner's "Tempo Sync" is on.
void EnsembleVibratoRateText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::TavEnsemble> kEnsembleParameters[] = {
    toggle(u"Tempo Sync", u"TS", &DSP::TavEnsemble::setParamTempoSync).TwoState(),
    knob(u"Volume", u"Vol", &DSP::TavEnsemble::setParamVolume),
    toggle(u"Mode", u"Md", &DSP::TavEnsemble::setParamMode, EnsembleModeText).TwoState(),
    knob(u"Chorus Intens", u"CI", &DSP::TavEnsemble::setParamChorusIntens),
    knob(u"Vibrato Depth", u"VD", &DSP::TavEnsemble::setParamVibratoDepth),
    knob(u"Vibrato Rate", u"VR", &DSP::TavEnsemble::setParamVibratoRate, EnsembleVibratoRateText),
    knob(u"Bass", u"B", &DSP::TavEnsemble::setParamBass),
    knob(u"Mid", u"Mid", &DSP::TavEnsemble::setParamMid),
    knob(u"Treble", u"Trb", &DSP::TavEnsemble::setParamTreble),
    knob(u"Wet", u"Mx", &DSP::TavEnsemble::setParamMix, PercentText),
    lamp(u"Lamp", u"L", &DSP::TavEnsemble::displayLfoLamp).TwoState(),
    knob(u"Delay", u"Dly", &DSP::TavEnsemble::setParamDelay),
    knob(u"Stereo", u"S", &DSP::TavEnsemble::setParamStereo, PercentText),
};

// Only the stereo width carries a stamp.
class EnsembleAU final : public EffectAudio<DSP::TavEnsemble, kEnsembleParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        FindParameterById(u"S")->SetVersionStamp(502181003);
    }
};

class Ensemble final : public TypedComponent<kEnsembleType, EnsembleAU> {};

} // namespace MV::TAV::COMP
