#include "tools/skin/SkinPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace MV::TOOLS {
namespace {

constexpr const char* kTheme = R"(
colour groove  111317
colour knob    34383f
colour pointer ffffff
colour accent  ff0000
colour metal   8a9099
colour plate   2b2f36
colour scale   7d838c
knob  1 knob.ring 64 ring
switch 2 toggle 28 44
plate 3 plate 48 48 border=12
track 4 slot 10 40 border=4
colour tread   141518
colour housing 6c747e
rocker 5 rocker 200 84 housing
)";

struct Frame {
    cairo_surface_t* surface;
    int width, height, index;
    std::uint32_t At(int x, int y) const {
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(data + (index * height + y) * stride)[x];
    }
};

struct SkinPainterTest : ::testing::Test {
    void SetUp() override { theme.Load(ParseTable(kTheme, "theme.txt")); }
    cairo_surface_t* Paint(const char* name) {
        surfaces.push_back(PaintPicture(theme, *theme.FindPicture(name)));
        return surfaces.back();
    }
    void TearDown() override {
        for (cairo_surface_t* s : surfaces)
            cairo_surface_destroy(s);
    }
    // The centre of mass of the pixels that pass `is`, relative to the frame's centre.
    template <class Pred>
    static std::pair<double, double> Centroid(const Frame& f, Pred is) {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (is(f.At(x, y))) {
                    sx += x + 0.5 - f.width / 2.0;
                    sy += y + 0.5 - f.height / 2.0;
                    ++n;
                }
        return n > 0 ? std::pair{sx / n, sy / n} : std::pair{0.0, 0.0};
    }
    Theme theme;
    std::vector<cairo_surface_t*> surfaces;
};

bool IsPointer(std::uint32_t p) {
    return (p & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && ((p >> 16) & 0xFF) > 0xE0;
}
bool IsAccent(std::uint32_t p) {
    return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40;
}

TEST_F(SkinPainterTest, AKnobStripTurnsThroughThreeQuartersOfACircleIn129FramesAndEndsInItsDisabledLook) {
    cairo_surface_t* strip = Paint("knob.ring");
    ASSERT_EQ(cairo_image_surface_get_height(strip), 64 * Theme::kKnobFrames);
    ASSERT_EQ(Theme::kKnobFrames, 130);
    // Frame k points at seven o'clock plus k/128 of 270 degrees (screen y grows downwards).
    for (int k : {0, 32, 64, 96, 128}) {
        const auto [x, y] = Centroid({strip, 64, 64, k}, IsPointer);
        const double expected = 0.75 * std::numbers::pi + 1.5 * std::numbers::pi * k / 128.0;
        const double error = std::remainder(std::atan2(y, x) - expected, 2 * std::numbers::pi);
        EXPECT_LT(std::abs(error), 0.06) << "frame " << k;
    }
    // The lit arc: none at the left stop, the left half at the centre, all of it at the right stop.
    const auto none = Centroid({strip, 64, 64, 0}, IsAccent);
    EXPECT_EQ(none.first, 0.0);
    const auto half = Centroid({strip, 64, 64, 64}, IsAccent);
    EXPECT_LT(half.first, -5.0);
    const auto all = Centroid({strip, 64, 64, 128}, IsAccent);
    EXPECT_NEAR(all.first, 0.0, 0.5);
    EXPECT_LT(all.second, 0.0); // the open gap is at the bottom
    // The last frame is out of use: no lit arc and no bright pointer, whatever the value.
    const Frame disabled{strip, 64, 64, Theme::kKnobPositions};
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            lit += IsAccent(disabled.At(x, y)) || IsPointer(disabled.At(x, y)) ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(SkinPainterTest, AToggleIsUpWhenOn) {
    cairo_surface_t* strip = Paint("toggle");
    ASSERT_EQ(cairo_image_surface_get_height(strip), 44 * Theme::kSwitchFrames);
    const auto opaque = [](std::uint32_t p) { return (p >> 24) > 0xC0; };
    EXPECT_GT(Centroid({strip, 28, 44, 0}, opaque).second, 1.0);  // off: the bat hangs down
    EXPECT_LT(Centroid({strip, 28, 44, 1}, opaque).second, -1.0); // on: it stands up
    EXPECT_LT(Centroid({strip, 28, 44, 3}, opaque).second, -1.0); // pressed while on
    // Disabled is faint: no pixel of it is as opaque as the enabled nut.
    int solid = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 28; ++x)
            if ((Frame{strip, 28, 44, 6}.At(x, y) >> 24) > 0xC0) ++solid;
    EXPECT_EQ(solid, 0);
}

TEST_F(SkinPainterTest, StretchedPicturesAreUniformBetweenTheirBorders) {
    // A plate or a slot is stretched keeping its borders: every row and column between them must be the same, or
    // the stretch shows bands.
    for (const char* name : {"plate", "slot"}) {
        const PictureRow& row = *theme.FindPicture(name);
        const Frame f{Paint(name), row.width, row.height, 0};
        const int b = row.fixedBorder;
        for (int y = b; y < row.height - b; ++y)
            for (int x = 0; x < row.width; ++x)
                ASSERT_EQ(f.At(x, y), f.At(x, b)) << name << " at " << x << "," << y;
        for (int y = 0; y < row.height; ++y)
            for (int x = b; x < row.width - b; ++x)
                ASSERT_EQ(f.At(x, y), f.At(b, y)) << name << " at " << x << "," << y;
    }
}

TEST_F(SkinPainterTest, ARockerGoesFromHeelDownToToeDownAcrossItsStrip) {
    cairo_surface_t* s = Paint("rocker");
    const int w = 200, h = 84;
    ASSERT_EQ(cairo_image_surface_get_height(s), h * Theme::kRockerFrames);
    // The mean height of the rubber tread over the heel's and over the toe's quarter of the pedal (larger is lower).
    const auto treadHeight = [&](int frame, bool heel) {
        const Frame f{s, w, h, frame};
        double sum = 0, n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = heel ? w / 8 : w * 5 / 8; x < (heel ? w * 3 / 8 : w * 7 / 8); ++x)
                if ((f.At(x, y) & 0xFFFFFFu) == 0x141518u) {
                    sum += y;
                    ++n;
                }
        return n > 0 ? sum / n : 0.0;
    };
    const int toe = Theme::kRockerPositions - 1, middle = toe / 2;
    EXPECT_GT(treadHeight(0, true), treadHeight(0, false) + 5) << "heel down: the heel end is the lower one";
    EXPECT_LT(treadHeight(toe, true) + 5, treadHeight(toe, false)) << "toe down: the toe end is the lower one";
    EXPECT_NEAR(treadHeight(middle, true), treadHeight(middle, false), 1.0) << "half way the treadle is level";
}

// A unit row: a type's cell strip (the unit in miniature, then a name plate in its colour with the caption in the
// lettering's colour, left of the pilot lamp) and its large picture (the unit alone, centred).
TEST(SkinUnits, AUnitRowPaintsTheCellStripAndTheLargePicture) {
    Theme theme;
    theme.Load(ParseTable(R"(
colour text   e8eaed
colour ink    f0c000
colour body   2050a0
colour knob   34383f
colour metal  8a9099
colour pointer ffffff
colour tread  141518
colour lamp.red ff4b3a
face 2 sans.bold DejaVuSans-Bold.ttf none
font 9 gold sans.bold 20 ink
unit 20 21 fuzz pedal body letter=gold knobs=3 "Fuzz"
unit 22 - long pedal body letter=gold knobs=3 "A caption far too long for any name plate of the box"
)",
                          "theme.txt"));
    ASSERT_EQ(theme.Pictures().size(), 3u);
    const PictureRow& strip = *theme.FindPicture("fuzz");
    const PictureRow& large = *theme.FindPicture("fuzz.large");
    EXPECT_EQ(large.id, 21);
    EXPECT_EQ(std::pair(strip.width, strip.height), std::pair(153, 24));
    EXPECT_EQ(std::pair(large.width, large.height), std::pair(114, 114));
    EXPECT_EQ(theme.FindPicture("long.large"), nullptr);

    const auto isInk = [](std::uint32_t p) {
        return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0x90 && (p & 0xFF) < 0x60;
    };
    const auto isBody = [](std::uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return b > r + 40 && b > g + 20;
    };
    // Ink columns of a strip: where the caption is lettered.
    const auto inkColumns = [&](const PictureRow& row, int& first, int& last) {
        cairo_surface_t* s = PaintPicture(theme, row, TOLVAR_FONT_DIR);
        const Frame f{s, row.width, row.height, 0};
        first = row.width;
        last = -1;
        int body = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                if (isInk(f.At(x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
                if (x > 40 && isBody(f.At(x, y))) ++body;
            }
        cairo_surface_destroy(s);
        return body;
    };
    int first = 0, last = 0;
    EXPECT_GT(inkColumns(strip, first, last), 153 * 24 / 3) << "the name plate is in the enclosure's colour";
    EXPECT_GE(first, 37) << "the caption is on the plate, not over the miniature";
    EXPECT_LT(first, last);
    // A caption too long for the plate is set smaller until it ends before the lamp.
    (void)inkColumns(*theme.FindPicture("long"), first, last);
    EXPECT_GE(first, 37);
    EXPECT_LT(last, 153 - 12);

    // The large picture: the pedal stands in the middle, in its colour, with its caption lettered on it.
    cairo_surface_t* s = PaintPicture(theme, large, TOLVAR_FONT_DIR);
    const Frame f{s, 114, 114, 0};
    int ink = 0;
    for (int y = 0; y < 114; ++y)
        for (int x = 0; x < 114; ++x)
            ink += isInk(f.At(x, y)) ? 1 : 0;
    EXPECT_TRUE(isBody(f.At(30, 55)));
    EXPECT_FALSE(isBody(f.At(4, 57))) << "the pedal keeps its proportion and leaves the sides free";
    EXPECT_GT(ink, 20);
    cairo_surface_destroy(s);
    // Lettering needs its typeface.
    EXPECT_THROW((void)PaintPicture(theme, strip), TableError);
}

} // namespace
} // namespace MV::TOOLS
