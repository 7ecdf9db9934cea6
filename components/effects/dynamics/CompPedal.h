#pragma once
// The stomp-box compressor as a rack component: a plain unit with volume, sustain, attack, release and threshold.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/dynamics/DynamicsViews.h"
#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "dsp/pedals/CompressorPedal.h"

#include <atomic>

namespace MV::TAV::COMP {

// 20 log10(2 v): 0 dB at the centre, +6 dB at the top, "-Inf dB" at the bottom.
void CompPedalVolumeText(float normalised, std::u16string& out, const Component* owner);
// The attack and release times are the periods of the note frequencies the detector's time constants follow:
// 1.5 to 100 ms and 0.1 to 20 s.
void CompPedalAttackText(float normalised, std::u16string& out, const Component* owner);
void CompPedalReleaseText(float normalised, std::u16string& out, const Component* owner);

inline constexpr ParameterRow<DSP::CompressorPedal> kCompPedalParameters[] = {
    knob(u"Volume", u"V", &DSP::CompressorPedal::setParamVolume, CompPedalVolumeText),
    knob(u"Sustain", u"S", &DSP::CompressorPedal::setParamSustain),
    knob(u"Attack", u"A", &DSP::CompressorPedal::setParamAttack, CompPedalAttackText),
    knob(u"Release", u"R", &DSP::CompressorPedal::setParamRelease, CompPedalReleaseText),
    knob(u"Threshold", u"T", &DSP::CompressorPedal::setParamThreshold, SignedDecibelText<40.0f, -20.0f>),
};

class CompPedalAU final : public EffectAudio<DSP::CompressorPedal, kCompPedalParameters> {
public:
    void CreateParameters() override {
        EffectAudio::CreateParameters();
        StampParameters(5, 2, 9, 14, 25);
    }
    ControlFunction GetControlFunction() const override { return &ControlAndMeter; }

    // Any thread: the gain the compressor applied at the last control step the audio thread ran (1: no reduction,
    // and 1 while it is off).
    [[nodiscard]] float GetMeterGain() const { return meterGain.load(std::memory_order_relaxed); }

private:
    // Audio thread, once per block.
    static void ControlAndMeter(ComponentAudioBase& unit) {
        auto& self = static_cast<CompPedalAU&>(unit);
        ControlPlain(unit);
        self.meterGain.store(self.GetData().GetGain(), std::memory_order_relaxed);
    }

    std::atomic<float> meterGain{1.0f};
};

// Both views show the gain the compressor applies on meter 21; the normal view has the two knobs of the box, the
// big one adds the detector's attack, release and threshold.
[[nodiscard]] inline float CompPedalMeterLevel(const ComponentAudioBase& unit) {
    return CompressorMeterLevel(static_cast<const CompPedalAU&>(unit).GetMeterGain());
}
inline constexpr ViewBinding kCompPedalMidBindings[] = {
    {8, u"Volume"},
    {10, u"Sustain"},
};
inline constexpr ViewBinding kCompPedalBigBindings[] = {
    {8, u"Volume"}, {10, u"Sustain"}, {17, u"Attack"}, {14, u"Release"}, {19, u"Threshold"},
};
inline constexpr ViewRow kCompPedalMidView{kCompPedalMidBindings, 39, 20};
inline constexpr ViewRow kCompPedalBigView{kCompPedalBigBindings, 40, 20};
inline constexpr std::int32_t kCompPedalMeter = 21;
using CompPedalSmallUI = BareView;
using CompPedalMidUI = GainMeterView<kCompPedalMidView, kCompPedalMeter, CompPedalMeterLevel>;
using CompPedalBigUI = GainMeterView<kCompPedalBigView, kCompPedalMeter, CompPedalMeterLevel>;
inline constexpr ComponentViews kCompPedalViews{
    .small = &MakeView<CompPedalSmallUI>, .mid = &MakeView<CompPedalMidUI>, .big = &MakeView<CompPedalBigUI>};

inline constexpr ComponentTypeRow kCompPedalType{.typeId = 48000,
                                                 .displayName = u"Stomp Compressor",
                                                 .category = u"Vol",
                                                 .cidFileName = u"CompPedal.cid",
                                                 .pictureId = 863,
                                                 .largePictureId = 882,
                                                 .smallForm = 331,
                                                 .midForm = 330,
                                                 .bigForm = 325,
                                                 .views = &kCompPedalViews};

class CompPedal final : public TypedComponent<kCompPedalType, CompPedalAU> {};

} // namespace MV::TAV::COMP
