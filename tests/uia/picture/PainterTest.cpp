/*
 * Checks a painter's origins and clips by the pixels they leave, and the shortening of captions by
 * measured widths. The pixels are read after the painter's scope has closed, because its end gives
 * the picture's clip back. The caption test is skipped if the font cannot be created.
 */
#include "uia/picture/Painter.h"
#include "uia/fonts/Font.h"
#include "uia/picture/Picture.h"

#include <gtest/gtest.h>

namespace MV::UIA {
namespace {

TEST(PainterTest, OriginsAndClipsNestAndKeepToThePicture) {
    Picture picture;
    ASSERT_TRUE(picture.SetSize(20, 20));
    picture.Clear(0xFF000000u);
    {
        Painter painter(picture);
        painter.PushOrigin({5, 5});
        painter.PushClip({0, 0, 4, 4});
        // With the origin at (5,5) the four-pixel clip covers pixels 5 to 8, so (8,8) turns white
        // while (9,9) stays black.
        painter.FillRect({-5, -5, 30, 30}, 0xFFFFFFFFu); // cut to the clip, moved by the origin
        EXPECT_EQ(painter.GetClip(), (GP::Rect{0, 0, 4, 4}));
        painter.PopClip();
        // Only one clip was pushed, so this pop must change nothing; the frame drawn below still
        // reaches the picture's edge.
        painter.PopClip();
        painter.PopOrigin();
        painter.PopOrigin(); // the first level stays
        EXPECT_EQ(painter.GetOrigin(), (GP::Point{0, 0}));
        painter.FrameRect({0, 0, 20, 20}, 0xFF00FF00u);
    }
    EXPECT_EQ(picture.GetPixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(picture.GetPixel(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(picture.GetPixel(9, 9), 0xFF000000u);
    EXPECT_EQ(picture.GetPixel(4, 4), 0xFF000000u);
    EXPECT_EQ(picture.GetPixel(0, 10), 0xFF00FF00u);
    EXPECT_EQ(picture.GetPixel(19, 19), 0xFF00FF00u);
    EXPECT_FALSE(picture.IsClipping()); // the picture's own clip is given back
}

TEST(PainterTest, TheShortenerCutsTheEndOnlyInItsEllipsisMode) {
    FontDescription description;
    description.faceName = u"DejaVu Sans";
    description.pixelHeight = 12;
    description.style = FontStyle::ByFaceName;
    Font font;
    if (!font.Create(description)) GTEST_SKIP() << "no DejaVu Sans on this system";
    const std::u16string text = u"A rather long caption";
    TextShortener unchanged;
    // The default mode returns the text whole, even for a width of 10.
    EXPECT_EQ(unchanged.Shorten(text, &font, 10), text);
    TextShortener ellipsis(TextShortener::kEllipsis);
    // The dots count towards the width, so the limit is measured with them included.
    const std::int32_t width = font.MeasureText(u"A rather...");
    const std::u16string shortened = ellipsis.Shorten(text, &font, width);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), u"...");
    EXPECT_LE(font.MeasureText(shortened), width);
    EXPECT_LT(shortened.size(), text.size());
    // Text that fits exactly is left alone.
    EXPECT_EQ(ellipsis.Shorten(text, &font, font.MeasureText(text)), text);
}

} // namespace
} // namespace MV::UIA
