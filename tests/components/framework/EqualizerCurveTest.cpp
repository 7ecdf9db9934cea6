// The equalisers' curve data against the filter mathematics: heights of known responses (flat, a first-order
// shelf, a peaking band at its centre and mirrored around it), the clamping at both edges of the widget, the
// borders of the graphic equaliser's bands, and when each says that its curve or its layout has changed.

#include "support/Rig.h"

#include "components/effects/eq/EQ_Graphic.h"
#include "components/effects/eq/EQ_Param.h"
#include "components/effects/eq/EQ_Shelf.h"
#include "dsp/base/GainTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

constexpr float kAxisLowestNote = 15.4868f;
constexpr float kAxisNotes = 119.58943f;

// The height a response of `decibels` takes on a widget of `height` rows spanning -range .. +range dB.
int ExpectedHeight(double decibels, int height, double range) {
    return static_cast<int>(std::trunc(height * (decibels / (2.0 * range) + 0.5)));
}

// The frequency of sub-sample i of a widget `width` columns wide.
double SubSampleHz(int i, int width) {
    return 440.0 * std::pow(2.0, (kAxisLowestNote + i * kAxisNotes / (2.0 * width) - 69.0) / 12.0);
}

template <class Unit>
Unit& UnitOf(Component& c) {
    return static_cast<Unit&>(*c.GetAudio());
}

void Set(Component& c, const std::u16string& id, float v) {
    c.GetAudio()->FindParameterById(id)->SetValueFloat(v);
}

TEST(EqualizerCurveTest, AFlatGraphicSitsAtItsVolumeOverTheGainRange) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_GraphicType.typeId);
    auto& eq = UnitOf<EQ_GraphicAU>(*c);
    constexpr int kWidth = 300, kHeight = 100;
    std::vector<int> columns(kWidth, -7);
    // Volume +10 dB over the middle range of 15.5 dB; then clamped at the top and at the bottom by a 1 dB range.
    const struct {
        float volume, range;
        int expected;
    } cases[] = {
        {0.75f, 0.5f, ExpectedHeight(10.0, kHeight, 15.5)},
        {0.5f, 0.5f, kHeight / 2},
        {1.0f, 0.0f, kHeight - 1},
        {0.0f, 0.0f, -1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.volume);
        Set(*c, u"V", t.volume);
        Set(*c, u"r", t.range);
        eq.GetResponseCurve(columns.data(), kWidth, kHeight);
        for (int v : columns)
            ASSERT_NEAR(v, t.expected, 1);
    }
}

TEST(EqualizerCurveTest, ABandReachesItsShareOfTheRangeAtItsCentre) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_GraphicType.typeId);
    auto& eq = UnitOf<EQ_GraphicAU>(*c);
    constexpr int kWidth = 2000, kHeight = 200;
    const float range = 1.0f + 29.0f * 0.5f;
    // Band 4 at +0.5 of the range; the others flat.
    Set(*c, u"b4", 0.75f);
    std::vector<int> columns(kWidth);
    eq.GetResponseCurve(columns.data(), kWidth, kHeight);
    const float lowest = 55.0f * 0.5f + 20.0f, highest = 45.0f * 0.5f + 85.0f;
    const float centre = lowest + 3.0f * (highest - lowest) / 7.0f;
    const int column = static_cast<int>((centre - kAxisLowestNote) / kAxisNotes * kWidth);
    EXPECT_NEAR(columns[column], ExpectedHeight(range / 2.0, kHeight, range), 1);
    EXPECT_EQ(*std::max_element(columns.begin(), columns.end()), columns[column]);
    // Far from every band the curve is flat.
    EXPECT_EQ(columns.front(), kHeight / 2);
    EXPECT_EQ(columns.back(), kHeight / 2);
}

TEST(EqualizerCurveTest, TheLowShelfFollowsTheFirstOrderShelf) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_ShelfType.typeId);
    auto& eq = UnitOf<EQ_ShelfAU>(*c);
    constexpr int kWidth = 400, kHeight = 400;
    std::vector<int> columns(kWidth);
    eq.GetResponseCurve(columns.data(), kWidth, kHeight);
    for (int v : columns)
        ASSERT_EQ(v, kHeight / 2); // exactly 0 dB everywhere

    // +20 dB below the corner: 20 log10 |H| = 10 log10((f^2 + fc^2 g) / (f^2 + fc^2 / g)), g = 10, the corner at
    // 191 Hz; the column shows its second sub-sample.
    Set(*c, u"G1", 1.0f);
    const double corner = 440.0 * std::pow(2.0, (67.7263 * 0.4 + 27.4868 - 69.0) / 12.0);
    eq.GetResponseCurve(columns.data(), kWidth, kHeight);
    for (int j = 0; j < kWidth; ++j) {
        const double f = SubSampleHz(2 * j + 1, kWidth), g = 10.0;
        const double db = 10.0 * std::log10((f * f + corner * corner * g) / (f * f + corner * corner / g));
        ASSERT_NEAR(columns[j], std::min(ExpectedHeight(db, kHeight, 20.0), kHeight - 1), 1) << j;
    }
    // A cut of 40 dB at the low end lies below the widget: drawn at the bottom row, never below it.
    Set(*c, u"G1", 0.0f);
    Set(*c, u"Vol", 0.0f);
    eq.GetResponseCurve(columns.data(), kWidth, kHeight);
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(*std::min_element(columns.begin(), columns.end()), 0);
}

TEST(EqualizerCurveTest, APeakingBandIsItsGainAtTheCentreAndMirrorsAroundIt) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_ParamType.typeId);
    auto& eq = UnitOf<EQ_ParamAU>(*c);
    // The centre at the middle of the axis falls on sub-sample `width`, the second one of column (width - 1) / 2.
    constexpr int kWidth = 501, kHeight = 200;
    Set(*c, u"F1", 0.5f);
    Set(*c, u"G1", 0.75f); // +10 dB
    std::vector<int> columns(kWidth);
    eq.GetResponseCurve(columns.data(), kWidth, kHeight);
    const int centre = (kWidth - 1) / 2;
    EXPECT_NEAR(columns[centre], ExpectedHeight(10.0, kHeight, 20.0), 1);
    EXPECT_EQ(*std::max_element(columns.begin(), columns.end()), columns[centre]);
    for (int k = 1; k < centre; k += 7)
        ASSERT_NEAR(columns[centre - k], columns[centre + k], 1) << k;
    EXPECT_EQ(columns.front(), kHeight / 2);
}

TEST(EqualizerCurveTest, TheBandBordersLieHalfwayBetweenTheBandCentres) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_GraphicType.typeId);
    auto& eq = UnitOf<EQ_GraphicAU>(*c);
    constexpr int kWidth = 600;
    for (const auto& [low, high] : {std::pair{0.5f, 0.5f}, std::pair{0.0f, 1.0f}, std::pair{0.3f, 0.8f}}) {
        Set(*c, u"mi", low);
        Set(*c, u"ma", high);
        int edges[EQ_GraphicAU::kBandEdges];
        eq.GetBandEdges(edges, kWidth);
        const double lowest = 55.0 * low + 20.0, spacing = (45.0 * high + 85.0 - lowest) / 7.0;
        for (int i = 0; i < EQ_GraphicAU::kBandEdges; ++i) {
            const double between = lowest + (i - 0.5) * spacing; // halfway from band i - 1 to band i
            EXPECT_NEAR(edges[i], (between - kAxisLowestNote) / kAxisNotes * kWidth, 0.51) << i;
        }
        if (low == 0.0f) {
            EXPECT_LT(edges[0], 0);
            EXPECT_GT(edges[8], kWidth);
        }
    }
}

TEST(EqualizerCurveTest, CurvesAndLayoutTellWhenTheyChanged) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_GraphicType.typeId);
    auto& eq = UnitOf<EQ_GraphicAU>(*c);
    int columns[50], edges[EQ_GraphicAU::kBandEdges];
    EXPECT_TRUE(eq.IsResponseChanged());
    EXPECT_TRUE(eq.IsBandLayoutChanged());
    eq.GetResponseCurve(columns, 50, 40);
    eq.GetBandEdges(edges, 50);
    EXPECT_FALSE(eq.IsResponseChanged());
    EXPECT_FALSE(eq.IsBandLayoutChanged());
    Set(*c, u"b2", 0.9f); // a band changes the curve, not the layout
    EXPECT_TRUE(eq.IsResponseChanged());
    EXPECT_FALSE(eq.IsBandLayoutChanged());
    eq.GetResponseCurve(columns, 50, 40);
    Set(*c, u"mi", 0.1f); // the lowest band moves both
    EXPECT_TRUE(eq.IsResponseChanged());
    EXPECT_TRUE(eq.IsBandLayoutChanged());

    // Nothing to fill draws nothing and keeps the change for the next widget.
    std::unique_ptr<Component> s = instance.Make(kEQ_ShelfType.typeId);
    auto& shelf = UnitOf<EQ_ShelfAU>(*s);
    shelf.GetResponseCurve(nullptr, 50, 40);
    shelf.GetResponseCurve(columns, 0, 40);
    EXPECT_TRUE(shelf.IsResponseChanged());
}

TEST(EqualizerCurveTest, TheGraphicBandsTellTheirGainAsTheCurvesHintShowsIt) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_GraphicType.typeId);
    auto& eq = UnitOf<EQ_GraphicAU>(*c);
    Set(*c, u"b3", 0.75f);
    const ParameterBase* third = eq.FindParameterById(u"b3");
    const ParameterBase* eighth = eq.FindParameterById(u"b8");
    ASSERT_TRUE(third != nullptr && eighth != nullptr);
    EXPECT_EQ(third->GetLongName() + u": " + third->GetValueText(), u"Band 3: +0.50");
    EXPECT_EQ(eighth->GetLongName() + u": " + eighth->GetValueText(), u"Band 8: +0.00");
}

// The curve follows the knobs while a chain runs, without touching the effect the audio thread owns.
TEST(EqualizerCurveThreadsTest, TheCurveFollowsTheKnobsWhileAChainRuns) {
    Instance instance;
    std::unique_ptr<Component> c = instance.Make(kEQ_ParamType.typeId);
    c->SwitchOnAudio(false);
    auto& eq = UnitOf<EQ_ParamAU>(*c);
    ChainRunner runner(eq);
    runner.Start();
    int columns[64];
    for (int k = 0; k < 20; ++k) {
        Set(*c, u"Vol", k % 2 == 0 ? 0.75f : 0.25f);
        ASSERT_TRUE(eq.IsResponseChanged());
        eq.GetResponseCurve(columns, 64, 100);
        ASSERT_EQ(columns[0], k % 2 == 0 ? 75 : 25);
        runner.WaitBlocks(1);
    }
}

} // namespace
} // namespace MV::TAV::COMP::Test
