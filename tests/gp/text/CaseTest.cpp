/*
 * Checks case mapping in place and the family of comparisons, whose results differ: some promise
 * only a sign, others the exact difference of the first unequal units.
 */
#include "gp/text/Case.h"

#include <gtest/gtest.h>

using namespace MV::GP;

TEST(Case, MapsEveryUnitKeepingTheLength) {
    std::u16string text = u"abc\u00e9\u0444\u00df\U0001F3B8";
    ToUpperWString(text);
    EXPECT_EQ(text, u"ABC\u00c9\u0424\u00df\U0001F3B8"); // sharp s has no one-unit upper case
    ToLowerWString(text);
    EXPECT_EQ(text, u"abc\u00e9\u0444\u00df\U0001F3B8");
}

TEST(Case, Comparisons) {
    // With case respected, 'a' would sort after 'A' and the result would be positive.
    EXPECT_LT(CompareAscii("abc", "ABD", false), 0);
    EXPECT_EQ(CompareAscii("a", "A", true), 1);
    EXPECT_EQ(CompareAscii("abc", "abc", true), 0);
    EXPECT_EQ(CompareAsciiNoCaseN("abcX", "ABCY", 3), 0);
    // Letters are folded to upper case before subtracting, and the shorter text counts as 0 at its
    // end: 0 - 'C'.
    EXPECT_EQ(CompareAsciiNoCaseN("ab", "abc", std::string_view::npos), -'C');

    EXPECT_EQ(CompareWStringToAscii(u"Omni", "OMNI", false), 0);
    // A unit outside ASCII sorts after any ASCII character.
    EXPECT_EQ(CompareWStringToAscii(u"\u00e9t\u00e9", "abc", false), 1);
    EXPECT_EQ(CompareWStringToAscii(u"caf\u00e9", "cafe", true), 1);
    EXPECT_NE(CompareWStringToAscii(u"Omni", "OMNI", true), 0);

    EXPECT_EQ(CompareWStrings(u"abc", u"abc"), 0);
    EXPECT_EQ(CompareWStrings(u"\uffff", u"a"), 0xffff - 'a'); // units compare unsigned
    EXPECT_EQ(CompareWStrings(u"ab", u"abc"), -'c');
    EXPECT_EQ(CompareWStringsN(u"abcd", u"abce", 3), 0);

    EXPECT_EQ(CompareWStringsLocale(u"Bass", u"bass", false), 0);
    EXPECT_NE(CompareWStringsLocale(u"Bass", u"bass", true), 0);
    // Ordered by letter: by unit value 'C' (67) would come before 'a' (97).
    EXPECT_EQ(CompareWStringsLocale(u"amp", u"Cab", false), -1);
    EXPECT_EQ(CompareWStringsLocale(u"Cab", u"amp", false), 1);
}
