// The level meters drawn over the module's skin: which segment shows which picture for known levels, how the bar
// falls and the clip indicator holds, and what each kind leaves out.

#include "gui/controls/meters/MeterControls.h"
#include "gui/controls/meters/PedalLevelMeter.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "mgl/src/Framework/ClassRegistry.h"

#include <string>

namespace MV::TAV::GUI::TEST {
namespace {

struct LevelMeterTest : SkinFormFixture {
    // One letter per segment, first segment first: 'o' lit, 'w' warning lit, 'p' the pedal's lit segment,
    // 'c' the clip indicator, '.' unlit, ' ' nothing drawn. Read a pixel inside each segment's LED.
    std::string Segments(const LevelMeter& meter, const UIA::Picture& picture) {
        const GP::Rect& r = meter.GetBounds();
        std::string out;
        const auto letter = [&](std::uint32_t pixel, std::int32_t sx, std::int32_t sy) {
            if (pixel == 0) return ' ';
            for (auto [id, c] : {std::pair{243, 'o'},
                                 {242, 'w'},
                                 {3, 'p'},
                                 {244, 'c'},
                                 {241, '.'},
                                 {1226, 'o'},
                                 {1227, '.'},
                                 {1252, 'o'},
                                 {1253, '.'}})
                if (pixel == SkinPixel(id, sx, sy)) return c;
            return '?';
        };
        if (meter.IsVertical()) {
            const std::int32_t g = meter.GetSegmentHeight();
            for (std::int32_t top = r.bottom - g; top >= r.top; top -= g)
                out += letter(Rgb(picture, r.left + 3, top), 3, 0);
        } else {
            const std::int32_t g = meter.GetSegmentWidth();
            for (std::int32_t x = r.left; x + g <= r.right; x += g)
                out += letter(Rgb(picture, x + 2, r.top + 4), 2, 4);
        }
        return out;
    }
    std::string Shown(LevelMeter& meter) { return Segments(meter, DrawnAlone(meter)); }
};

TEST_F(LevelMeterTest, RegisteredByTheirClassNames) {
    RegisterMeterControls();
    for (const char* name : {"LevelMeter", "PedalLevelMeter", "HorizPedalLevelMeter", "LiveHorizPedalLevelMeter"}) {
        const std::unique_ptr<MGL::Control> made = MGL::CreateControlByClassName(name);
        EXPECT_NE(dynamic_cast<LevelMeter*>(made.get()), nullptr) << name;
    }
    EXPECT_NE(dynamic_cast<HorizPedalLevelMeter*>(MGL::CreateControlByClassName("HorizPedalLevelMeter").get()),
              nullptr);
}

TEST_F(LevelMeterTest, LightsWholeSegmentsUpToTheLevelWithTheWarningZoneAbove) {
    // 21 pixels high: ten 2-pixel segments, the odd pixel at the top stays empty.
    LevelMeter& meter = Add<LevelMeter>({10, 10, 18, 31});
    meter.SetLevel(0.5f);
    // 20 pixels: lit up to 10 from the bottom; warning from int(20 x 0.72) = 14 up.
    EXPECT_EQ(Shown(meter), "ooooo.....");
    meter.SetDecay(1.0f);
    meter.SetLevel(0.8f);
    EXPECT_EQ(Shown(meter), "ooooooow..");
    meter.SetLevel(0.0f);
    EXPECT_EQ(Shown(meter), "..........");
}

TEST_F(LevelMeterTest, ClipIndicatorHoldsAtTheTopForItsUpdates) {
    LevelMeter& meter = Add<LevelMeter>({10, 10, 18, 50});
    ASSERT_EQ(meter.GetClipHoldUpdates(), 66);
    meter.SetLevel(0.95f);
    // The 4-pixel band over the two top segments.
    EXPECT_EQ(Shown(meter), "oooooooooooooowwwwcc");
    for (int i = 0; i < 65; ++i)
        meter.SetLevel(0.0f);
    EXPECT_EQ(meter.GetClipHold(), 1);
    EXPECT_EQ(Shown(meter).substr(18), "cc");
    meter.SetLevel(0.0f);
    EXPECT_EQ(meter.GetClipHold(), 0);
    // Off, the indicator's picture is the unlit segment, two pixels of the band.
    EXPECT_EQ(Shown(meter).substr(18), "..");

    LevelMeter& below = Add<LevelMeter>({30, 10, 38, 50}, 2);
    below.SetLevel(0.949f);
    EXPECT_EQ(below.GetClipHold(), 0);
}

TEST_F(LevelMeterTest, RisesAtOnceFallsByTheDecayAndRedrawsOnlyOnChange) {
    LevelMeter& meter = Add<LevelMeter>({10, 10, 18, 50});
    meter.SetLevel(1e-12f);
    EXPECT_EQ(meter.GetLevel(), 0.0f);
    meter.SetLevel(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(meter.GetLevel(), 0.0f);
    meter.SetLevel(7.0f);
    EXPECT_EQ(meter.GetLevel(), 1.0f);

    int updates = 0;
    while (meter.GetLevel() > 1e-6f && updates < 100) {
        meter.SetLevel(0.0f);
        ++updates;
    }
    EXPECT_NEAR(updates, 30, 1);

    meter.SetDecay(1.0f);
    meter.SetLevel(1.0f);
    meter.SetLevel(0.0f);
    EXPECT_EQ(meter.GetLevel(), 0.0f);

    // Let the clip hold run out, then an unchanged level asks for no drawing.
    for (int i = 0; i < 2100; ++i)
        meter.SetLevel(0.3f);
    (void)meter.TakeInvalidation();
    meter.SetLevel(0.3f);
    EXPECT_EQ(meter.GetInvalidation(), 0u);
    meter.SetLevel(0.4f);
    EXPECT_NE(meter.GetInvalidation(), 0u);
}

TEST_F(LevelMeterTest, PedalKindsHaveNoWarningNoClipAndNoFallBack) {
    PedalLevelMeter& pedal = Add<PedalLevelMeter>({10, 10, 18, 30});
    pedal.SetLevel(1.0f);
    EXPECT_EQ(Shown(pedal), "pppppppppp");
    pedal.SetLevel(0.2f);
    EXPECT_EQ(Shown(pedal), "pp........");

    // 60 pixels of 6-pixel segments, no room kept for a clip indicator.
    HorizPedalLevelMeter& row = Add<HorizPedalLevelMeter>({10, 60, 70, 70}, 2);
    row.SetLevel(1.0f);
    EXPECT_EQ(Shown(row), "oooooooooo");
    EXPECT_EQ(row.GetClipHold(), 0);
    row.SetLevel(0.5f);
    EXPECT_EQ(Shown(row), "ooooo.....");

    LiveHorizPedalLevelMeter& live = Add<LiveHorizPedalLevelMeter>({10, 80, 90, 94}, 3);
    live.SetLevel(0.25f);
    EXPECT_EQ(Shown(live), "oo........");
}

TEST_F(LevelMeterTest, BipolarRowLightsFromTheCentreAndAlwaysMarksIt) {
    HorizPedalLevelMeter& row = Add<HorizPedalLevelMeter>({10, 60, 70, 70});
    row.SetBipolar(true);
    row.SetLevel(0.5f);
    EXPECT_EQ(Shown(row), "....o.....");
    row.SetLevel(0.2f);
    EXPECT_EQ(Shown(row), ".oooo.....");
    row.SetLevel(0.9f);
    EXPECT_EQ(Shown(row), "....ooooo.");

    // A centre between segment edges: nothing reaches it, so the centre segment is drawn on its own.
    // 65 pixels: 60 in segments, centre 42; level 0.55 ends at 43, and no segment edge lies in 42 .. 43.
    HorizPedalLevelMeter& odd = Add<HorizPedalLevelMeter>({10, 80, 75, 90}, 2);
    odd.SetBipolar(true);
    odd.SetLevel(0.55f);
    const UIA::Picture drawn = DrawnAlone(odd);
    EXPECT_EQ(Rgb(drawn, 41, 84), SkinPixel(1226, 2, 4));
    // Sampled two pixels into each segment, the mark (39 .. 45) shows in the one that starts at 40 only.
    EXPECT_EQ(Segments(odd, drawn), ".....o....");
}

TEST_F(LevelMeterTest, ShipsWithEveryKindDrawn) {
    // A strip of plates with one meter of each kind at a few levels, for a person to look at.
    form->SetBackgroundColour(0xFF2B2F36);
    std::int32_t x = 20;
    for (float level : {0.3f, 0.8f, 1.0f}) {
        LevelMeter& meter = Add<LevelMeter>({x, 20, x + 8, 160}, static_cast<std::int32_t>(x));
        meter.SetLevel(level);
        x += 16;
    }
    PedalLevelMeter& pedal = Add<PedalLevelMeter>({x + 8, 20, x + 16, 160}, 100);
    pedal.SetLevel(0.6f);
    HorizPedalLevelMeter& row = Add<HorizPedalLevelMeter>({120, 40, 240, 50}, 101);
    row.SetLevel(0.65f);
    HorizPedalLevelMeter& bipolar = Add<HorizPedalLevelMeter>({120, 70, 240, 80}, 102);
    bipolar.SetBipolar(true);
    bipolar.SetLevel(0.3f);
    LiveHorizPedalLevelMeter& live = Add<LiveHorizPedalLevelMeter>({120, 100, 280, 114}, 103);
    live.SetLevel(0.8f);
    const UIA::Picture picture = Painted();
    EXPECT_TRUE(WritePng(picture, TOLVAR_BUILD_DIR "/level-meters.png"));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
