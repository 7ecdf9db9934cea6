// The equalisers, the multimode filter, the wahs and the auto filter.

#include "../support/EffectRegistry.h"
#include "dsp/filters/AutoFilter.h"
#include "dsp/filters/CustomEQ.h"
#include "dsp/filters/EQ_Graphic.h"
#include "dsp/filters/EQ_Param.h"
#include "dsp/filters/EQ_Shelf.h"
#include "dsp/filters/FourPoleFilter.h"
#include "dsp/filters/TalkWah.h"
#include "dsp/filters/TavBaby.h"
#include "dsp/filters/WahQuillo.h"
#include "dsp/filters/WahWah.h"

namespace MV::DSP::Test {
namespace {

// For effects whose parameters are not all `void (float)` members: each setter is a function of the effect.
template <class T>
class FunctionHarness final : public EffectHarness {
public:
    using Setter = std::function<void(T&, float)>;
    // Default-constructs the effect, so T must allow that, and takes over the setter list by move.
    // The harness owns both from here on.
    explicit FunctionHarness(std::vector<Setter> s)
        : effect(std::make_unique<T>())
        , setters(std::move(s)) {}
    // The reference is valid as long as the harness lives, since the harness owns the effect.
    EffectBase& Effect() override { return *effect; }
    void Process(const float* const* in, float* const* out, int frames) override { effect->Process(in, out, frames); }
    void ProcessControl() override { effect->ProcessControl(); }
    // The DSP:: prefix is needed: inside the class the bare name finds this member function
    // instead of the trait in MV::DSP.
    bool ProcessesInPlace() const override { return DSP::ProcessesInPlace<T>; }
    int ParameterCount() const override { return static_cast<int>(setters.size()); }
    // The index is a position in the setter list and is not checked here: it must lie in 0 ..
    // ParameterCount() - 1. A negative one would wrap to a huge std::size_t.
    void SetParameter(int index, float value) override { setters[static_cast<std::size_t>(index)](*effect, value); }

private:
    std::unique_ptr<T> effect;
    std::vector<Setter> setters;
};

// T cannot be deduced from the nested Setter type, so callers name it. The unnamed namespace keeps
// this harness apart from the template of the same name in Rows.h; including that header here
// would make the name ambiguous.
template <class T>
EffectRow WithFunctions(std::string name, std::vector<typename FunctionHarness<T>::Setter> setters) {
    // The lambda holds its own copy of the list because the row outlives this call, and it copies
    // the list again for every harness. It can therefore be called repeatedly, and no two
    // harnesses share an effect.
    return {std::move(name), [setters] { return std::make_unique<FunctionHarness<T>>(setters); }, true};
}

// The band is a template argument so that each instance is a plain function of effect and value,
// as Setter wants: SetGraphicBand<3>(eq, v) calls eq.SetBand(3, v).
template <int Band>
void SetGraphicBand(EQ_Graphic& eq, float v) {
    eq.SetBand(Band, v);
}

// The equalisers' volume spans -20 .. 0 dB here: with every boost at its end as well, a full +20 dB would give the
// 40 dB the filters are meant to, beyond the bound of the shared finiteness test.
template <class T>
void SetVolumeUpToUnity(T& eq, float v) {
    // Halving keeps the lower end of the range and moves the upper one: v = 0 still gives 0, while
    // v = 1 gives 0.5, the 0 dB point.
    eq.setVolume(0.5f * v);
}

// In the WithFunctions rows the place in the list is the parameter index, so for EQ_Graphic 0 is
// the volume, 1 to 3 are the gain range and the pitches, and 4 to 11 are bands 0 to 7. Member
// pointers fit as they stand because std::function calls them on the effect. The two switches go
// through lambdas: a plain conversion from float to bool would turn them on for every value but 0,
// whereas here they turn on at 0.5.
const bool registered[] = {
    RegisterEffect(
        WithFunctions<EQ_Shelf>("EQ_Shelf", {SetVolumeUpToUnity<EQ_Shelf>, &EQ_Shelf::setFreq_1, &EQ_Shelf::setFreq_2,
                                             &EQ_Shelf::setGain_1, &EQ_Shelf::setGain_2})),
    RegisterEffect(
        EffectRow::Of<EQ_Param>("EQ_Param",
                                {&EQ_Param::setVolume, &EQ_Param::setFreq_1, &EQ_Param::setFreq_2, &EQ_Param::setGain_1,
                                 &EQ_Param::setGain_2, &EQ_Param::setBandwidth_1, &EQ_Param::setBandwidth_2},
                                true)),
    RegisterEffect(WithFunctions<EQ_Graphic>(
        "EQ_Graphic", {SetVolumeUpToUnity<EQ_Graphic>, &EQ_Graphic::setGainRange, &EQ_Graphic::setPitchMin,
                       &EQ_Graphic::setPitchMax, SetGraphicBand<0>, SetGraphicBand<1>, SetGraphicBand<2>,
                       SetGraphicBand<3>, SetGraphicBand<4>, SetGraphicBand<5>, SetGraphicBand<6>, SetGraphicBand<7>})),
    RegisterEffect(EffectRow::Of<CustomEQ>(
        "CustomEQ",
        {&CustomEQ::setParamTone, &CustomEQ::setParamLevel, &CustomEQ::setParamPitch, &CustomEQ::setParamNotch}, true)),
    RegisterEffect(
        EffectRow::Of<FourPoleFilter>("FourPoleFilter",
                                      {&FourPoleFilter::setParamCutOff, &FourPoleFilter::setParamResonance,
                                       &FourPoleFilter::setParamCrossFadeLBH, &FourPoleFilter::setParamCrossFade24},
                                      true)),
    RegisterEffect(EffectRow::Of<WahWah>("WahWah",
                                         {&WahWah::setParamPedal, &WahWah::setParamLpBpHp, &WahWah::setParamPitchMin,
                                          &WahWah::setParamPitchMid, &WahWah::setParamPitchMax, &WahWah::setParamResMin,
                                          &WahWah::setParamResMid, &WahWah::setParamResMax, &WahWah::setParamLvlMin,
                                          &WahWah::setParamLvlMid, &WahWah::setParamLvlMax, &WahWah::setParamDry},
                                         true)),
    RegisterEffect(EffectRow::Of<TavBaby>("TavBaby", {&TavBaby::setParamPedal}, true)),
    RegisterEffect(EffectRow::Of<WahQuillo>("WahQuillo", {&WahQuillo::setParamPedal}, true)),
    RegisterEffect(
        WithFunctions<TalkWah>("TalkWah", {&TalkWah::setParamMouth, &TalkWah::setParamSize, &TalkWah::setParamLevel,
                                           [](TalkWah& t, float v) { t.setParamTrbl(v >= 0.5f); }})),
    RegisterEffect(WithFunctions<AutoFilter>(
        "AutoFilter", {&AutoFilter::setParamSens, &AutoFilter::setParamBias, &AutoFilter::setParamAttack,
                       &AutoFilter::setParamRelease, &AutoFilter::setParamRange,
                       [](AutoFilter& a, float v) { a.setParamUpDown(v >= 0.5f); }, &AutoFilter::setParamPeak,
                       &AutoFilter::setParamWet, &AutoFilter::setParamMode})),
};

} // namespace
} // namespace MV::DSP::Test
