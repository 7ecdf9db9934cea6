/*
 * Checks how a list row's look changes with its state: fill colour, font and picture frame. Each
 * row is bracketed by BeginRow, which sets the state and paints any fill, and EndRow, which puts
 * the normal state back. Between the two the tests query the item or draw its panel, and read
 * pixels from a small target picture. Fonts and pictures must be acquired before the first row and
 * released at the end.
 */
#include "tests/mgl/MglTestSupport.h"

#include "mgl/src/Detail/SelectableTextPanelItem.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

constexpr std::uint32_t kBackground = 0xFF101010;

struct SelectableTextPanelItemTest : ::testing::Test {
    // The two fonts differ in glyph width, 5 against 7 pixels, so a measured text tells which one
    // is in use.
    SelectableTextPanelItemTest() {
        resources.Add(50, "PICTURE",
                      ProportionalGlyphs(
                          13, [](int) { return 5; }, 0xFF202020));
        resources.Add(51, "PICTURE",
                      ProportionalGlyphs(
                          13, [](int) { return 7; }, 0xFFE0E0E0));
        resources.Add(1, "FNT", PictureFontRecord(50));
        resources.Add(2, "FNT", PictureFontRecord(51));
        // Three bands of 10 rows, each its own frame: the last digit of the colour, 0x30 plus y /
        // 10, names the frame drawn.
        resources.Add(60, "PICTURE", PictureBytes(10, 30, [](std::int32_t, std::int32_t y) {
                          return 0xFF000030u + static_cast<std::uint32_t>(y / 10);
                      }));
        EXPECT_TRUE(target.SetSize(40, 20));
        target.Clear(kBackground);
    }
    TestResources resources;
    UIA::Picture target;
};

TEST_F(SelectableTextPanelItemTest, SelectionFillsUnderTheTextAndHighlightingWins) {
    DETAIL::SelectableTextPanelItem item;
    (void)item.SetFontId(1);
    item.SetSelectedFont(2);
    item.SetSelectionColour(0xFF00FF00);
    ASSERT_TRUE(item.AcquireResources(resources));
    // Measured before BeginRow, because GetFont returns another font while a selected row is open.
    const std::int32_t normalWidth = item.GetFont()->MeasureText(u"ab");
    item.BeginRow(target, {0, 0, 40, 20}, true, false);
    EXPECT_EQ(item.GetStateFrame(), 1);
    EXPECT_EQ(target.GetPixel(30, 10), 0xFF00FF00u);
    EXPECT_EQ(item.GetFont()->MeasureText(u"ab"), 14); // the selected font while selected
    item.EndRow(target, {0, 0, 40, 20});
    EXPECT_EQ(item.GetFont()->MeasureText(u"ab"), normalWidth);

    // Selected and highlighted: the highlight look and no selection.
    target.Clear(kBackground);
    // Both flags are passed, but the item keeps only the highlight, so code that asks IsSelected
    // during such a row gets false.
    item.BeginRow(target, {0, 0, 40, 20}, true, true);
    EXPECT_TRUE(item.IsHighlighted());
    EXPECT_FALSE(item.IsSelected());
    EXPECT_EQ(item.GetStateFrame(), 2);
    EXPECT_EQ(target.GetPixel(30, 10), DETAIL::SelectableTextPanelItem::kDefaultHighlight);
    item.EndRow(target, {0, 0, 40, 20});
    item.ReleaseResources();
    // Every reference taken on the selected font must be given back, not just the one on the
    // normal font.
    EXPECT_EQ(resources.GetFontManager()->GetReferences(2), 0);
}

TEST_F(SelectableTextPanelItemTest, AThreeFramePanelShowsTheStatesWithoutFills) {
    Bytes map;
    map.u32(3).u32(1).i32(60).i32(1).u8(0).i32(1).i32(3).i32(0).i32(0).i32(0).i32(0).i32(0);
    resources.Add(1, "PM", map);
    resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
    ASSERT_TRUE(resources.Init(1, 1));
    DETAIL::SelectableTextPanelItem item;
    item.SetKind(static_cast<std::uint32_t>(DETAIL::PanelKind::PictureFrame));
    item.SetPictureId(60);
    ASSERT_TRUE(item.AcquireResources(resources));
    for (auto [selected, highlighted, frame] : {std::tuple{true, false, 1}, {false, true, 2}, {false, false, 0}}) {
        target.Clear(kBackground);
        item.BeginRow(target, {0, 0, 40, 20}, selected, highlighted);
        // The qualified call draws just the panel part, in the frame picked by the row state.
        item.PanelItem::Draw(target, {0, 0, 10, 10}, item.GetStateFrame(), {0, 0, 10, 10});
        EXPECT_EQ(target.GetPixel(5, 5), 0xFF000030u + static_cast<std::uint32_t>(frame));
        // This pixel is outside the 10 x 10 panel, so a fill made by BeginRow would be visible
        // here.
        EXPECT_EQ(target.GetPixel(30, 15), kBackground); // no fill colour
        item.EndRow(target, {0, 0, 40, 20});
    }
    item.ReleaseResources();
}

} // namespace
} // namespace MV::MGL::TEST
