#pragma once
// The eight-band graphic equaliser as a rack component: a plain unit whose bands lie evenly in pitch between an
// adjustable lowest and highest band, with an adjustable gain range, and the response curve and band borders its
// views draw.

#include "components/effects/common/EffectTexts.h"
#include "components/effects/eq/CurveEqualizerAudio.h"
#include "components/effects/eq/EqViews.h"
#include "components/framework/ComponentType.h"
#include "dsp/filters/EQ_Graphic.h"

#include <array>
#include <cmath>
#include <string>

namespace MV::TAV::COMP {

inline constexpr int kGraphicBands = 8;

// The centre of each band in Hz, where the unit's filters place them for its "Min Freq" and "Max Freq"; false for
// a unit that is not a graphic equaliser's.
[[nodiscard]] bool GraphicBandCentres(const ComponentAudioBase& unit, std::array<float, kGraphicBands>& hz);
// A slider's frequency legend: "127", "1.5k", "15k".
[[nodiscard]] std::u16string BandCentreText(float hz);

// The normal view shows the curve and the volume. The big one adds the band layout and the gain range, and the
// slider bank of the eight bands (controls 111 .. 118), each captioned with its band's centre (labels 121 .. 128),
// which follows the layout.
inline constexpr ViewBinding kEQ_GraphicMidBindings[] = {{92, u"Volume"}};
inline constexpr ViewBinding kEQ_GraphicBigBindings[] = {
    {92, u"Volume"},  {103, u"Min Freq"}, {104, u"Max Freq"}, {102, u"Gain Range"}, {111, u"Band 1"}, {112, u"Band 2"},
    {113, u"Band 3"}, {114, u"Band 4"},   {115, u"Band 5"},   {116, u"Band 6"},     {117, u"Band 7"}, {118, u"Band 8"},
};
inline constexpr ViewRow kEQ_GraphicMidView{kEQ_GraphicMidBindings, 23, 20};
inline constexpr ViewRow kEQ_GraphicBigView{kEQ_GraphicBigBindings, 23, 20};

class EQ_GraphicBigUI : public CurveEqView<kEQ_GraphicBigView, CurveHostBinding::On> {
public:
    static constexpr std::int32_t kFirstBandLegend = 121;

    void BindControls() override {
        CurveEqView::BindControls();
        RefreshBandLegends();
    }
    void OnTimer(std::int32_t elapsed) override {
        CurveEqView::OnTimer(elapsed);
        RefreshBandLegends();
    }

private:
    // Writes the legends again when the layout differs from the one they show.
    void RefreshBandLegends() {
        const Component* component = GetComponent();
        const ComponentAudioBase* unit = component != nullptr ? component->GetAudio() : nullptr;
        if (unit == nullptr) return;
        const ParameterBase* lowest = unit->FindParameterByName(u"Min Freq");
        const ParameterBase* highest = unit->FindParameterByName(u"Max Freq");
        if (lowest == nullptr || highest == nullptr) return;
        const std::array<float, 2> layout{lowest->GetNormalized(), highest->GetNormalized()};
        if (layout == shownLayout) return;
        std::array<float, kGraphicBands> hz{};
        if (!GraphicBandCentres(*unit, hz)) return;
        for (int band = 0; band < kGraphicBands; ++band)
            SetControlText(kFirstBandLegend + band, BandCentreText(hz[static_cast<std::size_t>(band)]));
        shownLayout = layout;
    }

    std::array<float, 2> shownLayout{NAN, NAN};
};

using EQ_GraphicSmallUI = BareView;
using EQ_GraphicMidUI = CurveEqView<kEQ_GraphicMidView, CurveHostBinding::On>;
inline constexpr ComponentViews kEQ_GraphicViews{
    .small = &MakeView<EQ_GraphicSmallUI>, .mid = &MakeView<EQ_GraphicMidUI>, .big = &MakeView<EQ_GraphicBigUI>};

inline constexpr ComponentTypeRow kEQ_GraphicType{.typeId = 32000,
                                                  .displayName = u"EQ Graphic",
                                                  .category = u"EQ",
                                                  .cidFileName = u"EQ_Graphic.cid",
                                                  .pictureId = 688,
                                                  .largePictureId = 702,
                                                  .smallForm = 197,
                                                  .midForm = 196,
                                                  .bigForm = 237,
                                                  .views = &kEQ_GraphicViews};

// The graphic equaliser with one setter per band, so that each band is a row of its own; the table's other
// setters are repeated here so that every row names a setter of this class.
class EQ_GraphicAudioData : public DSP::EQ_Graphic {
public:
    void setVolume(float v) { EQ_Graphic::setVolume(v); }
    void setPitchMin(float x) { EQ_Graphic::setPitchMin(x); }
    void setPitchMax(float x) { EQ_Graphic::setPitchMax(x); }
    void setGainRange(float x) { EQ_Graphic::setGainRange(x); }
    void setBand_1(float v) { SetBand(0, v); }
    void setBand_2(float v) { SetBand(1, v); }
    void setBand_3(float v) { SetBand(2, v); }
    void setBand_4(float v) { SetBand(3, v); }
    void setBand_5(float v) { SetBand(4, v); }
    void setBand_6(float v) { SetBand(5, v); }
    void setBand_7(float v) { SetBand(6, v); }
    void setBand_8(float v) { SetBand(7, v); }
};

inline constexpr char16_t kGainRangeFormat[] = u"%5.1fdB";
inline constexpr char16_t kBandFormat[] = u"%+1.2f";

using GraphicData = EQ_GraphicAudioData;
// Lowest band 26 .. 622 Hz, highest 1109 .. 14917 Hz, range 1 .. 30 dB; a band reads -1 .. +1 of the range.
inline constexpr ParameterRow<GraphicData> kEQ_GraphicParameters[] = {
    knob(u"Volume", u"V", &GraphicData::setVolume, SignedDecibelText<40.0f, -20.0f>),
    knob(u"Min Freq", u"mi", &GraphicData::setPitchMin, NoteFrequencyText<55.0f, 20.0f>),
    knob(u"Max Freq", u"ma", &GraphicData::setPitchMax, NoteFrequencyText<45.0f, 85.0f>),
    knob(u"Gain Range", u"r", &GraphicData::setGainRange, LinearText<kGainRangeFormat, 29.0f, 1.0f>),
    knob(u"Band 1", u"b1", &GraphicData::setBand_1, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 2", u"b2", &GraphicData::setBand_2, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 3", u"b3", &GraphicData::setBand_3, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 4", u"b4", &GraphicData::setBand_4, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 5", u"b5", &GraphicData::setBand_5, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 6", u"b6", &GraphicData::setBand_6, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 7", u"b7", &GraphicData::setBand_7, LinearText<kBandFormat, 2.0f, -1.0f>),
    knob(u"Band 8", u"b8", &GraphicData::setBand_8, LinearText<kBandFormat, 2.0f, -1.0f>),
};

class EQ_GraphicAU final : public CurveEqualizerAudio<GraphicData, kEQ_GraphicParameters> {
public:
    static constexpr int kBandEdges = 9;

    // `width` heights of -1 .. height - 1 over the gain range; -1 where the curve leaves the bottom.
    void GetResponseCurve(int* columns, int width, int height) override {
        DrawCurve(columns, width, height, CurveColumn::Peak, GainRangeMagnitude{});
    }
    // The bands' centres in Hz.
    [[nodiscard]] std::array<float, kGraphicBands> BandFrequencies() const {
        std::array<float, kGraphicBands> hz{};
        WithModel([&](const GraphicData& model) {
            for (int band = 0; band < kGraphicBands; ++band)
                hz[static_cast<std::size_t>(band)] = model.BandFrequency(band);
        });
        return hz;
    }
    [[nodiscard]] bool IsBandLayoutChanged() const { return Settings({u"mi", u"ma"}) != drawnLayout; }
    [[nodiscard]] bool HasBandLayout() const override { return true; }
    [[nodiscard]] bool HasBandLayoutChanged() const override { return IsBandLayoutChanged(); }
    // The nine borders around the bands, in columns of a widget `width` wide; the outer ones may lie outside it.
    void GetBandEdges(int* edges, int width) override {
        if (edges == nullptr) return;
        WithModel([&](GraphicData& model) { model.GetBandEdges(edges, width, false); });
        drawnLayout = Settings({u"mi", u"ma"});
    }

private:
    struct GainRangeMagnitude {
        float operator()(const GraphicData& model, float hz) const { return model.ResponseMagnitude(hz); }
        float RangeDb(const GraphicData& model) const { return model.GainRange(); }
    };

    std::vector<float> drawnLayout;
};

class EQ_Graphic final : public TypedComponent<kEQ_GraphicType, EQ_GraphicAU> {};

} // namespace MV::TAV::COMP
