#include "tests/mgl/MglTestSupport.h"

#include "mgl/src/Detail/TextPanelItem.h"

#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

constexpr std::uint32_t kInk = 0xFF202020;

// Every glyph of the test font is 5 pixels wide and 12 high.
struct TextItemTest : ::testing::Test {
    TestResources resources;
    DETAIL::TextPanelItem item;

    void SetUp() override {
        resources.Add(50, "PICTURE",
                      ProportionalGlyphs(
                          13, [](int) { return 5; }, kInk));
        resources.Add(1, "FNT", PictureFontRecord(50));
        ASSERT_TRUE(item.SetFontId(1));
        ASSERT_TRUE(item.AcquireFont(resources.GetFontManager()));
        ASSERT_NE(item.GetFont(), nullptr);
    }
    void TearDown() override { item.ReleaseFont(); }

    static std::vector<unsigned char> Write(DETAIL::TextItem& text) {
        GP::MemoryStream out;
        EXPECT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
        EXPECT_TRUE(text.WriteToStream(out));
        std::vector<unsigned char> bytes(static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
        (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        (void)out.Read(bytes.data(), bytes.size());
        return bytes;
    }
    // Over exactly the bytes given, so that a short record runs out.
    bool Read(DETAIL::TextItem& text, const Bytes& bytes) {
        TestResources source;
        source.Add(1, "TEXT", bytes);
        auto in = source.OpenResource(1, "TEXT");
        return text.ReadFromStream(*in);
    }
};

TEST_F(TextItemTest, LinesAreCutAtTheEndOrTheStartAroundTheMarker) {
    const std::u16string twenty(20, u'x');
    item.SetElisionMarker(u"~");
    EXPECT_EQ(item.Elide(twenty, 52), std::u16string(9, u'x') + u"~");
    item.SetElisionMode(DETAIL::ElisionMode::CutStart);
    EXPECT_EQ(item.Elide(twenty, 52), u"~" + std::u16string(9, u'x'));
    EXPECT_EQ(item.Elide(u"short", 52), u"short");
    // Narrower than the marker: only what fits, without a marker.
    item.SetElisionMode(DETAIL::ElisionMode::CutEnd);
    EXPECT_EQ(item.Elide(twenty, 4), u"");
    item.SetElisionMarker(u"~~~");
    EXPECT_EQ(item.Elide(twenty, 12), u"xx");
}

TEST_F(TextItemTest, PathsDropMiddleFoldersTailFirst) {
    item.SetElisionMarker(u"~");
    item.SetElisionMode(DETAIL::ElisionMode::Path);
    const std::u16string path = u"E:\\Dir1\\Dir2\\Dir3\\file.txt"; // 26 characters
    struct Case {
        std::int32_t width;
        std::u16string expected;
    };
    for (const Case& c : {Case{70, u"E:\\~\\file.txt"}, Case{95, u"E:\\~\\Dir3\\file.txt"},
                          Case{120, u"E:\\Dir1\\~\\Dir3\\file.txt"}, Case{130, path}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(item.Elide(path, c.width), c.expected);
    }
    // Forward slashes separate folders just the same.
    EXPECT_EQ(item.Elide(u"/home/ann/songs/live/take.vsd", 80), u"/~/live/take.vsd");
    // One separator: cut at the start.
    EXPECT_EQ(item.Elide(u"E:\\file-name.txt", 30), u"~e.txt");
    // A trailing separator: kept (mode 2) and the folder before it is kept, or removed (mode 4).
    EXPECT_EQ(item.Elide(u"E:\\Dir1\\Dir2\\Dir3\\", 60), u"E:\\~\\Dir3\\");
    item.SetElisionMode(DETAIL::ElisionMode::PathWithoutTrailingSeparator);
    EXPECT_EQ(item.Elide(u"E:\\Dir1\\Dir2\\Dir3\\", 60), u"E:\\~\\Dir3");
}

TEST_F(TextItemTest, StoredTextsReadInTheirEncodingAndSurviveWriteReadWrite) {
    // Older resources: Windows-1252 with "\n" standing for a line break.
    Bytes old;
    old.u32(1).u32(1).u32(3).u32(1).u32(2).str("Line1\\nLine2 \xA9");
    DETAIL::TextItem text;
    ASSERT_TRUE(Read(text, old));
    EXPECT_EQ(text.GetText(), u"Line1\nLine2 \u00A9");
    EXPECT_EQ(text.GetLineCount(), 2);
    EXPECT_EQ(text.GetHorizontalAlign(), DETAIL::HorizontalAlign::Centre);
    EXPECT_EQ(text.GetVerticalAlign(), DETAIL::VerticalAlign::Bottom);

    // What the writer puts down reads back as the same text, whatever it holds.
    ASSERT_TRUE(text.SetText(u"Gain \u2014 \u00A9 dB\nnext"));
    const auto first = Write(text);
    DETAIL::TextItem again;
    ASSERT_TRUE(Read(again, Bytes{first}));
    EXPECT_EQ(again.GetText(), text.GetText());
    EXPECT_EQ(again.GetFontId(), 3);
    EXPECT_EQ(Write(again), first);

    Bytes empty;
    empty.u32(0).u32(1).u32(0).u32(0).u32(0).str("");
    ASSERT_TRUE(Read(again, empty));
    EXPECT_EQ(again.GetLineCount(), 0);
    Bytes cut = empty;
    cut.data.resize(cut.data.size() - 2);
    EXPECT_FALSE(Read(again, cut));
}

TEST_F(TextItemTest, LinesAreAlignedInsideTheInsets) {
    UIA::Picture target;
    ASSERT_TRUE(target.SetSize(60, 50));
    target.Clear(0xFFFFFFFF);
    // Three lines of 12 pixels centred in 40: offset (40 - 36) / 2 = 2; one line right-aligned.
    ASSERT_TRUE(item.SetText(u"a\nb\nc"));
    item.SetAlignment(DETAIL::HorizontalAlign::Right, DETAIL::VerticalAlign::Centre);
    item.SetTextInsetLeft(0);
    item.SetTextInsetTop(0);
    item.SetTextInsetRight(0);
    item.SetTextInsetBottom(0);
    item.DrawText(target, {0, 0, 60, 40}, nullptr, false);
    EXPECT_EQ(target.GetPixel(55, 1), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixel(55, 2), kInk);
    EXPECT_EQ(target.GetPixel(59, 37), kInk);
    EXPECT_EQ(target.GetPixel(54, 2), 0xFFFFFFFFu);
    EXPECT_EQ(item.GetMinimumHeight(), 12);

    // Insets wider than the panel leave no room: nothing is drawn.
    target.Clear(0xFFFFFFFF);
    item.SetTextInsetLeft(40);
    item.SetTextInsetRight(40);
    item.DrawText(target, {0, 0, 60, 40}, nullptr, false);
    for (std::int32_t x = 0; x < 60; ++x)
        ASSERT_EQ(target.GetPixel(x, 10), 0xFFFFFFFFu);
}

TEST(TextItemDeathTest, NewerRecordsEndTheProcess) {
    DETAIL::TextPanelItem item;
    GP::MemoryStream in;
    ASSERT_TRUE(in.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 64, 64));
    in.WriteUInt32(3);
    (void)in.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    EXPECT_DEATH((void)item.ReadFromStream(in), "Invalid TextPanel Item resource version!");
}

} // namespace
} // namespace MV::MGL::TEST
