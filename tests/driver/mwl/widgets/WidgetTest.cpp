/*
 * Tests the widget base: set-up, size limits, ownership, enabling, hit testing, the update pass
 * and the reading of styles. Plain widgets are enough for the first few tests; the others hang
 * theirs under a root bar in a pane and let the update pass do its work before they check results.
 * That pass is what hands down the enabled state, applies stylesheets and works out visible
 * rectangles. Tests that give the root a local stylesheet take it away again before they end.
 */
#include "../MwlTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Probe;

class WidgetTest : public ::testing::Test {
protected:
    // Nothing is settled here, so a test has to run an update itself once it has added its
    // widgets.
    WidgetTest() {
        root = new Bar();
        root->Init(BarDirection::TopToBottom, nullptr);
        pane.SetSize(200, 100);
        pane.SetRoot(root, u"root", true);
    }
    Support::MwlLibrary library;
    Support::TestPane pane;
    Bar* root = nullptr;
};

TEST(WidgetBaseTest, ANewWidgetAndItsSetUp) {
    // The least a widget needs: the template base and a style name.
    struct Plain : WidgetTemplate<Plain> {
        std::u16string_view StyleName() const override { return u"Plain"; }
    } plain;
    EXPECT_EQ(plain.GetFlags(), WidgetFlag::Default);
    // Pins the number behind the default flags as well, so a change to any of its bits shows up.
    EXPECT_EQ(plain.GetFlags(), 0x18007Au);
    EXPECT_EQ(plain.GetSize(), (WidgetSize{0, 0}));
    EXPECT_EQ(plain.GetPane(), nullptr);
    // This call completes the set-up. Until then the widget has no size; afterwards the minimum of
    // 18 x 18 applies, the size has grown to it and a restyle is due.
    plain.SetStyleName("Design");
    EXPECT_EQ(plain.GetMinimumSize(), (WidgetSize{18, 18}));
    EXPECT_EQ(plain.GetSize(), (WidgetSize{18, 18}));
    EXPECT_TRUE(plain.HasFlag(WidgetFlag::RestylePending));
    plain.SetPosition(0, 4);
    plain.SetMinimumSize(0, 0);
    plain.SetSize(120, 20);
    // Nothing stands after the # because the widget was never given a name. The style part appears
    // only when there is a style, as the bare probe shows.
    EXPECT_EQ(plain.Describe(), u"Plain#; pos:0,4; size:120,20; style Design");
    Probe bare;
    EXPECT_EQ(bare.Describe(), u"Probe#; pos:0,0; size:18,18");
}

TEST(WidgetBaseTest, SizesAreClampedToTheLimitsTheMaximumLast) {
    struct Case {
        WidgetSize minimum, maximum, requested, result;
    };
    // The maximum is applied after the minimum and wins when they conflict: 30 with limits 18 and
    // 12 gives 12. A maximum of 0 or below sets no limit.
    const Case cases[] = {
        {{18, 18}, {0, 0}, {10, 10}, {18, 18}},
        {{18, 18}, {12, 0}, {30, 30}, {12, 30}},
        {{0, 0}, {40, 50}, {100, 100}, {40, 50}},
        {{0, 0}, {-1, 0}, {100, 7}, {100, 7}},
    };
    for (const Case& c : cases) {
        Probe p;
        p.SetMinimumSize(c.minimum.width, c.minimum.height);
        p.SetMaximumSize(c.maximum.width, c.maximum.height);
        p.SetSize(c.requested.width, c.requested.height);
        EXPECT_EQ(p.GetSize(), c.result) << c.requested.width;
    }
}

TEST(WidgetBaseTest, TimersWithoutAPaneArePendingAndUnownedChildrenSurvive) {
    // Lives on the stack and is added without ownership, so the parent's destructor may only
    // unlink it; deleting it would be an error. The parent also goes away with a timer still
    // pending.
    Probe keep;
    {
        auto* parent = new Probe();
        parent->AddChild(&keep, u"kept", false);
        parent->SetTimer(5);
        EXPECT_EQ(parent->GetTimerInterval(), 5);
        delete parent;
    }
    EXPECT_EQ(keep.GetParent(), nullptr);
    EXPECT_EQ(keep.GetName(), u"kept");
}

TEST_F(WidgetTest, EnablingComparesWithTheEffectiveState) {
    auto* child = new Probe();
    root->AddChild(child, u"c");
    root->SetEnabled(false);
    Support::Settle(pane);
    EXPECT_FALSE(child->IsEnabled());
    // The child's own bit stays set; it counts as disabled only because the root is.
    EXPECT_TRUE(child->HasFlag(WidgetFlag::Enabled));
    (void)child->TakeRelayoutRequest();
    child->SetEnabled(true); // effective state false: the bit is set again and a relayout requested
    // Earlier requests were taken just before, so this one can only come from SetEnabled.
    EXPECT_TRUE(child->HasRelayoutRequest());
    (void)child->TakeRelayoutRequest();
    child->SetEnabled(false); // effective state already false: nothing
    EXPECT_FALSE(child->HasRelayoutRequest());
    // The child was already disabled through the root, so the call changes nothing and the child's
    // own bit survives.
    EXPECT_TRUE(child->HasFlag(WidgetFlag::Enabled));
}

TEST_F(WidgetTest, HitTestingFindsTheTopmostWidgetInsideTheVisibleRectangle) {
    auto* first = new Probe();
    auto* second = new Probe();
    first->SetFlags(WidgetFlag::SkippedByBar);
    second->SetFlags(WidgetFlag::SkippedByBar);
    root->AddChild(first, u"first");
    root->AddChild(second, u"second");
    first->SetPosition(10, 10);
    second->SetPosition(20, 20);
    Support::Settle(pane);
    EXPECT_EQ(first->GetVisibleRect(), (GP::Rect{10, 10, 28, 28}));
    // The point is in both rectangles: the first spans 10 to 28 and the second 20 to 38 on both
    // axes.
    EXPECT_EQ(pane.FindWidgetAt({22, 22}), second); // added later, lies over the first
    EXPECT_EQ(pane.FindWidgetAt({12, 12}), first);
    EXPECT_EQ(pane.FindWidgetAt({38, 30}), root); // right edge of the second is exclusive
    // The function gets points relative to the widget: 22 becomes 2 and hits, 26 becomes 6 and
    // misses, so the first widget below is found instead.
    second->hitTest = [](GP::Point p) { return p.x < 4; };
    EXPECT_EQ(pane.FindWidgetAt({22, 22}), second);
    EXPECT_EQ(pane.FindWidgetAt({26, 22}), first);
    second->SetVisible(false);
    EXPECT_EQ(pane.FindWidgetAt({22, 22}), first);
    EXPECT_EQ(second->GetPath(), u"root > second");
    EXPECT_EQ(second->GetIndent(), u" ");
}

TEST_F(WidgetTest, TheUpdatePassRealizesStylesAndLaysOutInBoundedPasses) {
    auto* probe = new Probe();
    root->AddChild(probe, u"p");
    GP::Region region;
    pane.Update(region);
    // One entry is noted per call: true when the widget is realized and false when it is
    // unrealized.
    EXPECT_EQ(probe->realizeCalls, std::vector<bool>{true});
    EXPECT_FALSE(probe->HasFlag(WidgetFlag::RestylePending));
    EXPECT_GE(probe->layouts, 1);
    EXPECT_FALSE(region.IsEmpty());

    // A hidden branch is unrealized once per widget, and its restyle flag waits.
    auto* inner = new Probe();
    probe->AddChild(inner, u"i");
    // The inner widget has to be realized once before its branch is hidden, or there would be
    // nothing to undo.
    pane.Update(region);
    probe->SetShown(false);
    probe->InvalidateStyle();
    pane.Update(region);
    EXPECT_EQ(probe->realizeCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(inner->realizeCalls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(probe->HasFlag(WidgetFlag::RestylePending));

    // A layout that always asks for another one is cut off after five passes.
    struct Restless : WidgetTemplate<Restless> {
        std::u16string_view StyleName() const override { return u"Restless"; }
        // Asks for a new layout from within the layout, so the update never settles by itself.
        void Layout() override { Invalidate(); }
    };
    auto* restless = new Restless();
    restless->SetStyleName(nullptr);
    root->AddChild(restless, u"r");
    pane.Update(region);
    EXPECT_EQ(pane.GetLastPassCount(), Pane::kMaxUpdatePasses);
    // The last layout asked again, yet the bit is cleared, so the pane does not go on reporting
    // work that never ends.
    EXPECT_EQ(pane.PeekUpdateBits() & UpdateBit::Update, 0u);
}

TEST_F(WidgetTest, ApplyStyleReadsBoxesLimitsAndPictureSizes) {
    // With three animations the 30 x 90 picture counts as three frames of 30 x 30, one below the
    // other. Margins of 2 on both sides make that 34 x 34, unless the picture includes the margin.
    library.AddResource("PICTURE", "knob.tga", Support::MakeTga(30, 90, 0xFF00FF00u));
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Probe.plain { margin: 4; margin-left: 10; outer-margin-top: 3 }"
                                "Probe.wide { width: 100; max-width: 20; height: 30 }"
                                "Probe.knob { margin: 2; image: url(\"knob.tga\"); animations: 3 }"
                                "Probe.inside { margin: 2; image: url(\"knob.tga\"); animations: 3; "
                                "picture-includes-margin: true }"
                                "Probe.fixed { margin: 2; image: url(\"knob.tga\"); animations: 3; fixed-top: 2 }"
                                "Probe.front { draw_foreground: yes }",
                                false));
    // Only the root gets the sheet; the children find their rules through it.
    root->SetStyleRules(&sheet);
    auto* plain = new Probe(u"Probe", "plain");
    auto* wide = new Probe(u"Probe", "wide");
    auto* knob = new Probe(u"Probe", "knob");
    auto* inside = new Probe(u"Probe", "inside");
    auto* fixed = new Probe(u"Probe", "fixed");
    auto* front = new Probe(u"Probe", "front");
    for (Widget* w : std::initializer_list<Widget*>{plain, wide, knob, inside, fixed, front})
        root->AddChild(w, u"w");
    Support::Settle(pane);
    // "margin" sets all four sides and the later "margin-left" replaces one of them.
    EXPECT_EQ(plain->GetMargins(), (GP::Rect{10, 4, 4, 4}));
    EXPECT_EQ(plain->GetOuterMargins(), (GP::Rect{0, 3, 0, 0}));
    EXPECT_EQ(wide->GetMinimumSize(), (WidgetSize{100, 30}));
    EXPECT_EQ(wide->GetMaximumSize(), (WidgetSize{100, 30})); // "width" comes after the limits
    EXPECT_EQ(knob->GetMinimumSize(), (WidgetSize{34, 34}));
    EXPECT_EQ(knob->GetSize(), (WidgetSize{34, 34}));
    EXPECT_EQ(inside->GetMinimumSize(), (WidgetSize{30, 30}));
    EXPECT_EQ(fixed->GetMaximumSize().width, 34); // only the width follows a picture with fixed top and bottom
    EXPECT_NE(fixed->GetMaximumSize().height, 34);
    // Drawing in the foreground swaps one flag for the other, so the widget does not paint both
    // over and under its children.
    EXPECT_TRUE(front->HasFlag(WidgetFlag::PaintsOverChildren));
    EXPECT_FALSE(front->HasFlag(WidgetFlag::PaintsUnderChildren));
    // The sheet is a local and ends before the fixture's root, which would otherwise keep a
    // pointer to it.
    root->SetStyleRules(nullptr);
}

TEST_F(WidgetTest, AFontThatCannotBeMadeFallsBackToTheDefault) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Probe { font-name: url(\"missing.ttf\") } Probe.big { font-size: 16 }", false));
    root->SetStyleRules(&sheet);
    auto* missing = new Probe();
    auto* big = new Probe(u"Probe", "big");
    root->AddChild(missing, u"m");
    root->AddChild(big, u"b");
    Support::Settle(pane);
    UIA::Font* standard = library.Resources().GetDefaultFont();
    // Stops the test here, since two null fonts would pass the comparison that follows.
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(missing->GetFont(), standard);
    EXPECT_NE(big->GetFont(), standard);
    // The larger size still takes effect, so the fallback does not put every widget on the one
    // default font.
    EXPECT_GT(big->GetFont()->GetLineHeight(), standard->GetLineHeight());
    root->SetStyleRules(nullptr);
}

} // namespace
} // namespace MV::MWL
