#pragma once
// The three-band distortion pedal as a rack component: stereo capable, with a power switch and six knobs.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Distortion.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kDistortionType{.typeId = 17000,
                                                  .displayName = u"Distortion",
                                                  .category = u"Distortion",
                                                  .cidFileName = u"Distortion.cid",
                                                  .pictureId = 494,
                                                  .largePictureId = 514,
                                                  .smallForm = 85,
                                                  .midForm = 84,
                                                  .bigForm = 81};

inline constexpr ParameterRow<DSP::Distortion> kDistortionParameters[] = {
    knob(u"Tone", u"tn", &DSP::Distortion::setParamTone),
    knob(u"Volume", u"vol", &DSP::Distortion::setParamVolume),
    knob(u"Distortion", u"Dst", &DSP::Distortion::setParamDrive),
    knob(u"Bass", u"Bs", &DSP::Distortion::setParamBass),
    knob(u"Mid", u"M", &DSP::Distortion::setParamMid),
    knob(u"Treble", u"T", &DSP::Distortion::setParamTreble),
};

class DistortionAU final : public EffectAudioStereo<DSP::Distortion, kDistortionParameters> {};

class Distortion final : public TypedComponent<kDistortionType, DistortionAU> {};

} // namespace MV::TAV::COMP
