/*
 * Checks region arithmetic against sets of pixels. The same rectangles go into a Region and into a
 * bitset, the same operation runs on both, and Check turns the resulting region back into pixels
 * while it tests the order of the rectangles and the bounds. Fixed cases pin down exact band
 * lists, which pixels alone cannot tell apart. The fixture holds the region allocator for as long
 * as a test's regions live.
 */
#include "gp/geometry/Region.h"
#include "gp/memory/RegularAllocator.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <vector>

using namespace MV::GP;

namespace {

// Pixels of a 24 × 24 grid, the reference the region is checked against.
constexpr int kGrid = 24;
using Pixels = std::bitset<kGrid * kGrid>;

// Right and bottom are exclusive: {0, 0, 2, 1} sets bits 0 and 1. Parts outside the grid are
// dropped, and an empty rectangle gives no pixels.
Pixels PixelsOf(const Rect& r) {
    Pixels p;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kGrid); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, kGrid); ++x)
            p.set(y * kGrid + x);
    }
    return p;
}

std::vector<Rect> RectsOf(const Region& region) {
    std::vector<Rect> rects;
    region.ForEachRect([&](const Rect& r) { rects.push_back(r); });
    return rects;
}

// Checks the banding rules and the bounds, and returns the pixels the region covers.
Pixels Check(const Region& region) {
    Pixels p;
    // Stays empty when the region has no rectangles, so an empty region must report Rect{} as its
    // bounds.
    Rect bounds{};
    const std::vector<Rect> rects = RectsOf(region);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        EXPECT_FALSE(r.IsEmpty());
        bounds.UnionWith(r);
        // Tested before the pixels are merged in; afterwards each rectangle would overlap itself.
        EXPECT_TRUE((p & PixelsOf(r)).none()) << "rectangles overlap";
        p |= PixelsOf(r);
        if (i == 0) continue;
        const Rect& q = rects[i - 1];
        // Comparing neighbours is enough because both orders carry over from pair to pair. Spans
        // need a real gap, since touching ones must have been merged, while bands may touch.
        if (q.top == r.top) {
            EXPECT_EQ(q.bottom, r.bottom) << "a band has one top and one bottom";
            EXPECT_LT(q.right, r.left) << "spans in a band are sorted and do not touch";
        } else {
            EXPECT_LE(q.bottom, r.top) << "bands are sorted and do not overlap";
        }
    }
    EXPECT_EQ(region.bounds(), bounds);
    return p;
}

// A test's local regions are destroyed before the fixture is, so the release comes after their
// last use of the allocator.
struct RegionOperations : ::testing::Test {
    RegionOperations() { AcquireRegionAllocator(); }
    ~RegionOperations() override { ReleaseRegionAllocator(); }
};

} // namespace

// Compares exact rectangles. In the overlapping case {0, 0, 10, 10} and {5, 5, 15, 15} are cut at
// y = 5 and y = 10, and the middle band spans x from 0 to 15.
TEST_F(RegionOperations, AddRectBands) {
    struct Case {
        std::vector<Rect> added;
        std::vector<Rect> bands;
    };
    const Case cases[] = {
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        // Appended below: not coalesced. Added above a matching band: the band grows upwards.
        {{{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 10}, {0, 10, 10, 20}}},
        {{{0, 10, 10, 20}, {0, 0, 10, 10}}, {{0, 0, 10, 20}}},
        {{{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {{{0, 0, 4, 4}, {2, 2, 3, 3}}, {{0, 0, 4, 4}}},
        {{{2, 2, 3, 3}, {0, 0, 4, 4}}, {{0, 0, 4, 4}}},
        {{{0, 0, 4, 4}, {}}, {{0, 0, 4, 4}}},
    };
    for (const Case& c : cases) {
        Region r;
        for (const Rect& a : c.added)
            r.AddRect(a);
        EXPECT_EQ(RectsOf(r), c.bands);
    }
}

TEST_F(RegionOperations, TestRectAndShortcuts) {
    Region single(Rect{0, 0, 10, 10});
    EXPECT_EQ(single.TestRect({5, 5, 15, 8}), RegionTest::Partly);
    EXPECT_EQ(single.TestRect({20, 20, 30, 30}), RegionTest::Outside);
    EXPECT_EQ(single.TestRect({2, 2, 4, 4}), RegionTest::Inside);

    Region r = single;
    // All three arguments are one object, so the result must not destroy an operand that is still
    // being read.
    RegionSubtract(r, r, r);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.bounds(), Rect{});

    Region disjoint(Rect{50, 50, 60, 60});
    Region x = single;
    RegionIntersect(x, x, disjoint);
    EXPECT_TRUE(x.IsEmpty());

    Region empty;
    // The bounds of an empty region must not move to {5, 5, 5, 5}, or it would no longer equal
    // other empty regions' bounds.
    empty.Offset(5, 5);
    EXPECT_EQ(empty.bounds(), Rect{});

    Region moved = single;
    moved.AddRect({10, 5, 12, 20});
    moved.Offset(-3, 4);
    EXPECT_EQ(Check(moved), PixelsOf({-3, 4, 7, 14}) | PixelsOf({7, 9, 9, 24}));
    EXPECT_TRUE(moved.ContainsPoint({8, 20}));
    // (0, 20) lies inside the bounds {-3, 4, 9, 24} but in no rectangle, so a test of the bounds
    // alone would get it wrong.
    EXPECT_FALSE(moved.ContainsPoint({0, 20}));
}

// Random regions on a small grid: every operation agrees with the same operation on pixel sets.
TEST_F(RegionOperations, OperationsMatchPixelSets) {
    std::mt19937 rng(1234);
    // The upper limit is included: 24 is a valid exclusive edge, and two equal coordinates give an
    // empty rectangle.
    std::uniform_int_distribution<int> coord(0, kGrid);
    std::uniform_int_distribution<int> count(0, 6);
    auto randomRect = [&] {
        int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
        return Rect{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    };
    auto randomRegion = [&](Pixels& pixels) {
        Region r;
        for (int n = count(rng); n > 0; --n) {
            const Rect rect = randomRect();
            r.AddRect(rect);
            pixels |= PixelsOf(rect);
            EXPECT_EQ(Check(r), pixels);
        }
        return r;
    };

    for (int round = 0; round < 1500; ++round) {
        Pixels pa, pb;
        Region a = randomRegion(pa);
        Region b = randomRegion(pb);

        Region u, s, i;
        RegionUnion(u, a, b);
        RegionSubtract(s, a, b);
        RegionIntersect(i, a, b);
        ASSERT_EQ(Check(u), pa | pb) << round;
        ASSERT_EQ(Check(s), pa & ~pb) << round;
        ASSERT_EQ(Check(i), pa & pb) << round;

        // Results written over an operand.
        Region inPlace = a;
        RegionSubtract(inPlace, inPlace, b);
        ASSERT_EQ(Check(inPlace), pa & ~pb);
        // Here the result is the second operand. (a - b) | b has the same pixels as a | b.
        RegionUnion(inPlace, b, inPlace);
        ASSERT_EQ(Check(inPlace), pa | pb);

        const Rect probe = randomRect();
        const Pixels pp = PixelsOf(probe);
        const RegionTest expected = (pp & pa).none()    ? RegionTest::Outside
                                    : (pp & ~pa).none() ? RegionTest::Inside
                                                        : RegionTest::Partly;
        // An empty probe has no pixels, so the expression above would call it Outside whatever the
        // region holds; it is left out.
        if (!probe.IsEmpty()) {
            ASSERT_EQ(a.TestRect(probe), expected) << round;
        }

        Region clipped = a;
        clipped.IntersectRect(probe);
        ASSERT_EQ(Check(clipped), pa & pp);

        Region copy;
        // The target starts with two separate rectangles, so a copy that merged instead of
        // replacing would show up.
        copy.AddRect({0, 0, 1, 1});
        copy.AddRect({3, 3, 4, 4});
        a.CopyTo(copy);
        ASSERT_EQ(Check(copy), pa);
        Region taken;
        taken.TakeFrom(copy);
        ASSERT_EQ(Check(taken), pa);
        ASSERT_TRUE(copy.IsEmpty());
    }
}
