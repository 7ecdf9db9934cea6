// Anti-aliased lines: coverage across the band, the clip, and a polyline drawn the same whichever way it runs.

#include "gui/controls/envelope/AntialiasedLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MV::TAV::GUI::TEST {
namespace {

UIA::Picture Black(std::int32_t w, std::int32_t h) {
    UIA::Picture p;
    EXPECT_TRUE(p.SetSize(w, h));
    p.Clear(0xFF000000);
    return p;
}

std::uint32_t Green(const UIA::Picture& p, std::int32_t x, std::int32_t y) {
    return (p.GetPixel(x, y) >> 8) & 0xFF;
}

TEST(AntialiasedLineTest, CoversItsWidthAndShadesTheEdges) {
    // A 2-pixel band centred on row 10: rows 9.5 .. 10.5 wholly, rows 9 and 11 half, row 8 not at all.
    UIA::Picture p = Black(40, 20);
    DrawAntialiasedLine(p, {5.0f, 10.0f}, {30.0f, 10.0f}, 0xFF00FF00, 2.0f);
    EXPECT_EQ(Green(p, 15, 10), 0xFFu);
    EXPECT_NEAR(static_cast<int>(Green(p, 15, 9)), 128, 2);
    EXPECT_NEAR(static_cast<int>(Green(p, 15, 11)), 128, 2);
    EXPECT_EQ(Green(p, 15, 8), 0u);
    // A 1-pixel line lights its own row only.
    UIA::Picture q = Black(40, 20);
    DrawAntialiasedLine(q, {5.0f, 4.0f}, {30.0f, 4.0f}, 0xFF00FF00, 1.0f);
    EXPECT_EQ(Green(q, 15, 4), 0xFFu);
    EXPECT_EQ(Green(q, 15, 3), 0u);
    EXPECT_EQ(Green(q, 15, 5), 0u);
}

TEST(AntialiasedLineTest, KeepsToTheClip) {
    UIA::Picture p = Black(40, 20);
    p.SetClipRect({10, 0, 20, 20});
    DrawAntialiasedLine(p, {0.0f, 0.0f}, {39.0f, 19.0f}, 0xFFFFFFFF, 2.0f);
    p.ResetClip();
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
            if (x < 10 || x >= 20) {
                ASSERT_EQ(p.GetPixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
            }
    EXPECT_NE(p.GetPixel(15, 7) & 0xFFFFFFu, 0u);
}

TEST(AntialiasedLineTest, APolylineDrawsTheSameEitherWayRound) {
    std::vector<PointF> curve;
    for (int x = 2; x < 60; ++x)
        curve.push_back({static_cast<float>(x), 20.0f + 15.0f * std::sin(static_cast<float>(x) * 0.2f)});
    std::vector<PointF> reversed(curve.rbegin(), curve.rend());
    UIA::Picture forward = Black(64, 40), backward = Black(64, 40);
    DrawAntialiasedPolyline(forward, curve, 0xFF318FB2, 2.0f);
    DrawAntialiasedPolyline(backward, reversed, 0xFF318FB2, 2.0f);
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(forward.GetPixel(x, y), backward.GetPixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace MV::TAV::GUI::TEST
