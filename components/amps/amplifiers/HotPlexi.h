/*
 * Describes a head with two volumes through constant tables and adds no processing code of its
 * own. Parameter changes reach the model through the setters in the table; the cabinet's response
 * takes a separate path, through ApplySettings in the shared unit. Both faces refer to parameters
 * by long name.
 */
#pragma once
// The hot-rodded plexiglass head: two interacting channel volumes, the three-knob tone stack, presence, and the
// power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavModPlexi.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kHotPlexiMidBindings[] = {
    {20, u"Volume I"}, {21, u"Volume II"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"},
};
// The same six controls as on the normal face; what sets the big face apart is the power list
// added in its view row.
inline constexpr ViewBinding kHotPlexiBigBindings[] = {
    {20, u"Volume I"}, {21, u"Volume II"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"},
};
inline constexpr ViewRow kHotPlexiMidView{kHotPlexiMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// Of the names in the power list, Stereo has no row in this type's own table; the other five do.
inline constexpr ViewRow kHotPlexiBigView{kHotPlexiBigBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                          kAmpPowerBindings};
using HotPlexiSmallUI = BareView;
using HotPlexiMidUI = TableView<kHotPlexiMidView>;
using HotPlexiBigUI = TableView<kHotPlexiBigView>;
inline constexpr ComponentViews kHotPlexiViews{
    .small = &MakeView<HotPlexiSmallUI>, .mid = &MakeView<HotPlexiMidUI>, .big = &MakeView<HotPlexiBigUI>};

// Shown as Hot Plex but tied to a file called Plexi.cid, so the two names have to be kept apart
// when either is edited.
inline constexpr ComponentTypeRow kHotPlexiType{.typeId = 91000,
                                                .displayName = u"Hot Plex",
                                                .category = u"Amps",
                                                .cidFileName = u"Plexi.cid",
                                                .pictureId = 1084,
                                                .largePictureId = 741,
                                                .smallForm = 568,
                                                .midForm = 567,
                                                .bigForm = 562,
                                                .views = &kHotPlexiViews};

inline const ParameterRow<DSP::TavModPlexi> kHotPlexiParameters[] = {
    knob(u"Volume I", u"V1", &DSP::TavModPlexi::setParamVolume1),
    knob(u"Volume II", u"V2", &DSP::TavModPlexi::setParamVolume2),
    knob(u"Bass", u"B", &DSP::TavModPlexi::setParamBass),
    knob(u"Middle", u"M", &DSP::TavModPlexi::setParamMid),
    knob(u"Treble", u"T", &DSP::TavModPlexi::setParamTreble),
    knob(u"Presence", u"P", &DSP::TavModPlexi::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavModPlexi::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavModPlexi::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavModPlexi::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavModPlexi::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavModPlexi::setParamHz, MainsText).TwoState(),
};

// Empty because the template does the work: at control time it applies a pending cabinet response
// to both model instances, then runs their control processing.
class HotPlexiAU final : public ComponentAudioAmpStereo<DSP::TavModPlexi, kHotPlexiParameters> {};

// Cabinet 12 is the companion; its crossfade and air start at 0 and its master volume at 0.5.
class HotPlexi final : public AmpComponent<kHotPlexiType, HotPlexiAU, 12> {};

} // namespace MV::TAV::COMP
