#pragma once
// The overdrive pedal as a rack component: stereo capable, with a power switch, a drive lamp and six knobs.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Zaduzuzi.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kZaduzuziType{.typeId = 15000,
                                                .displayName = u"Zaduzuzi",
                                                .category = u"Distortion",
                                                .cidFileName = u"Zaduzuzi.cid",
                                                .pictureId = 500,
                                                .largePictureId = 523,
                                                .smallForm = 75,
                                                .midForm = 74,
                                                .bigForm = 71};

// The lamp is neither stored nor offered to the host, and is not a two-state control.
inline constexpr ParameterRow<DSP::Zaduzuzi> kZaduzuziParameters[] = {
    knob(u"Volume", u"Vol", &DSP::Zaduzuzi::setParamVolume),
    knob(u"Tone", u"Tn", &DSP::Zaduzuzi::setParamTone),
    knob(u"Drive", u"Dr", &DSP::Zaduzuzi::setParamDrive),
    lamp(u"Lamp", u"Lmp", &DSP::Zaduzuzi::displayDriveLamp, OnOffText),
    knob(u"Bass", u"Bs", &DSP::Zaduzuzi::setParamBass),
    knob(u"Clean", u"Cl", &DSP::Zaduzuzi::setParamClean),
    knob(u"Bright", u"Br", &DSP::Zaduzuzi::setParamBright),
};

class ZaduzuziAU final : public EffectAudioStereo<DSP::Zaduzuzi, kZaduzuziParameters> {};

class Zaduzuzi final : public TypedComponent<kZaduzuziType, ZaduzuziAU> {};

} // namespace MV::TAV::COMP
