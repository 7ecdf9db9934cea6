/*
 * Makes the DSP::Distortion effect a rack component with no code of its own beyond tables and two
 * empty classes. The parameter table feeds DistortionAU, the binding tables feed the views, and
 * the type row brings the views together with the component's ids and pictures. Parameter names
 * join the tables, so renaming a knob means changing its row and both binding tables together.
 */
#pragma once
// The three-band distortion pedal as a rack component: stereo capable, with a power switch and six knobs.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/Distortion.h"

namespace MV::TAV::COMP {

// The normal view is the pedal's three knobs; the big one adds the three-band equaliser and the stereo switch.
inline constexpr ViewBinding kDistortionMidBindings[] = {
    {4, u"Tone"},
    {10, u"Distortion"},
    {7, u"Volume"},
};
// The order differs from the normal view, but the pairs stay the same: "Volume" is 7 and "Tone" is
// 4 in both.
inline constexpr ViewBinding kDistortionBigBindings[] = {
    {7, u"Volume"},
    {4, u"Tone"},
    {10, u"Distortion"},
    {16, u"Bass"},
    {14, u"Mid"},
    {18, u"Treble"},
    {64, u"Stereo", Binding::Switch},
};
inline constexpr ViewRow kDistortionMidView{kDistortionMidBindings, 31, 5};
inline constexpr ViewRow kDistortionBigView{kDistortionBigBindings, 26, 5};
using DistortionSmallUI = BareView;
using DistortionMidUI = TableView<kDistortionMidView>;
using DistortionBigUI = TableView<kDistortionBigView>;
inline constexpr ComponentViews kDistortionViews{
    .small = &MakeView<DistortionSmallUI>, .mid = &MakeView<DistortionMidUI>, .big = &MakeView<DistortionBigUI>};

// The type row keeps only the address of kDistortionViews, which therefore has to be an object
// that lives as long as the program, as a namespace-level constant does.
inline constexpr ComponentTypeRow kDistortionType{.typeId = 17000,
                                                  .displayName = u"Distortion",
                                                  .category = u"Distortion",
                                                  .cidFileName = u"Distortion.cid",
                                                  .pictureId = 494,
                                                  .largePictureId = 514,
                                                  .smallForm = 85,
                                                  .midForm = 84,
                                                  .bigForm = 81,
                                                  .views = &kDistortionViews};

// The "Distortion" knob calls setParamDrive. The DSP prefix is needed throughout, because this
// namespace has a Distortion class of its own further down.
inline constexpr ParameterRow<DSP::Distortion> kDistortionParameters[] = {
    knob(u"Tone", u"tn", &DSP::Distortion::setParamTone),
    knob(u"Volume", u"vol", &DSP::Distortion::setParamVolume),
    knob(u"Distortion", u"Dst", &DSP::Distortion::setParamDrive),
    knob(u"Bass", u"Bs", &DSP::Distortion::setParamBass),
    knob(u"Mid", u"M", &DSP::Distortion::setParamMid),
    knob(u"Treble", u"T", &DSP::Distortion::setParamTreble),
};

// Unlike CatAU and DemonAU, this class does not override CreateParameters, so it adds no stamp of
// its own.
class DistortionAU final : public EffectAudioStereo<DSP::Distortion, kDistortionParameters> {};

class Distortion final : public TypedComponent<kDistortionType, DistortionAU> {};

} // namespace MV::TAV::COMP
