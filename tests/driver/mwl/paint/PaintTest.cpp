/*
 * Paints small widget trees into an in-memory picture and compares single pixels with values
 * worked out by hand. The fixture holds the library, the pane and the target picture; the first
 * three tests parse a sheet, attach it to the root or the pane, paint through PaintAll and read
 * the target. The last test goes round the pane and drives a PaintContext over a Painter directly.
 * The sheets are locals of the tests while the pane belongs to the fixture, so a sheet has to be
 * detached before its test returns.
 */
#include "../MwlTestSupport.h"

#include "driver/mwl/paint/PaintContext.h"
#include "driver/mwl/paint/PanelDrawer.h"

#include "uia/picture/Painter.h"
#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Caption;
using Support::Probe;

class PaintTest : public ::testing::Test {
protected:
    PaintTest() {
        root = new Bar();
        root->Init(BarDirection::LeftToRight, nullptr);
        pane.SetSize(60, 40);
        pane.SetRoot(root, u"root", true);
        (void)target.SetSize(60, 40);
        // Opaque black is the marker for "not painted", and the ground the expected blends are
        // computed over.
        target.Clear(0xFF000000u);
    }
    // Update runs before the paint so that widgets added just before the call are taken in. The
    // region it fills is dropped: the caller's region alone decides what gets painted.
    void PaintAll(const GP::Region& region) {
        GP::Region ignored;
        pane.Update(ignored);
        UIA::Painter painter(target);
        pane.Paint(painter, region);
    }
    // Declared first, so it is destroyed last, after the pane and the picture.
    Support::MwlLibrary library;
    Support::TestPane pane;
    Bar* root = nullptr;
    UIA::Picture target;
};

TEST_F(PaintTest, FillsAndBordersKeepToTheRegionPieces) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(
        sheet.ParseText("Bar { background-color: rgba(255, 0, 0, 128); background-border-color: #00ff00 }", false));
    root->SetStyleRules(&sheet);
    GP::Region region;
    region.AddRect({0, 0, 10, 40});
    region.AddRect({30, 0, 40, 40});
    PaintAll(region);
    // 255 * 128 = 32640, and 32640 >> 8 = 127 = 0x7F. Dividing by 255 would have given 0x80.
    EXPECT_EQ(target.GetPixel(5, 5), 0x007F0000u);   // (255 * 128) >> 8 red over black; the blend leaves alpha 0
    EXPECT_EQ(target.GetPixel(20, 5), 0xFF000000u);  // between the pieces: untouched
    EXPECT_EQ(target.GetPixel(0, 20), 0xFF00FF00u);  // the outline of the whole rectangle...
    EXPECT_EQ(target.GetPixel(35, 0), 0xFF00FF00u);  // ...clipped to each piece
    // The widget is 60 wide, so its right outline is at x = 59, while x = 39 is merely where the
    // second piece ends.
    EXPECT_EQ(target.GetPixel(39, 20), 0x007F0000u); // no outline at a piece's own edge
    // This text has to replace the first one. Were both kept, the older rule, first among equal
    // weights, would win and still paint red.
    ASSERT_TRUE(sheet.ParseText("Bar { background-color: rgba(255, 0, 0, 0) }", false));
    root->InvalidateStyle();
    target.Clear(0xFF000000u);
    PaintAll(GP::Region(GP::Rect{0, 0, 60, 40}));
    EXPECT_EQ(target.GetPixel(5, 5), 0xFF000000u); // alpha 0 draws nothing
    root->SetStyleRules(nullptr);
}

TEST_F(PaintTest, PanelsDrawPictureThenColoursAndSkipEmptyWidgets) {
    library.AddResource("PICTURE", "blue.tga", Support::MakeTga(8, 8, 0xFF0000FFu));
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(
        sheet.ParseText("Bar { background-color: no; background-border-color: no }"
                        "Caption { background-color: no; background-border-color: no; image: url(\"blue.tga\") }"
                        "Caption.filled { background-color: #ffffff }"
                        "Caption.quiet { foreground-color: no }",
                        false));
    root->SetStyleRules(&sheet);
    auto* plain = new Caption(u"");
    auto* filled = new Caption(u"", "filled");
    auto* hidden = new Caption(u"", "filled");
    root->AddChild(plain, u"plain");
    root->AddChild(filled, u"filled");
    root->AddChild(hidden, u"hidden");
    // Kept tiny and skipped by the bar, the widget stays at the position set by hand below.
    hidden->SetMinimumSize(0, 0);
    hidden->SetMaximumSize(1, 1);
    hidden->SetFlags(WidgetFlag::SkippedByBar);
    hidden->SetPosition(100, 100); // outside the Pane: an empty visible rectangle
    PaintAll(GP::Region(GP::Rect{0, 0, 60, 40}));
    EXPECT_EQ(plain->GetSize(), (WidgetSize{8, 8})); // the picture sets the size
    EXPECT_EQ(target.GetPixel(2, 2), 0xFF0000FFu);
    // The plain caption is 8 wide, so x = 10 falls in the filled one next to it.
    EXPECT_EQ(target.GetPixel(10, 2), 0xFFFFFFFFu); // the fill covers the picture
    EXPECT_TRUE(hidden->GetVisibleRect().IsEmpty());
    root->SetStyleRules(nullptr);
}

TEST_F(PaintTest, CaptionsNeedAForegroundColour) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("* { foreground-color: no; background-color: no; background-border-color: no }"
                                "Caption.shown { foreground-color: #ffffff; horizontal-alignment: center }",
                                false));
    pane.SetStyleSheet(&sheet);
    auto* quiet = new Caption(u"WWW");
    auto* shown = new Caption(u"WWW", "shown");
    for (Caption* c : {quiet, shown}) {
        // Two captions of 30 fill the pane's 60, which puts the quiet one at x 0 to 29 and the
        // shown one at 30 to 59. The two counts below rely on that split.
        c->SetMinimumSize(30, 20);
        root->AddChild(c, u"c");
    }
    PaintAll(GP::Region(GP::Rect{0, 0, 60, 40}));
    // Counts pixels whose blue byte is above 0x80, so faint edges of the white glyphs are left
    // out.
    const auto litPixels = [&](std::int32_t left, std::int32_t right) {
        int lit = 0;
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = left; x < right; ++x)
                lit += (target.GetPixel(x, y) & 0xFF) > 0x80 ? 1 : 0;
        return lit;
    };
    EXPECT_EQ(litPixels(0, 30), 0);
    // A loose lower bound, since the exact number of lit pixels depends on the glyph shapes.
    EXPECT_GT(litPixels(30, 60), 20);
    pane.SetStyleSheet(nullptr);
}

TEST_F(PaintTest, ContextPiecesAndPixelsFollowTheOrigin) {
    GP::Region region;
    region.AddRect({0, 0, 10, 10});
    region.AddRect({20, 0, 30, 10});
    UIA::Painter painter(target);
    painter.PushOrigin({5, 0});
    // The rectangle is in target coordinates and the pieces come back relative to the origin.
    // 0..10 cut to 5..25 is 5..10, less 5 gives 0..5; 20..30 cut the same way is 20..25, which
    // gives 15..20.
    PaintContext context(painter, region, GP::Rect{5, 0, 25, 10});
    const std::vector<GP::Rect> pieces = context.GetClipRegion();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], (GP::Rect{0, 0, 5, 10}));
    EXPECT_EQ(pieces[1], (GP::Rect{15, 0, 20, 10}));
    EXPECT_TRUE(context.DrawPixel({1, 1}, 0xFFFFFFFFu));
    // Local x = 8 is target x = 13, in the gap from 10 to 20; the result tells whether the pixel
    // was inside a piece.
    EXPECT_FALSE(context.DrawPixel({8, 1}, 0xFFFFFFFFu)); // between the pieces
    EXPECT_EQ(target.GetPixel(6, 1), 0xFFFFFFFFu);
    // The line covers target x 5 to 24, but the gap splits it: 7 and 22 turn green and 12 stays
    // black.
    context.DrawHorizontalLine({0, 5}, 20, 0xFF00FF00u);
    EXPECT_EQ(target.GetPixel(7, 5), 0xFF00FF00u);
    EXPECT_EQ(target.GetPixel(12, 5), 0xFF000000u);
    EXPECT_EQ(target.GetPixel(22, 5), 0xFF00FF00u);
    painter.PopClip();
    painter.PopOrigin();
}

} // namespace
} // namespace MV::MWL
