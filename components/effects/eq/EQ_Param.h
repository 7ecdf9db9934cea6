#pragma once
// The two-band parametric equaliser as a rack component: a plain unit with a volume and two peaking bands of
// adjustable frequency, gain and width, and the response curve its views draw.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "components/framework/ComponentType.h"
#include "dsp/filters/EQ_Param.h"

namespace MV::TAV::COMP {

// The normal view shows the curve and the volume, the big one adds each band's frequency, gain and width.
inline constexpr ViewBinding kEQ_ParamMidBindings[] = {{92, u"Volume"}};
inline constexpr ViewBinding kEQ_ParamBigBindings[] = {
    {92, u"Volume"},  {102, u"Freq 1"}, {105, u"Freq 2"}, {103, u"Gain 1"},
    {104, u"Gain 2"}, {106, u"Q 1"},    {107, u"Q 2"},
};
inline constexpr ViewRow kEQ_ParamMidView{kEQ_ParamMidBindings, 23, 20};
inline constexpr ViewRow kEQ_ParamBigView{kEQ_ParamBigBindings, 23, 20};
using EQ_ParamSmallUI = BareView;
using EQ_ParamMidUI = CurveEqView<kEQ_ParamMidView, CurveHostBinding::On>;
using EQ_ParamBigUI = CurveEqView<kEQ_ParamBigView, CurveHostBinding::Off>;
inline constexpr ComponentViews kEQ_ParamViews{
    .small = &MakeView<EQ_ParamSmallUI>, .mid = &MakeView<EQ_ParamMidUI>, .big = &MakeView<EQ_ParamBigUI>};

inline constexpr ComponentTypeRow kEQ_ParamType{.typeId = 26000,
                                                .displayName = u"EQ Parametric",
                                                .category = u"EQ",
                                                .cidFileName = u"EQ_Parametric.cid",
                                                .pictureId = 689,
                                                .largePictureId = 699,
                                                .smallForm = 160,
                                                .midForm = 159,
                                                .bigForm = 163,
                                                .views = &kEQ_ParamViews};

inline constexpr char16_t kTwoDecimalsFormat[] = u"%1.2f";

// The band frequencies run from 20 Hz to 20 kHz, a note scale over the whole audible range: "  20 Hz". Told for
// a component only; without one the text stays as it was.
void EQ_ParamFrequencyText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::EQ_Param> kEQ_ParamParameters[] = {
    knob(u"Volume", u"Vol", &DSP::EQ_Param::setVolume, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Freq 1", u"F1", &DSP::EQ_Param::setFreq_1, EQ_ParamFrequencyText).Default(0.4f),
    knob(u"Gain 1", u"G1", &DSP::EQ_Param::setGain_1, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Q 1", u"Q1", &DSP::EQ_Param::setBandwidth_1, LinearText<kTwoDecimalsFormat, 1.0f, 0.0f>),
    knob(u"Freq 2", u"F2", &DSP::EQ_Param::setFreq_2, EQ_ParamFrequencyText).Default(0.6f),
    knob(u"Gain 2", u"G2", &DSP::EQ_Param::setGain_2, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Q 2", u"Q2", &DSP::EQ_Param::setBandwidth_2, LinearText<kTwoDecimalsFormat, 1.0f, 0.0f>),
};

class EQ_ParamAU final : public CurveEqualizerAudio<DSP::EQ_Param, kEQ_ParamParameters> {
public:
    void GetResponseCurve(int* columns, int width, int height) override {
        DrawCurve(columns, width, height, CurveColumn::Second, FixedRangeMagnitude{});
    }
};

class EQ_Param final : public TypedComponent<kEQ_ParamType, EQ_ParamAU> {};

} // namespace MV::TAV::COMP
