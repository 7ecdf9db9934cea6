/*
 * Defines a bass amplifier with a much larger control set than the guitar heads and no power
 * section parameters. The mid view shows the ten front controls; the big one repeats them and adds
 * the graphic equaliser and a stereo switch. All 21 parameters have a control in the big view, so
 * it is the complete one, and the equaliser can be reached in no other view bound here. As in the
 * other heads, names join controls to parameters and setter pointers join parameters to the DSP
 * object.
 */
#pragma once
// The valve bass head: gain with its bright, ultra-lo and ultra-hi switches, drive, volume, the tone controls with a
// sweepable middle, and the nine-band graphic equaliser with its own volume (on from the start). No supply knobs.

#include "components/amps/amplifiers/AmpAudio.h"
#include "dsp/amps/TavSVT.h"

namespace MV::TAV::COMP {

// The normal view is the front panel in signal order; the big one adds the rear panel.
inline constexpr ViewBinding kSVTMidBindings[] = {
    {20, u"Bright", Binding::Switch},
    {21, u"Ultra Lo", Binding::Switch},
    {22, u"Ultra Hi", Binding::Switch},
    {23, u"Gain"},
    {24, u"Bass"},
    {25, u"Middle"},
    {26, u"Mid Frequency"},
    {27, u"Treble"},
    {28, u"Drive"},
    {29, u"Volume"},
};
// Control numbers are not list positions and leave gaps: 20 to 29 are the front panel, 50 to 60
// the equaliser and 65 the stereo switch. The first ten entries repeat the mid list and have to be
// kept equal to it by hand. Stereo is the one name here without a row in kSVTParameters, so do not
// look for its setter there.
inline constexpr ViewBinding kSVTBigBindings[] = {
    {20, u"Bright", Binding::Switch},
    {21, u"Ultra Lo", Binding::Switch},
    {22, u"Ultra Hi", Binding::Switch},
    {23, u"Gain"},
    {24, u"Bass"},
    {25, u"Middle"},
    {26, u"Mid Frequency"},
    {27, u"Treble"},
    {28, u"Drive"},
    {29, u"Volume"},
    {50, u"Graphic", Binding::Switch},
    {51, u"40 Hz"},
    {52, u"90 Hz"},
    {53, u"180 Hz"},
    {54, u"300 Hz"},
    {55, u"500 Hz"},
    {56, u"1 kHz"},
    {57, u"2 kHz"},
    {58, u"4 kHz"},
    {59, u"10 kHz"},
    {60, u"Graphic Volume"},
    {65, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kSVTMidView{kSVTMidBindings, kAmpLabelControl, kAmpPresetMenuControl};
// Has no fourth argument, unlike the big rows of the other heads: the table below has no Variac,
// Bias, Sag, Response or Mains for power bindings to refer to.
inline constexpr ViewRow kSVTBigView{kSVTBigBindings, kAmpLabelControl, kAmpPresetMenuControl};
using SVTSmallUI = BareView;
using SVTMidUI = TableView<kSVTMidView>;
using SVTBigUI = TableView<kSVTBigView>;
inline constexpr ComponentViews kSVTViews{
    .small = &MakeView<SVTSmallUI>, .mid = &MakeView<SVTMidUI>, .big = &MakeView<SVTBigUI>};

inline constexpr ComponentTypeRow kSVTType{.typeId = 54000,
                                           .displayName = u"Bass Pro",
                                           .category = u"Amps",
                                           .cidFileName = u"SVT.cid",
                                           .pictureId = 868,
                                           .largePictureId = 876,
                                           .smallForm = 352,
                                           .midForm = 351,
                                           .bigForm = 346,
                                           .views = &kSVTViews};

// Being constexpr, the table accepts only rows that can be built at compile time. Graphic defaults
// to 1, which is on, though the mid view has no control for it. The ids G1 to G9 number the bands
// from low to high in step with controls 51 to 59: 180 Hz is G3 and control 53. Plain G is Gain,
// and GE and GV are the equaliser's switch and volume.
inline constexpr ParameterRow<DSP::TavSVT> kSVTParameters[] = {
    knob(u"Gain", u"G", &DSP::TavSVT::setParamGain),
    toggle(u"Bright", u"Br", &DSP::TavSVT::setParamBright).TwoState(),
    toggle(u"Ultra Lo", u"UL", &DSP::TavSVT::setParamUltraLo).TwoState(),
    toggle(u"Ultra Hi", u"UH", &DSP::TavSVT::setParamUltraHi).TwoState(),
    knob(u"Drive", u"D", &DSP::TavSVT::setParamDrive),
    knob(u"Volume", u"V", &DSP::TavSVT::setParamVolume),
    knob(u"Bass", u"B", &DSP::TavSVT::setParamBass),
    knob(u"Middle", u"M", &DSP::TavSVT::setParamMid),
    knob(u"Mid Frequency", u"MF", &DSP::TavSVT::setParamMidFreq),
    knob(u"Treble", u"T", &DSP::TavSVT::setParamTreble),
    toggle(u"Graphic", u"GE", &DSP::TavSVT::setParamGraphicOn).TwoState().Default(1.0f),
    knob(u"Graphic Volume", u"GV", &DSP::TavSVT::setParamGraphicVolume),
    knob(u"40 Hz", u"G1", &DSP::TavSVT::setParamGraphic40Hz),
    knob(u"90 Hz", u"G2", &DSP::TavSVT::setParamGraphic90Hz),
    knob(u"180 Hz", u"G3", &DSP::TavSVT::setParamGraphic180Hz),
    knob(u"300 Hz", u"G4", &DSP::TavSVT::setParamGraphic300Hz),
    knob(u"500 Hz", u"G5", &DSP::TavSVT::setParamGraphic500Hz),
    knob(u"1 kHz", u"G6", &DSP::TavSVT::setParamGraphic1kHz),
    knob(u"2 kHz", u"G7", &DSP::TavSVT::setParamGraphic2kHz),
    knob(u"4 kHz", u"G8", &DSP::TavSVT::setParamGraphic4kHz),
    knob(u"10 kHz", u"G9", &DSP::TavSVT::setParamGraphic10kHz),
};

// The table is passed as an object, not copied, so the unit refers to the same rows wherever this
// header is included.
class SVTAU final : public ComponentAudioAmpStereo<DSP::TavSVT, kSVTParameters> {};

// A bass amplifier, quieter with a guitar's range: its cabinet plays 2 dB up.
class SVT final : public AmpComponent<kSVTType, SVTAU, 11> {};

} // namespace MV::TAV::COMP
