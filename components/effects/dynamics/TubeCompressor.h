#pragma once
// The valve-style compressor as a rack component: a plain unit with a gain-reduction meter,
// and defaults of its own that start it as a gentle leveller.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/dynamics/DynamicsViews.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/TubeCompressor.h"

namespace MV::TAV::COMP {

// The integer part of max(1, 30 v) as "n : 1".
void TubeCompressorRatioText(float normalised, std::u16string& out, const Component* owner);

inline constexpr char16_t kDynamicFormat[] = u"%1.0f";

using TubeData = DSP::TubeCompressor;
inline constexpr ParameterRow<TubeData> kTubeCompressorParameters[] = {
    knob(u"Saturation", u"Drv", &DSP::TubeCompressor::setDrive, LinearText<kWholeDecibelFormat, 120.0f, -60.0f>),
    knob(u"Input Volume", u"In", &DSP::TubeCompressor::setInputGain, LinearText<kWholeDecibelFormat, 96.0f, -48.0f>),
    knob(u"Threshold", u"Th", &DSP::TubeCompressor::setThreshold, LinearText<kWholeDecibelFormat, 60.0f, -60.0f>)
        .Default(0.75f),
    knob(u"Ratio", u"Rt", &DSP::TubeCompressor::setRatio, TubeCompressorRatioText).Default(0.675f),
    knob(u"Knee", u"Kn", &DSP::TubeCompressor::setKnee).Default(0.25f),
    knob(u"Dynamic", u"Dyn", &DSP::TubeCompressor::setDynamic, LinearText<kDynamicFormat, 6.0f, 0.0f>).Default(0.25f),
    knob(u"Attack", u"Att", &DSP::TubeCompressor::setAttack).Default(0.0f),
    knob(u"Release", u"Rl", &DSP::TubeCompressor::setRelease).Default(0.33f),
    knob(u"Output Volume", u"Out", &DSP::TubeCompressor::setOutputGain, LinearText<kWholeDecibelFormat, 96.0f, -48.0f>),
    // The present gain of the compressor, 1 (no reduction) while it is off.
    lamp(u"Meter", u"mtr", &TubeData::GetGain, TenScaleText),
};

class TubeCompressorAU final : public EffectAudio<TubeData, kTubeCompressorParameters> {};

// Both views show the compressor's gain on meter 18. The normal view has the controls in signal order, from the
// input through the compression to the output; the big one adds saturation, knee and dynamic.
[[nodiscard]] inline float TubeCompressorMeterLevel(const ComponentAudioBase& unit) {
    return CompressorMeterLevel(DisplayValue(unit, u"Meter", 1.0f));
}
inline constexpr ViewBinding kTubeCompressorMidBindings[] = {
    {16, u"Input Volume"}, {7, u"Threshold"}, {10, u"Ratio"}, {11, u"Attack"}, {13, u"Release"}, {14, u"Output Volume"},
};
inline constexpr ViewBinding kTubeCompressorBigBindings[] = {
    {40, u"Saturation"}, {16, u"Input Volume"}, {7, u"Threshold"}, {10, u"Ratio"},         {42, u"Knee"},
    {44, u"Dynamic"},    {11, u"Attack"},       {13, u"Release"},  {14, u"Output Volume"},
};
inline constexpr ViewRow kTubeCompressorMidView{kTubeCompressorMidBindings, 23, 21};
inline constexpr ViewRow kTubeCompressorBigView{kTubeCompressorBigBindings, 23, 21};
inline constexpr std::int32_t kTubeCompressorMeter = 18;
using TubeCompressorSmallUI = BareView;
using TubeCompressorMidUI = GainMeterView<kTubeCompressorMidView, kTubeCompressorMeter, TubeCompressorMeterLevel>;
using TubeCompressorBigUI = GainMeterView<kTubeCompressorBigView, kTubeCompressorMeter, TubeCompressorMeterLevel>;
inline constexpr ComponentViews kTubeCompressorViews{.small = &MakeView<TubeCompressorSmallUI>,
                                                     .mid = &MakeView<TubeCompressorMidUI>,
                                                     .big = &MakeView<TubeCompressorBigUI>};

inline constexpr ComponentTypeRow kTubeCompressorType{.typeId = 24000,
                                                      .displayName = u"Tube Compressor",
                                                      .category = u"Vol",
                                                      .cidFileName = u"Tube Compressor.cid",
                                                      .pictureId = 491,
                                                      .largePictureId = 512,
                                                      .smallForm = 152,
                                                      .midForm = 58,
                                                      .bigForm = 151,
                                                      .views = &kTubeCompressorViews};

class TubeCompressor final : public TypedComponent<kTubeCompressorType, TubeCompressorAU> {};

} // namespace MV::TAV::COMP
