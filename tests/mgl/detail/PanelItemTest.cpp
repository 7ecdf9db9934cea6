/*
 * Checks how a panel item decides on transparency, reads its stored record and draws a framed
 * picture. Records are built byte by byte and go through Read, which serves them from a throwaway
 * resource set. The drawing test needs more: a picture and two map records must be registered and
 * Init called before the item can acquire its picture, and only then can it be fitted and drawn.
 */
#include "mgl/src/Detail/PanelItem.h"

#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

using DETAIL::PanelItem;
using DETAIL::PanelKind;

constexpr std::int32_t kPicture = 70;

// The stream covers exactly the given bytes, so a short record runs out. False means either that
// the resource did not open or that the item refused the record.
bool Read(PanelItem& item, const Bytes& bytes) {
    TestResources resources;
    resources.Add(1, "ITEM", bytes);
    const auto in = resources.OpenResource(1, "ITEM");
    return in != nullptr && item.ReadFromStream(*in);
}

TEST(PanelItem, TransparencyFollowsKindColourAndPicture) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t colour;
        bool transparent;
    };
    // Only kind 1 with full alpha counts as opaque here: 0x80FF0000 has alpha 0x80 and stays
    // transparent. The other kinds are transparent even with an opaque colour, as no picture is
    // set.
    for (const Case& c : {Case{1, 0x80FF0000, true}, Case{1, 0xFFFF0000, false}, Case{0, 0xFFFF0000, true},
                          Case{2, 0xFFFF0000, true}, Case{5, 0xFFFF0000, true}}) {
        PanelItem item;
        item.SetKind(c.kind);
        item.SetColour(c.colour);
        EXPECT_EQ(item.IsTransparent(), c.transparent) << c.kind << " " << std::hex << c.colour;
    }
}

TEST(PanelItem, OlderAndUnknownRecordsReadSafely) {
    PanelItem item;
    ASSERT_TRUE(Read(item, Bytes{}.u32(0).u32(1).u32(0xFF112233).u32(1).u32(0))); // version 0 reads as 1
    EXPECT_EQ(item.GetKind(), 1u);
    EXPECT_EQ(item.GetColour(), 0xFF112233u);

    ASSERT_TRUE(Read(item, Bytes{}.u32(1).u32(5).u32(0xFF112233).u32(1).u32(0)));
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(8, 8));
    picture.Clear(0);
    item.Draw(picture, {0, 0, 8, 8}, 0, {0, 0, 8, 8});
    EXPECT_EQ(picture.GetPixel(4, 4), 0u); // kind 5 draws nothing
    EXPECT_TRUE(item.IsTransparent());

    PanelItem before;
    before.SetColour(0xFF445566);
    // The record stops after the colour, two 32-bit values short of those above.
    EXPECT_FALSE(Read(before, Bytes{}.u32(1).u32(1).u32(0xFF112233))); // cut short: fails
}

TEST(PanelItem, PictureFrameDrawsOnlyTheClippedPartAtItsNaturalSize) {
    LibraryScope library;
    TestResources resources;
    // A 10 x 10 picture, its quarters in four colours.
    resources.Add(kPicture, "PICTURE", PictureBytes(10, 10, [](std::int32_t x, std::int32_t y) {
                      return 0xFF000000u | (x < 5 ? 0x10u : 0x20u) | (y < 5 ? 0x100u : 0x200u);
                  }));
    Bytes map;
    map.u32(3).u32(1).i32(kPicture).i32(1).u8(0).i32(1).i32(1).i32(0).i32(0).i32(0).i32(0).i32(0);
    resources.Add(1, "PM", map);
    resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
    ASSERT_TRUE(resources.Init(1, 1));
    PanelItem item;
    item.SetKind(static_cast<std::uint32_t>(PanelKind::PictureFrame));
    (void)item.SetPictureId(kPicture);
    item.AcquirePicture(resources);
    ASSERT_NE(item.GetPicture(), nullptr);
    EXPECT_FALSE(item.IsTransparent());
    // The top-left corner stays and the size becomes the picture's 10 x 10, so the right and
    // bottom edges move from 40 to 14.
    GP::Rect fitted{4, 4, 40, 40};
    item.FitToPicture(fitted);
    EXPECT_EQ(fitted, (GP::Rect{4, 4, 14, 14}));

    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(20, 20));
    picture.Clear(0);
    // The frame starts at 2 and ends at 12. Its lower-right quarter therefore covers 7 to 11, and
    // the clip must not shift which picture pixels land there.
    item.Draw(picture, {2, 2, 18, 18}, 0, {7, 7, 18, 18}); // the lower-right quarter of the frame
    EXPECT_EQ(picture.GetPixel(7, 7), 0xFF000220u);
    EXPECT_EQ(picture.GetPixel(11, 11), 0xFF000220u);
    EXPECT_EQ(picture.GetPixel(6, 6), 0u);   // outside the clip
    EXPECT_EQ(picture.GetPixel(13, 13), 0u); // beyond the frame: untouched
    item.ReleasePicture();
}

} // namespace
} // namespace MV::MGL::TEST
