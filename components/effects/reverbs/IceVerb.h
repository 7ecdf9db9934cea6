/*
 * Builds the shimmer reverb from a parameter table, a bare small view, one view with controls, and
 * a stereo audio unit that needs no code of its own. The view's controls and the table's rows pair
 * up by name, so renaming a row means renaming its binding. The value texts share their
 * two-decimal format with the FDN28 reverb, which is why that header is included.
 */
#pragma once
// The shimmering reverb as a rack component: stereo capable, with colour, ice, size, mix and an input mute.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/reverbs/FDN28Reverb.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/reverbs/IceVerb.h"

namespace MV::TAV::COMP {

// One view; "Stereo" is set by the rack's stereo operations, not here.
inline constexpr ViewBinding kIceVerbMidBindings[] = {
    {8, u"Color"}, {10, u"Ice"}, {16, u"Size"}, {23, u"Mix"}, {48, u"Mute", Binding::Switch},
};
inline constexpr ViewRow kIceVerbMidView{kIceVerbMidBindings, 39, 20};
using IceVerbSmallUI = BareView;
using IceVerbMidUI = TableView<kIceVerbMidView>;
// No .big entry is given, which agrees with bigForm = 0 in the type row.
inline constexpr ComponentViews kIceVerbViews{.small = &MakeView<IceVerbSmallUI>, .mid = &MakeView<IceVerbMidUI>};

inline constexpr ComponentTypeRow kIceVerbType{.typeId = 97000,
                                               .displayName = u"IceVerb",
                                               .category = u"Reverb & Delay",
                                               .cidFileName = u"Ice Verb.cid",
                                               .pictureId = 1515,
                                               .largePictureId = 1514,
                                               .smallForm = 8,
                                               .midForm = 6,
                                               .bigForm = 0,
                                               .views = &kIceVerbViews};

// Colour, ice and size read as the knob position itself, 0.25 as "0.25", while the mix reads in
// percent.
inline constexpr ParameterRow<DSP::IceVerb> kIceVerbParameters[] = {
    knob(u"Color", u"C", &DSP::IceVerb::setParamColor, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"Ice", u"I", &DSP::IceVerb::setParamIce, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"Size", u"S", &DSP::IceVerb::setParamSize, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"Mix", u"M", &DSP::IceVerb::setParamMix, PercentText),
    toggle(u"Mute", u"U", &DSP::IceVerb::setParamInputMute),
};

// Stereo has no row in the table; it comes with EffectAudioStereo, where the FDN28 reverb uses the
// plain EffectAudio.
class IceVerbAU final : public EffectAudioStereo<DSP::IceVerb, kIceVerbParameters> {};

class IceVerb final : public TypedComponent<kIceVerbType, IceVerbAU> {};

} // namespace MV::TAV::COMP
