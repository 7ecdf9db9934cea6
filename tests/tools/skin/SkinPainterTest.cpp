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

} // namespace
} // namespace MV::TOOLS
