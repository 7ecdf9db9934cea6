#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace MV::UIA {
namespace {

Picture Make(int w, int h, std::uint32_t fill) {
    Picture p;
    EXPECT_TRUE(p.SetSize(w, h));
    p.Clear(fill);
    return p;
}

// (c * a + d * (256 - a)) >> 8 per channel, alpha 0, for translucent colours.
std::uint32_t Mix(std::uint32_t d, std::uint32_t c) {
    const std::uint32_t a = c >> 24;
    auto ch = [&](int s) { return ((((c >> s) & 0xFF) * a + ((d >> s) & 0xFF) * (256 - a)) >> 8) << s; };
    return ch(16) | ch(8) | ch(0);
}

// A window's back buffer is a new picture: what its painting leaves out must not show the memory's old contents.
TEST(PictureTest, ANewPictureIsTransparentBlackWhereNothingIsDrawn) {
    for (int side : {16, 64, 300}) {
        { const Picture used = Make(side, side, 0xFF12AB34); } // its memory goes back to the heap
        Picture fresh;
        ASSERT_TRUE(fresh.SetSize(side, side));
        int dirty = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                dirty += fresh.GetRow(y)[x] != 0u;
        EXPECT_EQ(dirty, 0) << side << " x " << side;
    }
}

TEST(PictureTest, FillFollowsTheColourAlphaRule) {
    struct Case {
        std::uint32_t destination, colour, expected;
    } cases[] = {
        {0xFFFFFFFF, 0x80204060, Mix(0xFFFFFFFF, 0x80204060)},
        {0xFFFFFFFF, 0x80000000, 0x007F7F7F}, // (0 + 255 * 128) >> 8
        {0x12345678, 0x00ABCDEF, 0x12345678}, // alpha 0 changes nothing
        {0x12345678, 0xFFABCDEF, 0xFFABCDEF}, // alpha FF writes the colour with its alpha
        {0xFF000000, 0x01FFFFFF, 0x00000000}, // 255 * 1 >> 8
    };
    for (const Case& c : cases) {
        // A short span takes the plain loop, a long one the vector fill; both must agree with the rule.
        for (int width : {3, 100}) {
            Picture p = Make(width, 2, c.destination);
            p.FillRect(0, 0, width, 2, c.colour);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(p.GetPixel(x, 1), c.expected) << std::hex << c.colour << " width " << std::dec << width;
        }
    }
}

TEST(PictureTest, VectorFillMatchesThePlainLoopAtEveryAlignment) {
    for (std::uint32_t colour : {0xFF102030u, 0x7F8090A0u, 0x01FFFFFFu, 0xFEFF00FFu}) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            std::vector<std::uint32_t> a(80), b(80);
            for (std::size_t i = 0; i < a.size(); ++i)
                a[i] = b[i] = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
            Picture::FillSpanPlain(a.data() + offset, 67, colour);
            Picture::FillSpanVector(b.data() + offset, 67, colour);
            ASSERT_EQ(a, b) << std::hex << colour;
        }
    }
}

TEST(PictureTest, RowBlendMatchesThePixelRuleOverMixedRuns) {
    // Opaque runs of every length around the four-pixel test, between transparent and partly covered pixels.
    std::vector<std::uint32_t> source, expected, row;
    std::uint32_t seed = 12345u;
    for (int run = 0; run < 11; ++run) {
        for (int n = 0; n < run; ++n)
            source.push_back(0xFF000000u | (seed = seed * 1664525u + 1013904223u) >> 8);
        source.push_back(run % 3 == 0 ? 0x00FFFFFFu : 0x80FF0000u | (seed >> 20));
    }
    for (std::size_t i = 0; i < source.size(); ++i)
        row.push_back(0x9E3779B9u * static_cast<std::uint32_t>(i + 1));
    for (std::size_t i = 0; i < source.size(); ++i)
        expected.push_back(BlendSourcePixel(row[i], source[i]));
    for (std::size_t start = 0; start < 5; ++start) {
        std::vector<std::uint32_t> d(row.begin() + static_cast<std::ptrdiff_t>(start), row.end());
        Picture::BlendRow(d.data(), source.data() + start, static_cast<std::int32_t>(d.size()));
        ASSERT_TRUE(std::equal(d.begin(), d.end(), expected.begin() + static_cast<std::ptrdiff_t>(start))) << start;
    }
}

TEST(PictureTest, CopyBlendsWithTheSourceAlphaAndKeepsIt) {
    Picture dst = Make(3, 1, 0xFF204080);
    Picture src = Make(3, 1, 0);
    src.GetRow(0)[0] = 0xFF112233; // opaque: copied
    src.GetRow(0)[1] = 0x00FFFFFF; // transparent: destination stays
    src.GetRow(0)[2] = 0x80FF0000; // (s * a + d * (255 - a)) >> 8, alpha from the source
    src.SetAlpha(1);
    dst.CopyRect(0, 0, 3, 1, src, 0, 0);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFF112233u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0xFF204080u);
    const std::uint32_t r = (0xFF * 0x80 + 0x20 * 0x7F) >> 8, g = (0x40 * 0x7F) >> 8, b = (0x80 * 0x7F) >> 8;
    EXPECT_EQ(dst.GetPixel(2, 0), 0x80000000u | (r << 16) | (g << 8) | b);
    src.SetAlpha(0); // without the flag rows are copied unchanged
    dst.CopyRect(0, 0, 3, 1, src, 0, 0);
    EXPECT_EQ(dst.GetPixel(1, 0), 0x00FFFFFFu);
}

TEST(PictureTest, LinesExcludeTheirEndPointAndKeepToTheClip) {
    Picture p = Make(8, 8, 0);
    p.DrawLine(0, 0, 3, 0, 0xFFFFFFFF);
    EXPECT_EQ(p.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetPixel(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetPixel(3, 0), 0u);
    p.DrawLine(5, 5, 5, 5, 0xFFFFFFFF);
    EXPECT_EQ(p.GetPixel(5, 5), 0u);

    Picture c = Make(10, 10, 0);
    c.SetClipRect({4, 0, 10, 10});
    c.DrawLine(0, 1, 3, 1, 0xFF00FF00);  // entirely left of the clip
    c.DrawLine(0, 2, 10, 2, 0xFF00FF00); // crossing it
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(c.GetPixel(x, 1), 0u);
        EXPECT_EQ(c.GetPixel(x, 2), x >= 4 ? 0xFF00FF00u : 0u) << x;
    }
    // A diagonal from far outside draws only the pixels on the picture, each where the full line puts it.
    Picture d = Make(4, 4, 0);
    d.DrawLine(-1000000, -1000000, 1000000, 1000000, 0xFFFFFFFF);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.GetPixel(i, i), 0xFFFFFFFFu);
    EXPECT_EQ(d.GetPixel(1, 0), 0u);
}

TEST(PictureTest, RectOutlineDrawsOnlyTheSidesTheClipLeft) {
    Picture p = Make(10, 10, 0);
    p.SetClipRect({0, 0, 5, 10});
    p.DrawRect(2, 2, 6, 4, 0xFFFFFFFF);       // right side (x = 7) is cut away
    EXPECT_EQ(p.GetPixel(2, 3), 0xFFFFFFFFu); // left side
    EXPECT_EQ(p.GetPixel(4, 2), 0xFFFFFFFFu); // top row up to the clip
    EXPECT_EQ(p.GetPixel(4, 5), 0xFFFFFFFFu); // bottom row
    EXPECT_EQ(p.GetPixel(4, 3), 0u);          // no stray right edge at the clip border
    EXPECT_EQ(p.GetPixel(3, 3), 0u);
}

TEST(PictureTest, DrawingOutsideThePictureTouchesNothingWhenClippingIsOff) {
    Picture p = Make(4, 4, 0x11111111);
    ASSERT_FALSE(p.IsClipping());
    p.FillRect(-10, -10, 100, 100, 0xFF0000FF);
    p.FillRect(2, 2, 0x7FFFFFFF, 0x7FFFFFFF, 0xFF00FF00);
    p.DrawHorizontalLine(-5, 3, 20, 0xFFFF0000);
    p.InvertRect(3, 3, 1000, 1000);
    p.BlendPixel(4, 0, 0xFFFFFFFF);
    p.BlendPixel(-1, 0, 0xFFFFFFFF);
    Picture src = Make(2, 2, 0xFFABCDEF);
    p.CopyRect(3, 3, 50, 50, src, 0, 0);
    p.CopyRect(0, 0, 4, 4, src, 1, 1); // reads past the source are cut as well
    p.DrawTiled(-3, -3, 100, 100, src, 0, 0, 2, 2);
    EXPECT_EQ(p.GetPixel(0, 0), 0xFFABCDEFu);
    p.SetOrigin({-100, -100});
    p.FillRect(0, 0, 10, 10, 0xFFFFFFFF); // entirely off the picture
    EXPECT_EQ(p.GetPixel(0, 0), 0xFFABCDEFu);
}

TEST(PictureTest, SizesAreCheckedBeforeAnythingIsAllocated) {
    Picture p;
    EXPECT_FALSE(p.SetSize(-1, 10));
    EXPECT_FALSE(p.SetSize(Picture::kMaxSide + 1, 1));
    EXPECT_FALSE(p.HasPixels());
    EXPECT_EQ(p.GetWidth(), 0);
    EXPECT_TRUE(p.SetSize(8, 8));
    EXPECT_TRUE(p.SetSize(2, 2)); // smaller without shrink keeps the block
    EXPECT_EQ(p.GetAllocatedPixels(), 64u);
    EXPECT_TRUE(p.SetSize(2, 2, true) && p.SetSize(3, 3, true));
    EXPECT_EQ(p.GetAllocatedPixels(), 9u);
}

TEST(PictureTest, OriginMovesTheClipWithItsPixels) {
    Picture p = Make(10, 10, 0);
    p.SetClipRect({2, 2, 6, 6});
    p.SetOrigin({2, 2});
    EXPECT_EQ(p.GetClipRect(), (GP::Rect{0, 0, 4, 4}));
    p.FillRect(-5, -5, 50, 50, 0xFFFFFFFF);
    EXPECT_EQ(p.GetPixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetPixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetPixel(6, 6), 0u);
    EXPECT_EQ(p.GetPixel(1, 1), 0u);
}

TEST(PictureTest, FramesAreClampedToTheLastOne) {
    Picture strip = Make(2, 6, 0);
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 2; ++y)
            strip.GetRow(f * 2 + y)[0] = strip.GetRow(f * 2 + y)[1] = 0xFF000000u | static_cast<std::uint32_t>(f + 1);
    strip.SetFrameCount(3);
    EXPECT_EQ(strip.GetFrameHeight(), 2);
    Picture dst = Make(2, 2, 0);
    dst.DrawFrame(0, 0, strip, 7);
    EXPECT_EQ(dst.GetPixel(1, 1), 0xFF000003u);
    dst.DrawFrame(0, 0, strip, 1);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFF000002u);
}

// A 6 x 6 source whose nine parts are told apart by their colour: borders of 2 on every side, a 2 x 2 middle.
Picture NinePart() {
    Picture s = Make(6, 6, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int part = (y < 2 ? 0 : y < 4 ? 1 : 2) * 3 + (x < 2 ? 0 : x < 4 ? 1 : 2);
            s.GetRow(y)[x] =
                0xFF000000u | static_cast<std::uint32_t>(part << 8) | static_cast<std::uint32_t>(x + 4 * y);
        }
    s.SetFixedVertical(true);
    s.SetFixedHorizontal(true);
    for (auto set : {&Picture::SetFixedTop, &Picture::SetFixedBottom, &Picture::SetFixedLeft, &Picture::SetFixedRight})
        (s.*set)(2);
    return s;
}

TEST(PictureTest, NinePartDrawingKeepsBordersAndTilesTheMiddle) {
    const Picture s = NinePart();
    // Into exactly its size: every pixel as in the source.
    Picture same = Make(6, 6, 0);
    same.DrawScaled({0, 0, 6, 6}, s, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(same.GetPixel(x, y), s.GetPixel(x, y)) << x << "," << y;
    // Into 9 x 7: corners stay, the middle column tiles with period 2 from the left border, the bottom border
    // lands on the last two rows.
    Picture wide = Make(9, 7, 0);
    wide.DrawScaled({0, 0, 9, 7}, s, 0);
    auto expect = [&](int x, int y, int sx, int sy) {
        EXPECT_EQ(wide.GetPixel(x, y), s.GetPixel(sx, sy)) << x << "," << y;
    };
    expect(0, 0, 0, 0);
    expect(8, 0, 5, 0);
    expect(0, 6, 0, 5);
    expect(8, 6, 5, 5);
    expect(2, 2, 2, 2);
    expect(4, 2, 2, 2); // repeats
    expect(5, 3, 3, 3);
    expect(6, 4, 2, 2); // third tile row starts again at the tile's top
    expect(7, 0, 4, 0); // top-right corner starts at x = 9 - 2
    expect(3, 5, 3, 4); // bottom border: rows 5 and 6
    // A part mask leaves the centre out.
    Picture masked = Make(6, 6, 0);
    masked.SetPartMasks({0x10});
    masked.DrawScaled({0, 0, 6, 6}, s, 0);
    EXPECT_EQ(masked.GetPixel(2, 2), 0u);
    EXPECT_EQ(masked.GetPixel(0, 0), s.GetPixel(0, 0));
    // The clip given for the call is put back afterwards.
    EXPECT_FALSE(masked.IsClipping());
}

TEST(PictureTest, PropertiesRecordIsThirtyThreeBytes) {
    PictureProperties p;
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 64, 64));
    ASSERT_TRUE(p.Write(stream));
    ASSERT_EQ(stream.GetStorage()->Tell(), 33);
    const unsigned char* b = stream.GetMemoryStorage().GetBuffer();
    const unsigned char expected[33] = {1, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(b, b + 33), std::vector<unsigned char>(expected, expected + 33));
    p.SetFixedVertical(true);
    p.SetFixedHorizontal(true);
    p.SetFixedVertical(false);
    EXPECT_EQ(p.GetFixedFlags(), 2);
    // Version 7 reads like version 1.
    b = stream.GetMemoryStorage().GetBuffer();
    const_cast<unsigned char*>(b)[0] = 7;
    const_cast<unsigned char*>(b)[13] = 3; // fixed flags
    stream.GetStorage()->Seek(0, GP::SeekOrigin::Begin);
    PictureProperties q;
    EXPECT_TRUE(q.Read(stream));
    EXPECT_EQ(q.GetFixedFlags(), 3);
    EXPECT_EQ(q.GetFrameLayout(), 1);
}

} // namespace
} // namespace MV::UIA
