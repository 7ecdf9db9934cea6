#pragma once
// The solid-state jazz combo: volume, the tone stack with its bright switch, and the ensemble as vibrato or chorus
// with its rate and depth. No valves, so no supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/JazzAmp.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kJazzAmpType{.typeId = 49000,
                                               .displayName = u"Jazz Amp",
                                               .category = u"Amps",
                                               .cidFileName = u"JazzAmp.cid",
                                               .pictureId = 864,
                                               .largePictureId = 879,
                                               .smallForm = 337,
                                               .midForm = 336,
                                               .bigForm = 98};

inline constexpr ParameterRow<DSP::JazzAmp> kJazzAmpParameters[] = {
    knob(u"Volume", u"V", &DSP::JazzAmp::setParamVolume),
    knob(u"Bass", u"B", &DSP::JazzAmp::setParamBass),
    knob(u"Middle", u"M", &DSP::JazzAmp::setParamMid),
    knob(u"Treble", u"T", &DSP::JazzAmp::setParamTreble),
    toggle(u"Bright", u"Br", &DSP::JazzAmp::setParamBright).TwoState(),
    selector(u"Effect", u"Fx", &DSP::JazzAmp::setParamVibChorSwitch, 0, 2, JazzEffectText).Default(1.0f),
    knob(u"Rate", u"Rt", &DSP::JazzAmp::setParamRate),
    knob(u"Depth", u"Dpt", &DSP::JazzAmp::setParamDepth),
};

class JazzAmpAU final : public ComponentAudioAmpStereo<DSP::JazzAmp, kJazzAmpParameters> {};

class JazzAmp final : public AmpComponent<kJazzAmpType, JazzAmpAU, 23> {};

} // namespace MV::TAV::COMP
