#pragma once
// The resonant four-pole filter as a rack component: a plain unit whose slope blends two poles into four and whose
// mode blends low-pass through band-pass to high-pass. It has no big view.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/filters/FilterTexts.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/filters/FourPoleFilter.h"

namespace MV::TAV::COMP {

// One view: frequency, resonance, slope and mode.
inline constexpr ViewBinding kProFilterMidBindings[] = {
    {53, u"Frequency"},
    {54, u"Resonance"},
    {55, u"Slope"},
    {56, u"Mode"},
};
inline constexpr ViewRow kProFilterMidView{kProFilterMidBindings, 31, 16};
using ProFilterSmallUI = BareView;
using ProFilterMidUI = TableView<kProFilterMidView>;
inline constexpr ComponentViews kProFilterViews{.small = &MakeView<ProFilterSmallUI>, .mid = &MakeView<ProFilterMidUI>};

inline constexpr ComponentTypeRow kProFilterType{.typeId = 64000,
                                                 .displayName = u"Pro-Filter",
                                                 .category = u"EQ",
                                                 .cidFileName = u"ProFilter.cid",
                                                 .pictureId = 993,
                                                 .largePictureId = 994,
                                                 .smallForm = 412,
                                                 .midForm = 411,
                                                 .bigForm = 0,
                                                 .views = &kProFilterViews};

inline constexpr char16_t kProFilterResonanceFormat[] = u"%1.2f";

// Cutoff: notes 31.35 .. 123.08, 50 Hz to 10 kHz.
inline constexpr ParameterRow<DSP::FourPoleFilter> kProFilterParameters[] = {
    knob(u"Frequency", u"F", &DSP::FourPoleFilter::setParamCutOff, NoteFrequencyText<91.7263f, 31.35f>),
    knob(u"Resonance", u"g", &DSP::FourPoleFilter::setParamResonance,
         LinearText<kProFilterResonanceFormat, 1.0f, 0.0f>),
    knob(u"Slope", u"s", &DSP::FourPoleFilter::setParamCrossFade24, PoleBlendText),
    knob(u"Mode", u"b", &DSP::FourPoleFilter::setParamCrossFadeLBH, ModeBlendText),
};

class ProFilterAU final : public EffectAudio<DSP::FourPoleFilter, kProFilterParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(5, 10, 12, 12, 25);
    }
};

class ProFilter final : public TypedComponent<kProFilterType, ProFilterAU> {};

} // namespace MV::TAV::COMP
