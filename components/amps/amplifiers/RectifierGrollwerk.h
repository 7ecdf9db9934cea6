#pragma once
// The three-mode high-gain head: gain, the four-capacitor tone stack, master and presence, its three modes (starting in
// the third), and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavRectifierGrWk.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kRectifierGrollwerkType{.typeId = 96000,
                                                          .displayName = u"Brandwerk",
                                                          .category = u"Amps",
                                                          .cidFileName = u"Zodivezar mk2.cid",
                                                          .pictureId = 498,
                                                          .largePictureId = 520,
                                                          .smallForm = 593,
                                                          .midForm = 592,
                                                          .bigForm = 587};

inline const ParameterRow<DSP::TavRectifierGrWk> kRectifierGrollwerkParameters[] = {
    knob(u"Gain", u"G", &DSP::TavRectifierGrWk::setParamGain),
    knob(u"Bass", u"B", &DSP::TavRectifierGrWk::setParamBass),
    knob(u"Middle", u"M", &DSP::TavRectifierGrWk::setParamMid),
    knob(u"Treble", u"T", &DSP::TavRectifierGrWk::setParamTreble),
    knob(u"Master", u"MV", &DSP::TavRectifierGrWk::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavRectifierGrWk::setParamPresence),
    selector(u"Mode", u"Md", &DSP::TavRectifierGrWk::setParamMode, 0, 2, GrollwerkModeText).Default(2.0f),
    knob(u"Variac", u"Var", &DSP::TavRectifierGrWk::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavRectifierGrWk::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavRectifierGrWk::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavRectifierGrWk::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavRectifierGrWk::setParamHz, MainsText).TwoState(),
};

class RectifierGrollwerkAU final
    : public ComponentAudioAmpStereo<DSP::TavRectifierGrWk, kRectifierGrollwerkParameters> {};

class RectifierGrollwerk final : public AmpComponent<kRectifierGrollwerkType, RectifierGrollwerkAU, 1> {};

} // namespace MV::TAV::COMP
