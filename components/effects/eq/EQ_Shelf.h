#pragma once
// The two-band shelving equaliser as a rack component: a plain unit with a volume, a low and a high shelf, and the
// response curve its views draw.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/eq/CurveEqualizerAudio.h"
#include "components/effects/eq/EqViews.h"
#include "components/framework/ComponentType.h"
#include "dsp/filters/EQ_Shelf.h"

namespace MV::TAV::COMP {

// The normal view shows the curve and the volume, the big one adds a knob for each shelf's corner and gain.
inline constexpr ViewBinding kEQ_ShelfMidBindings[] = {{92, u"Volume"}};
inline constexpr ViewBinding kEQ_ShelfBigBindings[] = {
    {92, u"Volume"}, {102, u"Lo Freq"}, {105, u"Hi Freq"}, {103, u"Lo Gain"}, {104, u"Hi Gain"},
};
inline constexpr ViewRow kEQ_ShelfMidView{kEQ_ShelfMidBindings, 23, 20};
inline constexpr ViewRow kEQ_ShelfBigView{kEQ_ShelfBigBindings, 23, 20};
using EQ_ShelfSmallUI = BareView;
using EQ_ShelfMidUI = CurveEqView<kEQ_ShelfMidView, CurveHostBinding::On>;
using EQ_ShelfBigUI = CurveEqView<kEQ_ShelfBigView, CurveHostBinding::Off>;
inline constexpr ComponentViews kEQ_ShelfViews{
    .small = &MakeView<EQ_ShelfSmallUI>, .mid = &MakeView<EQ_ShelfMidUI>, .big = &MakeView<EQ_ShelfBigUI>};

inline constexpr ComponentTypeRow kEQ_ShelfType{.typeId = 25000,
                                                .displayName = u"EQ Shelving",
                                                .category = u"EQ",
                                                .cidFileName = u"EQ_Shelf.cid",
                                                .pictureId = 690,
                                                .largePictureId = 701,
                                                .smallForm = 155,
                                                .midForm = 156,
                                                .bigForm = 256,
                                                .views = &kEQ_ShelfViews};

// Gains and volume -20 .. +20 dB; the low corner 40 .. 2000 Hz, the high corner 200 .. 10000 Hz.
inline constexpr ParameterRow<DSP::EQ_Shelf> kEQ_ShelfParameters[] = {
    knob(u"Volume", u"Vol", &DSP::EQ_Shelf::setVolume, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Lo Freq", u"F1", &DSP::EQ_Shelf::setFreq_1, NoteFrequencyText<67.7263f, 27.4868f>).Default(0.4f),
    knob(u"Lo Gain", u"G1", &DSP::EQ_Shelf::setGain_1, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Hi Freq", u"F2", &DSP::EQ_Shelf::setFreq_2, NoteFrequencyText<67.7263f, 55.35f>).Default(0.6f),
    knob(u"Hi Gain", u"G2", &DSP::EQ_Shelf::setGain_2, SignedDecibelText<40.0f, -20.0f>),
};

// The curve spans -20 .. +20 dB.
struct FixedRangeMagnitude {
    template <class M>
    float operator()(const M& model, float hz) const {
        return model.ResponseMagnitude(hz);
    }
    template <class M>
    float RangeDb(const M&) const {
        return 20.0f;
    }
};

class EQ_ShelfAU final : public CurveEqualizerAudio<DSP::EQ_Shelf, kEQ_ShelfParameters> {
public:
    // `width` heights of 0 .. height - 1, one per column of the widget.
    void GetResponseCurve(int* columns, int width, int height) override {
        DrawCurve(columns, width, height, CurveColumn::Second, FixedRangeMagnitude{});
    }
};

class EQ_Shelf final : public TypedComponent<kEQ_ShelfType, EQ_ShelfAU> {};

} // namespace MV::TAV::COMP
