/*
 * Describes the amplifier with the fewest front controls in this group: two volumes and a single
 * tone knob, with no separate bass, middle, treble, presence or master. The eight parameters split
 * into these three and five for the power section, and only the big view has bindings for the
 * latter. Each value goes to a setter of DSP::TavTweedLux through its row in the parameter table.
 */
#pragma once
// The small tweed combo: bright and normal volumes, one tone knob, and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavTweedLux.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kTweedLuxMidBindings[] = {
    {20, u"Bright Volume"},
    {21, u"Normal Volume"},
    {22, u"Tone"},
};
// Control numbers have a meaning only within one head's forms: 22 is Tone here but Bass in Plexi.
// Do not carry a binding over from another head by its number.
inline constexpr ViewRow kTweedLuxMidView{kTweedLuxMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kTweedLuxBigView{kTweedLuxMidBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                          kAmpPowerBindings};
using TweedLuxSmallUI = BareView;
using TweedLuxMidUI = TableView<kTweedLuxMidView>;
using TweedLuxBigUI = TableView<kTweedLuxBigView>;
inline constexpr ComponentViews kTweedLuxViews{
    .small = &MakeView<TweedLuxSmallUI>, .mid = &MakeView<TweedLuxMidUI>, .big = &MakeView<TweedLuxBigUI>};

inline constexpr ComponentTypeRow kTweedLuxType{.typeId = 79000,
                                                .displayName = u"Tweed Delight",
                                                .category = u"Amps",
                                                .cidFileName = u"Tweed Delight.cid",
                                                .pictureId = 1363,
                                                .largePictureId = 1374,
                                                .smallForm = 486,
                                                .midForm = 485,
                                                .bigForm = 480,
                                                .views = &kTweedLuxViews};

// The two volumes have separate setters and ids, BV and NV, so neither stands in for the other.
// Mains is a two-state toggle that passes MainsText to show its states, where the plain switches
// of other heads pass no text function.
inline const ParameterRow<DSP::TavTweedLux> kTweedLuxParameters[] = {
    knob(u"Bright Volume", u"BV", &DSP::TavTweedLux::setParamVolBright),
    knob(u"Normal Volume", u"NV", &DSP::TavTweedLux::setParamVolNormal),
    knob(u"Tone", u"Tn", &DSP::TavTweedLux::setParamTone),
    knob(u"Variac", u"Var", &DSP::TavTweedLux::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavTweedLux::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavTweedLux::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavTweedLux::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavTweedLux::setParamHz, MainsText).TwoState(),
};

// The order of the arguments is fixed by the base: the DSP class first, then the table whose rows
// are typed for that class.
class TweedLuxAU final : public ComponentAudioAmpStereo<DSP::TavTweedLux, kTweedLuxParameters> {};

class TweedLux final : public AmpComponent<kTweedLuxType, TweedLuxAU, 19> {};

} // namespace MV::TAV::COMP
