#pragma once
// The single-channel head with the stepped filter control: gain, bass and treble, the five-position filter, master
// and presence, and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavOrange.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kCitrusDriveType{.typeId = 80000,
                                                   .displayName = u"Citrus",
                                                   .category = u"Amps",
                                                   .cidFileName = u"Citrus.cid",
                                                   .pictureId = 1356,
                                                   .largePictureId = 1366,
                                                   .smallForm = 493,
                                                   .midForm = 492,
                                                   .bigForm = 487};

inline const ParameterRow<DSP::TavOrange> kCitrusDriveParameters[] = {
    knob(u"Gain", u"G", &DSP::TavOrange::setParamGain),
    knob(u"Bass", u"B", &DSP::TavOrange::setParamBass),
    knob(u"Treble", u"T", &DSP::TavOrange::setParamTreble),
    knob(u"Filter", u"F", &DSP::TavOrange::setParamFAC),
    knob(u"Master", u"MV", &DSP::TavOrange::setParamMaster),
    knob(u"Presence", u"P", &DSP::TavOrange::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavOrange::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavOrange::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavOrange::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavOrange::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavOrange::setParamHz, MainsText).TwoState(),
};

class CitrusDriveAU final : public ComponentAudioAmpStereo<DSP::TavOrange, kCitrusDriveParameters> {};

class CitrusDrive final : public AmpComponent<kCitrusDriveType, CitrusDriveAU, 17> {};

} // namespace MV::TAV::COMP
