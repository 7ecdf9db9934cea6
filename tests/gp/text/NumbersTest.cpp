/*
 * Checks conversion between numbers and UTF-16 text: parsing, printf-like formatting of one value,
 * and replacement of the %1% mark. Parsing reads the longest valid start of a text and gives 0
 * when there is none. Stored floats must read back as the same value, and none of this may depend
 * on the C locale.
 */
#include "gp/text/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace MV::GP;

namespace {
// Keeps one char for each unit, which is enough for the ASCII texts used in failure messages.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}
} // namespace

TEST(Numbers, IntegersBothWays) {
    std::u16string text;
    // Written as a subtraction because 2147483648 does not fit in an int.
    AssignInt32ToWString(text, -2147483647 - 1);
    EXPECT_EQ(text, u"-2147483648");
    AssignUInt32ToWString(text, 4294967295u);
    EXPECT_EQ(text, u"4294967295");
    EXPECT_EQ(IntToWString(42), u"42");

    struct Case {
        std::u16string_view text;
        std::int32_t asInt;
        std::uint32_t asUnsigned;
    };
    // Values out of range stop at the nearest limit instead of wrapping: the unsigned parse of -17
    // gives 0, and 99999999999 gives the largest value of either type.
    const Case cases[] = {
        {u"  42x", 42, 42},
        {u"-17", -17, 0},
        {u"+5", 5, 5},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"99999999999", 2147483647, 4294967295u},
        {u"-99999999999", -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInt32FromWString(c.text), c.asInt) << Narrow(std::u16string(c.text));
        EXPECT_EQ(ParseUInt32FromWString(c.text), c.asUnsigned) << Narrow(std::u16string(c.text));
    }
}

TEST(Numbers, FormatsLikePrintf) {
    struct Case {
        std::u16string_view format;
        float value;
        std::u16string_view expected;
    };
    // The float is converted to suit the field: %d cuts 57.9 to 57, while %4.0f rounds 12.6 to 13.
    // -3.25 is exact in binary, so one decimal is a tie and goes to the even digit, -3.2. An
    // unknown conversion such as %q is left in the text.
    const Case cases[] = {
        {u"%4.0f Hz", 440.0f, u" 440 Hz"},
        {u"%+5.1fdB", -3.25f, u" -3.2dB"},
        {u"%+5.1fdB", 6.0f, u" +6.0dB"},
        {u"%4.0f ms", 12.6f, u"  13 ms"},
        {u"%5.3f s", 1.5f, u"1.500 s"},
        {u"%6.4f", 0.125f, u"0.1250"},
        {u"%+3.0f deg", 0.0f, u" +0 deg"},
        {u"%d%%", 57.9f, u"57%"},
        {u"%-6.1f|", 2.0f, u"2.0   |"},
        {u"%06.2f", -1.5f, u"-01.50"},
        {u"%g", 0.0001f, u"0.0001"},
        {u"%.2e", 12345.0f, u"1.23e+04"},
        {u"%x", 255.0f, u"ff"},
        {u"%q stays", 1.0f, u"%q stays"},
        {u"no field", 1.0f, u"no field"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatWideValue(c.format, c.value), c.expected) << Narrow(std::u16string(c.format));

    // Widths and precisions are bounded: no format asks for more than the bound per field.
    EXPECT_LE(FormatWideValue(u"%999999999.999999999f", 1.0f).size(), 2u * kMaxFieldWidth);
    // The float nearest to 1e38 lies just below it, which is why there are 38 digits and not 39.
    EXPECT_EQ(FormatWideValue(u"%f", 1e38f).size(), 45u); // 38 digits, the point and 6 decimals

    EXPECT_EQ(FormatText(u"Load %1% of %1%?", u"Amp"), u"Load Amp of Amp?");
    EXPECT_EQ(FormatInt(u"%1% notches", 6), u"6 notches");
    EXPECT_EQ(FormatInt(u"%d", -6), u"-6");
    EXPECT_EQ(FormatInt(u"%3d|", 7), u"  7|");
}

// Stored and displayed numbers use a point whatever the locale's decimal separator.
TEST(Numbers, SameTextUnderADecimalCommaLocale) {
    // Copied into a string, because later setlocale calls may overwrite the text the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen) GTEST_SKIP() << "no decimal-comma locale is installed on this machine";
    std::u16string text;
    AssignFloatToWString(text, 0.5f);
    const std::u16string formatted = FormatWideValue(u"%5.2f", 3.25f);
    // A parser that followed the locale would stop at the point and give 2.
    const float parsed = ParseFloatFromWString(u"2.75");
    // The locale is restored before anything is compared, so a failed check cannot leave it
    // changed for other tests.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, u"0.5");
    EXPECT_EQ(formatted, u" 3.25");
    EXPECT_EQ(parsed, 2.75f);
}

TEST(Numbers, FloatsRoundTrip) {
    for (const float value : {0.0f, -0.0f, 1.0f / 3.0f, 1e-30f, 123456.789f, -2.5f}) {
        std::u16string text;
        AssignFloatToWString(text, value);
        EXPECT_EQ(ParseFloatFromWString(text), value) << Narrow(text);
    }
    // Nine significant digits in the general form.
    for (const auto& [value, expected] :
         {std::pair{0.1f, u"0.100000001"}, std::pair{1.0f, u"1"}, std::pair{0.5f, u"0.5"}, std::pair{1e-30f, u"1e-30"},
          std::pair{1.0f / 3.0f, u"0.333333343"}}) {
        std::u16string text;
        AssignFloatToWString(text, value);
        // Nine digits are enough to tell any two floats apart, so 0.1f shows its rounding error as
        // 0.100000001 while 0.5 stays short.
        EXPECT_EQ(text, std::u16string(expected)) << value;
    }
    EXPECT_EQ(ParseFloatFromWString(u" +1.5e2"), 150.0f);
    // The comma is no decimal separator here, so parsing ends after the 1.
    EXPECT_EQ(ParseFloatFromWString(u"1,5"), 1.0f);
    EXPECT_EQ(ParseFloatFromWString(u"none"), 0.0f);
    // A value too large for a float gives 0, not infinity.
    EXPECT_EQ(ParseFloatFromWString(u"1e999"), 0.0f);
}
