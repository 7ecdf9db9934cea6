/*
 * Declares the reverb's views, its parameter table and the audio unit that ties the table to the
 * DSP class. A row pairs the DSP setter that takes the knob's value with the text that shows it.
 * The readout finds its parameter by the long name and the unit finds its switches by the short
 * id, so both strings in a row are relied on elsewhere.
 */
#pragma once
// The feedback-delay-network reverb as a rack component: a plain unit with eight programs, tone and size controls,
// freeze, width and an input mute.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/reverbs/ReverbViews.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/reverbs/FDN28Reverb.h"

#include <string>

namespace MV::TAV::COMP {

// The normal view shows the program with its name in the readout (label 60), the room and the mix; the big one adds
// the tone, the image of the tail and the freeze.
inline constexpr std::int32_t kFDN28ProgramReadout = 60;
// Has to equal the name of the selector row below, since the readout looks the parameter up by
// name and leaves label 60 untouched when it finds none.
inline constexpr char16_t kFDN28ProgramParameter[] = u"Preset";
// Control 8 chooses the program. Label 60 has no binding because ProgramReadoutView writes it
// itself, once when the controls are bound and then on a timer tick if the text has changed.
inline constexpr ViewBinding kFDN28ReverbMidBindings[] = {
    {8, u"Preset"}, {10, u"Size"}, {15, u"Damp"}, {23, u"DryWet"}, {14, u"Basstrap"}, {5, u"Mute", Binding::Switch},
};
inline constexpr ViewBinding kFDN28ReverbBigBindings[] = {
    {8, u"Preset"},
    {10, u"Size"},
    {15, u"Damp"},
    {23, u"DryWet"},
    {17, u"Eq"},
    {14, u"Basstrap"},
    {19, u"WetLevel"},
    {26, u"Source"},
    {41, u"Width"},
    {5, u"Mute", Binding::Switch},
    {3, u"Freeze", Binding::Switch},
};
inline constexpr ViewRow kFDN28ReverbMidView{kFDN28ReverbMidBindings, 40, 20};
inline constexpr ViewRow kFDN28ReverbBigView{kFDN28ReverbBigBindings, 40, 20};
using FDN28ReverbSmallUI = BareView;
using FDN28ReverbMidUI = ProgramReadoutView<kFDN28ReverbMidView, kFDN28ProgramReadout, kFDN28ProgramParameter>;
using FDN28ReverbBigUI = ProgramReadoutView<kFDN28ReverbBigView, kFDN28ProgramReadout, kFDN28ProgramParameter>;
inline constexpr ComponentViews kFDN28ReverbViews{
    .small = &MakeView<FDN28ReverbSmallUI>, .mid = &MakeView<FDN28ReverbMidUI>, .big = &MakeView<FDN28ReverbBigUI>};

// The shown name and the .cid file name differ, so neither can be derived from the other.
inline constexpr ComponentTypeRow kFDN28ReverbType{.typeId = 95000,
                                                   .displayName = u"Octaverb",
                                                   .category = u"Reverb & Delay",
                                                   .cidFileName = u"FDN28 Reverb.cid",
                                                   .pictureId = 1510,
                                                   .largePictureId = 1512,
                                                   .smallForm = 583,
                                                   .midForm = 582,
                                                   .bigForm = 577,
                                                   .views = &kFDN28ReverbViews};

// Named arrays, because a string literal can't be passed as a template argument; the ice reverb's
// table uses this one too.
inline constexpr char16_t kReverbTwoDecimals[] = u"%1.2f";
inline constexpr char16_t kReverbSignedTwoDecimals[] = u"%+1.2f";

// The program's name; the names change at the eighths of the knob's travel, so program n (at n / 7) reads as its
// own.
void FDN28ReverbProgramText(float normalised, std::u16string& out, const Component* owner);

// Source and Width read as 2x - 1, so 0.5 shows +0.00 and 0.75 shows +0.50, while the two-decimal
// rows show x itself. The selector spans 0 to kPresets - 1, which with eight programs puts program
// 3 at 3 / 7.
inline constexpr ParameterRow<DSP::FDN28Reverb> kFDN28ReverbParameters[] = {
    knob(u"Eq", u"E", &DSP::FDN28Reverb::setEq, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"Basstrap", u"B", &DSP::FDN28Reverb::setBasstrap, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"Damp", u"D", &DSP::FDN28Reverb::setDamp, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"Size", u"S", &DSP::FDN28Reverb::setSize, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    knob(u"WetLevel", u"W", &DSP::FDN28Reverb::setWetLevel, LinearText<kReverbTwoDecimals, 1.0f, 0.0f>),
    toggle(u"Freeze", u"F", &DSP::FDN28Reverb::setFreeze),
    knob(u"DryWet", u"R", &DSP::FDN28Reverb::setDryWet, PercentText),
    knob(u"Source", u"O", &DSP::FDN28Reverb::setSource, LinearText<kReverbSignedTwoDecimals, 2.0f, -1.0f>),
    toggle(u"Mute", u"U", &DSP::FDN28Reverb::setMute),
    knob(u"Width", u"I", &DSP::FDN28Reverb::setWidth, LinearText<kReverbSignedTwoDecimals, 2.0f, -1.0f>),
    selector(u"Preset", u"P", &DSP::FDN28Reverb::selectPreset, 0, DSP::FDN28Reverb::kPresets - 1,
             FDN28ReverbProgramText),
};

class FDN28ReverbAU final : public EffectAudio<DSP::FDN28Reverb, kFDN28ReverbParameters> {
public:
    void CreateParameters() override {
        // The base call comes first because it creates the parameters that the lookups below need.
        EffectAudio::CreateParameters();
        StampParameters(9, 2, 5, 13, 42);
        // F is Freeze and U is Mute; both ids must exist in the table, as the returned pointers
        // are dereferenced directly.
        FindParameterById(u"F")->SetFlags(ParameterFlag::kTwoState);
        FindParameterById(u"U")->SetFlags(ParameterFlag::kTwoState);
    }
};

class FDN28Reverb final : public TypedComponent<kFDN28ReverbType, FDN28ReverbAU> {};

} // namespace MV::TAV::COMP
