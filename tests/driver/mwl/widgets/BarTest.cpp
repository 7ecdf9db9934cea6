/*
 * Tests how a Bar places its children along its direction, sizes them across it and takes its own
 * size from them. The layout tests describe a bar as a LayoutCase, which Build turns into real
 * widgets, makes the root of the fixture's pane and settles before anything is measured. Expected
 * positions are relative to the content box, that is, the bar without its margins. The remaining
 * tests set up their bars by hand, to cover spacing, size modes and limits.
 */
#include "../MwlTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Probe;

// The length runs along the bar's direction; Build gives every child 10 across it. The outer
// margins are in the order left, top, right, bottom.
struct ChildSpec {
    std::int32_t length;
    GP::Rect outer{};
    bool visible = true;
    bool skipped = false;
};

// Directions are given as numbers: 1 and 4096 lay out horizontally, 16 and 256 vertically, and 3
// is no known direction. A stretch of -1 means that no child takes the spare room.
struct LayoutCase {
    const char* name;
    std::int32_t direction;
    std::int32_t length;
    GP::Rect margins;
    std::int32_t spacing;
    std::int32_t stretch;
    std::vector<ChildSpec> children;
    std::vector<std::int32_t> positions; // along the direction, relative to the content origin
    std::vector<std::int32_t> lengths;
    std::int32_t contentLength;
};

class BarTest : public ::testing::Test {
protected:
    // A Bar of the case hosted as the Pane's root: the update pass lays it out.
    Bar& Build(const LayoutCase& c) {
        auto* bar = new Bar();
        bar->Init(c.direction, nullptr);
        bar->SetMargins(c.margins.left, c.margins.top, c.margins.right, c.margins.bottom);
        bar->SetSpacing(c.spacing);
        bar->SetStretchChild(c.stretch);
        const bool horizontal = bar->IsHorizontal();
        for (const ChildSpec& spec : c.children) {
            auto* child = new Probe();
            // A new Probe has a minimum size of 18 x 18, which would raise the lengths 0 and 10
            // used in the cases. The limit has to go before the size is set.
            child->SetMinimumSize(0, 0);
            child->SetSize(horizontal ? spec.length : 10, horizontal ? 10 : spec.length);
            child->SetOuterMargins(spec.outer.left, spec.outer.top, spec.outer.right, spec.outer.bottom);
            child->SetVisible(spec.visible);
            if (spec.skipped) {
                // The bar must leave such a child where it is, so it gets a position that no
                // layout in the table produces.
                child->SetFlags(WidgetFlag::SkippedByBar);
                child->SetPosition(77, 77);
            }
            bar->AddChild(child, u"c");
        }
        pane.SetSize(horizontal ? c.length : 60, horizontal ? 60 : c.length);
        pane.SetRoot(bar, u"bar", true);
        Support::Settle(pane);
        return *bar;
    }
    Support::MwlLibrary library;
    Support::TestPane pane;
};

TEST_F(BarTest, PlacesAndStretchesChildrenAlongEachDirection) {
    const GP::Rect m5{5, 5, 5, 5};
    // In "stretch" the content is 200 - 10 = 190 long, and 190 - 30 - 40 - 2 * 4 leaves 112 for
    // the second child. "reversed" counts from the far end: 190 - 30 = 160, 160 - 4 - 112 = 44, 44
    // - 4 - 40 = 0. In "outer margins" the third child gets 100 - 20 - 2 * 2 - 8 = 68. A hidden
    // child still takes up its 10 in the positions but not in the content length.
    const LayoutCase cases[] = {
        {"stretch", 1, 200, m5, 4, 1, {{30}, {0}, {40}}, {0, 34, 150}, {30, 112, 40}, 200},
        {"reversed", 4096, 200, m5, 4, 1, {{30}, {0}, {40}}, {160, 44, 0}, {30, 112, 40}, 200},
        {"column", 16, 100, {0, 2, 0, 3}, 1, -1, {{10}, {20}}, {0, 11}, {10, 20}, 36},
        {"upwards", 256, 100, {0, 2, 0, 3}, 1, -1, {{10}, {20}}, {85, 64}, {10, 20}, 36},
        {"outer margins",
         1,
         100,
         {},
         2,
         2,
         {{10, {3, 0, 1, 0}}, {10}, {0, {2, 0, 2, 0}}},
         {3, 16, 30},
         {10, 10, 68},
         100},
        {"hidden keeps its place", 1, 100, {}, 0, -1, {{10}, {10, {}, false}, {10}}, {0, 10, 20}, {10, 10, 10}, 20},
        {"skipped", 1, 100, {}, 0, -1, {{10}, {10, {}, true, true}, {10}}, {0, 77, 10}, {10, 10, 10}, 20},
        {"unknown direction", 3, 100, {}, 0, 0, {{10}}, {0}, {10}, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bar& bar = Build(c);
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            const Widget& child = *bar.GetChild(static_cast<std::int32_t>(i));
            // With an unknown direction the bar is neither horizontal nor vertical; such a case is
            // read along x.
            const bool horizontal = bar.IsHorizontal() || !bar.IsVertical();
            EXPECT_EQ(horizontal ? child.GetPosition().x : child.GetPosition().y, c.positions[i]) << i;
            EXPECT_EQ(horizontal ? child.GetWidth() : child.GetHeight(), c.lengths[i]) << i;
        }
        EXPECT_EQ(bar.GetContentLength(true), c.contentLength);
    }
}

TEST_F(BarTest, CrossSizesFillTheContentBox) {
    const LayoutCase row{"row", 1, 100, {2, 3, 2, 4}, 0, -1, {{10, {0, 1, 0, 2}}}, {0}, {10}, 14};
    Bar& bar = Build(row);
    const Widget& child = *bar.GetChild(0);
    // The position counts from inside the bar's margins, so only the child's outer top margin of 1
    // shows. The absolute position adds the bar's margins: x is 2 + 0 and y is 3 + 1.
    EXPECT_EQ(child.GetPosition().y, 1);
    EXPECT_EQ(child.GetHeight(), 60 - 3 - 4 - 1 - 2);
    EXPECT_EQ(child.GetAbsolutePosition(), (GP::Point{2, 4}));
}

TEST_F(BarTest, SpacingFromCodeAndFromStylesheets) {
    Bar bar;
    bar.Init(BarDirection::LeftToRight, nullptr);
    // The setter raises a negative spacing to 0, while the same value from a stylesheet is kept
    // below and lets children overlap.
    bar.SetSpacing(-3);
    EXPECT_EQ(bar.GetSpacing(), 0);
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Bar { spacing: -3 }", false));
    bar.SetStyleRules(&sheet);
    bar.ApplyStyle();
    EXPECT_EQ(bar.GetSpacing(), -3);
}

TEST_F(BarTest, SizeModesFollowTheContent) {
    auto* bar = new Bar();
    bar->Init(BarDirection::LeftToRight, nullptr);
    auto* first = new Probe();
    auto* second = new Probe();
    first->SetMinimumSize(20, 20);
    second->SetMinimumSize(30, 30);
    bar->AddChild(first, u"f");
    bar->AddChild(second, u"s");
    bar->SetSpacing(5);
    // From here on the bar's length is that of its content, 20 + 5 + 30 = 55, whatever the pane's
    // width of 300 would allow.
    bar->UseLargestChildCrossAndContentLength();
    pane.SetSize(300, 200);
    pane.SetRoot(bar, u"bar", true);
    Support::Settle(pane);
    EXPECT_EQ(bar->GetWidth(), 20 + 5 + 30);
    bar->SetWidth(250); // ignored while the length follows the content
    EXPECT_EQ(bar->GetWidth(), 55);

    // Limits: the smallest maximum (25) lies below the largest minimum (30): the Bar keeps its limits.
    first->SetMaximumSize(0, 25);
    // The 0 in the maximum just set stands for no limit on the width, so only the heights
    // conflict.
    const WidgetSize before = bar->GetMinimumSize();
    bar->AdoptChildLimits();
    EXPECT_EQ(bar->GetMinimumSize(), before);
    first->SetMaximumSize(0, 40);
    bar->AdoptChildLimits();
    EXPECT_EQ(bar->GetMinimumSize().height, 30);
    EXPECT_EQ(bar->GetMaximumSize().height, 40);

    bar->EqualizeChildren();
    // The bar's 55 less three spacings of 5 leaves 40, hence 20 for each child. The second one
    // cannot go below its minimum width of 30.
    const std::int32_t each = (20 + 5 + 30 - 5 * 3) / 2;
    EXPECT_EQ(first->GetWidth(), each);
    EXPECT_EQ(second->GetWidth(), std::max(each, 30));
}

} // namespace
} // namespace MV::MWL
