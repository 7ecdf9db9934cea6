/*
 * Checks conversions between UTF-16 and narrow encodings, including damaged input and characters
 * the target cannot hold. Strict UTF-8 conversion gives an empty text for any error, whereas the
 * code page conversion puts in a default character and reports it through a flag.
 */
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

using namespace MV::GP;

TEST(Convert, Utf8RoundTripsAllPlanes) {
    const std::u16string text = u"a\u00e9\u20ac\U0001F3B8z";
    const std::string utf8 = WStringToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8z");
    EXPECT_EQ(Utf8ToWString(utf8), text);
}

TEST(Convert, MalformedTextGivesEmpty) {
    // In turn: a cut two-byte sequence, an overlong slash, an encoded surrogate, a byte that never
    // occurs in UTF-8, and a cut four-byte sequence. The valid 'a' before the bad byte is dropped
    // as well.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF", "\xF0\x9F\x8E"})
        EXPECT_TRUE(Utf8ToWString(bad).empty()) << bad;
    EXPECT_TRUE(WStringToUtf8(std::u16string(1, char16_t(0xD800))).empty());
}

TEST(Convert, WidenSignExtends) {
    // The cast is needed where char is signed, because 0xE9 in braces would be a narrowing error.
    const char bytes[] = {'A', static_cast<char>(0xE9)};
    const std::u16string wide = WidenToWString(bytes, 2);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], u'A');
    // As a signed char 0xE9 is -23, which widens to 0xFFE9 and not to U+00E9.
    EXPECT_EQ(wide[1], char16_t(0xFFE9));
}

TEST(Convert, NarrowEncodingsToWide) {
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        std::u16string expected;
    };
    // Escapes are turned into bytes before UTF-8 is decoded, so %C3%A9 becomes one character. The
    // zero byte row passes its length explicitly, as the literal would otherwise end at that byte.
    const Case cases[] = {
        {"URL escapes", "a%20b%C3%A9", TextEncoding::UrlEncodedUtf8, u"a b\u00e9"},
        {"escape that is not hex ends the text", "ab%zzcd", TextEncoding::UrlEncodedUtf8, u"ab"},
        {"short escape stays", "ab%4", TextEncoding::UrlEncodedUtf8, u"ab%4"},
        {"Windows-1252", "\x80\x9f\xe9", TextEncoding::Windows1252, u"\u20ac\u0178\u00e9"},
        {"Windows-1252, second code", "\x93q\x94", TextEncoding::Latin, u"\u201cq\u201d"},
        {"Mac Roman", "\x80\xa5\xd2\xff", TextEncoding::MacRoman, u"\u00c4\u2022\u201c\u02c7"},
        {"system code page is UTF-8", "\xe2\x82\xac", TextEncoding::SystemCodePage, u"\u20ac"},
        {"invalid UTF-8 gives nothing", "\xff", TextEncoding::Utf8, u""},
        {"text ends at a zero byte", std::string("ab\0cd", 5), TextEncoding::Windows1252, u"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiByteToWString(c.bytes.data(), c.bytes.size(), c.encoding), c.expected) << c.what;
}

TEST(Convert, WideToNarrowReportsTheDefaultCharacter) {
    // Starts as true, so the first call must clear it and not merely leave it alone.
    bool usedDefault = true;
    EXPECT_EQ(WStringToMultiByte(u"\u20ac", TextEncoding::Windows1252, &usedDefault), "\x80");
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(WStringToMultiByte(u"a\u4e00", TextEncoding::Windows1252, &usedDefault), "a?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WStringToMultiByte(u"\u00c4", TextEncoding::MacRoman, &usedDefault), "\x80");
    EXPECT_FALSE(usedDefault);
    // In this direction the result is plain UTF-8 bytes; no percent escapes are written.
    EXPECT_EQ(WStringToMultiByte(u"\u4e00", TextEncoding::UrlEncodedUtf8, &usedDefault), "\xe4\xb8\x80");
    EXPECT_FALSE(usedDefault);
}
