/*
 * Puts together an amplifier that picks its channel with a switch and has both a volume and a
 * master, giving eight front controls. One set of gain and tone parameters serves both channels,
 * as the table has no second set for the clean one. The switch, like each knob, passes its value
 * to a setter of DSP::TavUeberschall, and whatever the channels do differently is left to that
 * class. The views and the type row hold no sound settings.
 */
#pragma once
// The two-channel high-gain head: a lead channel of three drive triodes and a clean channel, the tone network, volume
// and master, presence in the feedback loop, and the power section's supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavUeberschall.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kUltraschallMidBindings[] = {
    {20, u"Lead Channel", Binding::Switch},
    {21, u"Gain"},
    {22, u"Bass"},
    {23, u"Middle"},
    {24, u"Treble"},
    {25, u"Presence"},
    {26, u"Volume"},
    {27, u"Master"},
};
inline constexpr ViewRow kUltraschallMidView{kUltraschallMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// Takes the same front list as the mid row, so the two views cannot drift apart on the front
// panel.
inline constexpr ViewRow kUltraschallBigView{kUltraschallMidBindings, kAmpLabelControl, kAmpPresetMenuControl,
                                             kAmpPowerBindings};
using UltraschallSmallUI = BareView;
using UltraschallMidUI = TableView<kUltraschallMidView>;
using UltraschallBigUI = TableView<kUltraschallBigView>;
inline constexpr ComponentViews kUltraschallViews{
    .small = &MakeView<UltraschallSmallUI>, .mid = &MakeView<UltraschallMidUI>, .big = &MakeView<UltraschallBigUI>};

// Three names are in use for this head: Ultraschall in the code, Ultrasonic for the display and
// the cid file, and TavUeberschall for the DSP class. Search for all three when tracing it.
inline constexpr ComponentTypeRow kUltraschallType{.typeId = 81000,
                                                   .displayName = u"Ultrasonic",
                                                   .category = u"Amps",
                                                   .cidFileName = u"Ultrasonic.cid",
                                                   .pictureId = 1364,
                                                   .largePictureId = 1375,
                                                   .smallForm = 500,
                                                   .midForm = 499,
                                                   .bigForm = 494,
                                                   .views = &kUltraschallViews};

// Lead Channel defaults to 1, so a new unit starts on the lead channel; 0 is the clean one. Middle
// goes to setParamMiddle, while the other heads here call theirs setParamMid, so a row copied from
// them will not compile unchanged. Volume and Master are separate parameters with the ids V and
// MV.
inline const ParameterRow<DSP::TavUeberschall> kUltraschallParameters[] = {
    toggle(u"Lead Channel", u"Ch", &DSP::TavUeberschall::setParamChannel).TwoState().Default(1.0f),
    knob(u"Gain", u"G", &DSP::TavUeberschall::setParamGain),
    knob(u"Bass", u"B", &DSP::TavUeberschall::setParamBass),
    knob(u"Middle", u"M", &DSP::TavUeberschall::setParamMiddle),
    knob(u"Treble", u"T", &DSP::TavUeberschall::setParamTreble),
    knob(u"Presence", u"P", &DSP::TavUeberschall::setParamPresence),
    knob(u"Volume", u"V", &DSP::TavUeberschall::setParamVolume),
    knob(u"Master", u"MV", &DSP::TavUeberschall::setParamMaster),
    knob(u"Variac", u"Var", &DSP::TavUeberschall::setParamVariac),
    knob(u"Bias", u"Bi", &DSP::TavUeberschall::setParamBias),
    knob(u"Sag", u"Sag", &DSP::TavUeberschall::setParamSag),
    knob(u"Response", u"Rsp", &DSP::TavUeberschall::setParamResponse),
    toggle(u"Mains", u"Hz", &DSP::TavUeberschall::setParamHz, MainsText).TwoState(),
};

class UltraschallAU final : public ComponentAudioAmpStereo<DSP::TavUeberschall, kUltraschallParameters> {};

// Joins the type row, and through it the three views, to the audio unit. Both have to be complete
// by this point, which is why the component comes last.
class Ultraschall final : public AmpComponent<kUltraschallType, UltraschallAU, 13> {};

} // namespace MV::TAV::COMP
