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
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF", "\xF0\x9F\x8E"})
        EXPECT_TRUE(Utf8ToWString(bad).empty()) << bad;
    EXPECT_TRUE(WStringToUtf8(std::u16string(1, char16_t(0xD800))).empty());
}

TEST(Convert, WidenSignExtends) {
    const char bytes[] = {'A', static_cast<char>(0xE9)};
    const std::u16string wide = WidenToWString(bytes, 2);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], u'A');
    EXPECT_EQ(wide[1], char16_t(0xFFE9));
}
