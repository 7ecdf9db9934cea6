/*
 * Defines an amplifier with two volume controls and neither a master nor a high-gain switch, which
 * leaves six controls on the front panel. A control refers to its parameter by name, and that
 * parameter's row holds the DSP::TavPlexi setter that receives the value. The small view is a
 * BareView without any bindings from here, the mid view takes the front list, and the big view
 * adds the shared power bindings.
 */
#pragma once
// The four-input plexiglass head: the volumes of its two channels, the tone stack and presence, and the power
// section's supply knobs; no master.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavPlexi.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kPlexiMidBindings[] = {
    {20, u"Volume I"}, {21, u"Volume II"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"},
};
// Holds the same six entries as the mid list in an array of its own, so a control added to the
// front panel has to be entered in both lists to appear in both views.
inline constexpr ViewBinding kPlexiBigBindings[] = {
    {20, u"Volume I"}, {21, u"Volume II"}, {22, u"Bass"}, {23, u"Middle"}, {24, u"Treble"}, {25, u"Presence"},
};
inline constexpr ViewRow kPlexiMidView{kPlexiMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
inline constexpr ViewRow kPlexiBigView{kPlexiBigBindings, kAmpLabelControl, kAmpPresetMenuControl, kAmpPowerBindings};
using PlexiSmallUI = BareView;
using PlexiMidUI = TableView<kPlexiMidView>;
using PlexiBigUI = TableView<kPlexiBigView>;
inline constexpr ComponentViews kPlexiViews{
    .small = &MakeView<PlexiSmallUI>, .mid = &MakeView<PlexiMidUI>, .big = &MakeView<PlexiBigUI>};

// The form numbers follow no size order: mid is 298 while small and big are 289 and 290, so none
// can be worked out from another.
inline constexpr ComponentTypeRow kPlexiType{.typeId = 34000,
                                             .displayName = u"Plex",
                                             .category = u"Amps",
                                             .cidFileName = u"Plexi.cid",
                                             .pictureId = 740,
                                             .largePictureId = 741,
                                             .smallForm = 289,
                                             .midForm = 298,
                                             .bigForm = 290,
                                             .views = &kPlexiViews};

// The rows from Variac to Mains have no entry in the two lists above; controls for the power
// section come in through kAmpPowerBindings, in the big view only.
inline const ParameterRow<DSP::TavPlexi> kPlexiParameters[] = {
    knob(u"Volume I", u"V1", &DSP::TavPlexi::setParamVolume1),
    knob(u"Volume II", u"V2", &DSP::TavPlexi::setParamVolume2),
    knob(u"Bass", u"B", &DSP::TavPlexi::setParamBass),
    knob(u"Middle", u"M", &DSP::TavPlexi::setParamMid),
    knob(u"Treble", u"T", &DSP::TavPlexi::setParamTreble),
    knob(u"Presence", u"P", &DSP::TavPlexi::setParamPresence),
    knob(u"Variac", u"Var", &DSP::TavPlexi::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavPlexi::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavPlexi::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavPlexi::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavPlexi::setParamHz, MainsText).TwoState(),
};

class PlexiAU final : public ComponentAudioAmpStereo<DSP::TavPlexi, kPlexiParameters> {};

class Plexi final : public AmpComponent<kPlexiType, PlexiAU, 16> {};

} // namespace MV::TAV::COMP
