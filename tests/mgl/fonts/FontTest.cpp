#include "tests/mgl/MglTestSupport.h"

#include "mgl/src/Fonts/FontManager.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

constexpr std::int32_t kGlyphPicture = 711;
constexpr std::int32_t kFontFile = 4;
constexpr std::uint32_t kInk = 0xFF202020;

// Glyph c of the proportional test font is 1 + c % 5 pixels wide ('A' = 65: 1 pixel, 'B': 2, 'C': 3).
std::int32_t GlyphWidth(int c) {
    return 1 + c % 5;
}

struct FontTest : ::testing::Test {
    TestResources resources;
    FontManager* fonts = nullptr;

    void SetUp() override {
        resources.Add(kGlyphPicture, "PICTURE", ProportionalGlyphs(14, GlyphWidth, kInk));
        resources.Add(1, "FNT", PictureFontRecord(kGlyphPicture, 0xFF00FF00));
        fonts = resources.GetFontManager();
        ASSERT_NE(fonts, nullptr);
    }
    bool AddSystemFace() {
        Bytes face = SystemFontBytes();
        if (face.data.empty()) return false;
        resources.Add(kFontFile, "TTFd", std::move(face));
        return true;
    }
};

TEST_F(FontTest, PictureFontsAreCutAtTheirMarkersOrIntoEqualCells) {
    Font* font = fonts->Acquire(1, 0);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->HasMainFont());
    EXPECT_FALSE(font->GetMainFont()->IsMonospaced());
    EXPECT_EQ(font->GetHeight(), 13); // the marker row is not a glyph row
    EXPECT_EQ(font->MeasureText(u"ABC"), 1 + 2 + 3);
    EXPECT_EQ(font->MeasureText(u"ABC", 2), 3);
    EXPECT_EQ(font->MeasureText(u"AB\nC"), 3);
    EXPECT_EQ(font->MeasureText(u"\u20AC"), GlyphWidth('?')); // beyond 255: measured as '?'
    (void)fonts->Release(1);
    EXPECT_EQ(resources.GetPictureManager()->GetReferences(kGlyphPicture), 0);

    // 255 markers: 256 cells of width / 256 pixels and the whole height.
    for (int markers : {255, 257}) {
        SCOPED_TRACE(markers);
        TestResources cells;
        cells.Add(2, "PICTURE", PictureBytes(512 + 3, 9, [&](std::int32_t x, std::int32_t y) {
                      return y == 0 && x < markers ? 0xFFFFFFFFu : 0u;
                  }));
        cells.Add(3, "FNT", PictureFontRecord(2));
        Font* mono = cells.GetFontManager()->Acquire(3, 0);
        ASSERT_NE(mono, nullptr);
        EXPECT_TRUE(mono->GetMainFont()->IsMonospaced());
        EXPECT_EQ(mono->GetHeight(), 9);
        EXPECT_EQ(mono->MeasureText(u"xyz"), 6);
        (void)cells.GetFontManager()->Release(3);
    }
}

TEST_F(FontTest, HitTestFindsTheNearerEdgeOrTheWholeCharacters) {
    Font* font = fonts->Acquire(1, 0);
    ASSERT_NE(font, nullptr);
    // "CCC": edges at 0, 3, 6, 9.
    struct Case {
        std::int32_t x;
        bool whole;
        std::int32_t index;
    };
    for (const Case& c :
         {Case{-4, false, 0}, Case{0, false, 0}, Case{1, false, 0}, Case{2, false, 1}, Case{4, false, 1},
          Case{5, false, 2}, Case{5, true, 1}, Case{8, true, 2}, Case{9, false, 3}, Case{40, false, 3}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(font->HitTest(u"CCC", c.x, c.whole), c.index);
    }
    // A tie goes to the left edge: "BB" has edges 0, 2, 4; x = 1 is in the middle of the first.
    EXPECT_EQ(font->HitTest(u"BB", 1, false), 0);
    (void)fonts->Release(1);
}

TEST_F(FontTest, TextStopsAtTheLineEndAndAtTheGivenWidth) {
    Font* font = fonts->Acquire(1, 0);
    ASSERT_NE(font, nullptr);
    UIA::Picture target;
    ASSERT_TRUE(target.SetSize(40, 20));
    target.Clear(0xFFFFFFFF);
    // "EEE" is three glyphs of 5 pixels; a width of 7 draws the second glyph clipped, and nothing of the third.
    font->DrawText(target, 2, 3, 7, 14, u"EEE\nEEE");
    EXPECT_EQ(target.GetPixel(2, 3), kInk);
    EXPECT_EQ(target.GetPixel(8, 3), kInk);
    EXPECT_EQ(target.GetPixel(9, 3), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixel(2, 3 + 13), 0xFFFFFFFFu);

    // Highlighted without a highlight glyph set: the highlight background fills the rectangle first.
    target.Clear(0xFFFFFFFF);
    font->DrawTextHighlighted(target, 0, 0, 30, 16, u"A");
    EXPECT_EQ(target.GetPixel(0, 0), kInk);
    EXPECT_EQ(target.GetPixel(20, 15), 0xFF00FF00u);
    font->highlightBackground = 0x0000FF00; // alpha 0: no fill
    target.Clear(0xFFFFFFFF);
    font->DrawTextHighlighted(target, 0, 0, 30, 16, u"A");
    EXPECT_EQ(target.GetPixel(20, 15), 0xFFFFFFFFu);
    (void)fonts->Release(1);
}

TEST_F(FontTest, TrueTypeCoverageBlendsIntoEachChannel) {
    // Coverage 128 of opaque white over (16, 32, 48): each channel (c * 128 + 128 * 255) / 256, alpha 128.
    EXPECT_EQ(DETAIL::BlendCoverage(0xFF102030, 0xFFFFFFFF, 128), 0x80878F97u);
    EXPECT_EQ(DETAIL::BlendCoverage(0xFF102030, 0x00FFFFFF, 128), 0x80878F97u); // the colour's alpha is not used
}

TEST_F(FontTest, TrueTypeFontsShareFacesAndShowMissingCharactersAsQuestionMarks) {
    if (!AddSystemFace()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    resources.Add(8, "FNT", TrueTypeFontRecord(kFontFile, 30, 0xFFE8A20A));
    resources.Add(9, "FNT", TrueTypeFontRecord(kFontFile, 30, 0xFFFFFFFF));
    Font* a = fonts->Acquire(8, 0);
    Font* b = fonts->Acquire(9, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->HasMainFont());
    auto& faces = fonts->GetSizedFontDataManager();
    auto& files = fonts->GetFontDataManager();
    const std::int32_t key = kFontFile | (30 << 24);
    EXPECT_EQ(DETAIL::SizedFontDataManager::MakeKey(kFontFile, 30), key);
    EXPECT_EQ(faces.GetReferences(key), 2);
    EXPECT_EQ(files.GetReferences(kFontFile), 1);
    EXPECT_GT(a->GetHeight(), 30);
    EXPECT_GT(a->MeasureText(u"W"), a->MeasureText(u"i"));
    // U+FFFF is in no face: measured (and drawn) as '?', not as the face's missing-glyph box.
    EXPECT_EQ(a->MeasureText(u"\uFFFF"), a->MeasureText(u"?"));

    UIA::Picture target;
    ASSERT_TRUE(target.SetSize(60, 40));
    target.Clear(0xFF000000);
    a->DrawText(target, 0, 0, 60, 40, u"\t\r");
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 60; ++x)
            ASSERT_EQ(target.GetPixel(x, y), 0xFF000000u);
    a->DrawText(target, 0, 0, 60, 40, u"H");
    bool inked = false;
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 60; ++x)
            inked |= (target.GetPixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(inked);

    // The last font to go gives its face back, and the face its file.
    (void)fonts->Release(8);
    EXPECT_EQ(faces.GetReferences(key), 1);
    (void)fonts->Release(9);
    EXPECT_EQ(faces.GetReferences(key), 0);
    EXPECT_EQ(files.GetReferences(kFontFile), 0);
    EXPECT_EQ(files.CountLoaded(), 0u);
    (void)b;
}

TEST_F(FontTest, SettersRebuildOnlyWhatTheKindUses) {
    if (!AddSystemFace()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    resources.Add(8, "FNT", TrueTypeFontRecord(kFontFile, 12, 0xFFFFFFFF));
    Font* tt = fonts->Acquire(8, 0);
    ASSERT_NE(tt, nullptr);
    const std::int32_t small = tt->MeasureText(u"Wide text");
    tt->SetPixelSize(24);
    EXPECT_GT(tt->MeasureText(u"Wide text"), small);
    auto& faces = fonts->GetSizedFontDataManager();
    EXPECT_EQ(faces.GetReferences(DETAIL::SizedFontDataManager::MakeKey(kFontFile, 12)), 0);
    EXPECT_EQ(faces.GetReferences(DETAIL::SizedFontDataManager::MakeKey(kFontFile, 24)), 1);
    (void)fonts->Release(8);

    Font* picture = fonts->Acquire(1, 0);
    picture->SetPixelSize(30); // only stored
    EXPECT_EQ(picture->GetPixelSize(), 30);
    EXPECT_EQ(picture->GetHeight(), 13);
    (void)fonts->Release(1);

    // A TrueType record over a missing file builds no glyphs: nothing is measured.
    resources.Add(20, "FNT", TrueTypeFontRecord(77, 12, 0xFFFFFFFF));
    Font* broken = fonts->Acquire(20, 0);
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->HasMainFont());
    EXPECT_EQ(broken->MeasureText(u"abc"), 0);
    (void)fonts->Release(20);
}

TEST(FontRecordDeathTest, ANewerVersionEndsTheProcess) {
    TestResources resources;
    Bytes record = PictureFontRecord(0);
    record.data[0] = 3;
    resources.Add(1, "FNT", record);
    EXPECT_DEATH((void)resources.GetFontManager()->Acquire(1, 0), "Invalid Font resource version!");
}

} // namespace
} // namespace MV::MGL::TEST
