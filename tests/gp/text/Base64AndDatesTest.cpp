/*
 * Checks Base64 in both directions, including texts the decoder must refuse, and the formatting of
 * a date and a time into a growable wide buffer. The decoder writes into a caller's buffer of
 * fixed size and reports the byte count separately. The date and time calls share one buffer, each
 * result replacing the last.
 */
#include "gp/text/Base64.h"
#include "gp/text/DateFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace MV::GP;

TEST(Base64, KnownTextsAndDamage) {
    struct Case {
        std::string_view bytes;
        std::u16string_view text;
    };
    const Case cases[] = {{"", u""}, {"f", u"Zg=="}, {"fo", u"Zm8="}, {"foo", u"Zm9v"}, {"foobar", u"Zm9vYmFy"}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(EncodeBase64(bytes), c.text);
        unsigned char out[16];
        // Starts at a wrong value, so the decoder has to set the count itself, even to 0.
        std::size_t written = 99;
        ASSERT_TRUE(DecodeBase64(c.text, out, sizeof out, written));
        EXPECT_EQ(std::string_view(reinterpret_cast<char*>(out), written), c.bytes);
    }
    unsigned char out[4];
    std::size_t written = 0;
    // Line breaks between groups are skipped: three bytes and one more fill the four-byte buffer
    // exactly.
    EXPECT_TRUE(DecodeBase64(u"Zm9v\r\nYg==", out, sizeof out, written));
    EXPECT_EQ(written, 4u);
    EXPECT_FALSE(DecodeBase64(u"Zm9vYmFy", out, sizeof out, written)); // does not fit
    EXPECT_FALSE(DecodeBase64(u"Zm$v", out, sizeof out, written));
    // Padding ends the text, so a further group behind it is refused.
    EXPECT_FALSE(DecodeBase64(u"Zg==Zg==", out, sizeof out, written));
    // Three characters without padding are not a full group of four.
    EXPECT_FALSE(DecodeBase64(u"Zm9", out, sizeof out, written));
    // A text refused, even one refused only at its end, leaves the buffer as the last success left it.
    EXPECT_FALSE(DecodeBase64(u"YWJjZA$=", out, sizeof out, written));
    EXPECT_EQ(std::string_view(reinterpret_cast<char*>(out), sizeof out), "foob");
}

TEST(DateFormat, ShortDateAndTwentyFourHourTime) {
    SystemTime time;
    time.year = 2026;
    time.month = 1;
    time.day = 2;
    time.dayOfWeek = 5;
    time.hour = 14;
    time.minute = 3;
    time.second = 55;
    WideBuffer buffer;
    ASSERT_TRUE(FormatSystemTime(time, buffer));
    EXPECT_EQ(std::u16string(buffer.Data()), u"14:03:55");
    ASSERT_TRUE(FormatSystemDate(time, buffer));
    const std::u16string date(buffer.Data());
    EXPECT_NE(date.find(u"02"), std::u16string::npos) << "the day appears in every short date";
    // The capacity includes the terminator, hence one more than the length.
    EXPECT_GE(buffer.Capacity(), date.size() + 1);

    buffer.Resize(0);
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0u);
}
