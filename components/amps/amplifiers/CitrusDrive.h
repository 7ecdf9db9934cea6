/*
 * Joins the model's setters to named parameters, and those names to the controls of a normal and a
 * big face. The type row collects the views for the catalogue, while the unit class takes the
 * parameter table and the front class takes the row, the unit and a cabinet number. Most edits are
 * therefore table edits, with the names kept equal on both sides.
 */
#pragma once
// The single-channel head with the stepped filter control: gain, bass and treble, the five-position filter, master
// and presence, and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavOrange.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kCitrusDriveMidBindings[] = {
    {20, u"Gain"}, {21, u"Bass"}, {22, u"Treble"}, {23, u"Filter"}, {24, u"Presence"}, {25, u"Master"},
};
// Presence sits at 24 and Master at 25, the reverse of their order in the parameter table;
// bindings go by name, so the two orders are independent.
inline constexpr ViewBinding kCitrusDriveBigBindings[] = {
    {20, u"Gain"}, {21, u"Bass"}, {22, u"Treble"}, {23, u"Filter"}, {24, u"Presence"}, {25, u"Master"},
};
inline constexpr ViewRow kCitrusDriveMidView{kCitrusDriveMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// The fourth entry adds the rear-panel controls, which the normal view leaves out.
inline constexpr ViewRow kCitrusDriveBigView{kCitrusDriveBigBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                             kAmpPowerBindings};
using CitrusDriveSmallUI = BareView;
using CitrusDriveMidUI = TableView<kCitrusDriveMidView>;
using CitrusDriveBigUI = TableView<kCitrusDriveBigView>;
inline constexpr ComponentViews kCitrusDriveViews{
    .small = &MakeView<CitrusDriveSmallUI>, .mid = &MakeView<CitrusDriveMidUI>, .big = &MakeView<CitrusDriveBigUI>};

// The three form numbers belong to the small, normal and big faces, and the ids bound above must
// exist on the matching form.
inline constexpr ComponentTypeRow kCitrusDriveType{.typeId = 80000,
                                                   .displayName = u"Citrus",
                                                   .category = u"Amps",
                                                   .cidFileName = u"Citrus.cid",
                                                   .pictureId = 1356,
                                                   .largePictureId = 1366,
                                                   .smallForm = 493,
                                                   .midForm = 492,
                                                   .bigForm = 487,
                                                   .views = &kCitrusDriveViews};

// Filter is an ordinary knob row, without the position range and text function that a selector row
// such as the jazz amplifier's Effect carries.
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

// The last argument is the matched cabinet's number, which SetupCompanion passes on.
class CitrusDrive final : public AmpComponent<kCitrusDriveType, CitrusDriveAU, 17> {};

} // namespace MV::TAV::COMP
