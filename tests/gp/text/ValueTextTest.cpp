/*
 * Checks the exact text FormatWideValue and FormatInt return, padding, sign and rounding included,
 * and that a decimal-comma locale does not change it.
 */
#include "gp/text/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace MV::GP;

TEST(ValueText, FormatsLikePrintfAndNeverPassesTheFormatOn) {
    EXPECT_EQ(FormatWideValue(u"%4.0f Hz", 440.4f), u" 440 Hz");
    // -3.25 has an exact binary form, so one decimal is a tie and goes to the even digit, -3.2;
    // width 5 then adds one space.
    EXPECT_EQ(FormatWideValue(u"%+5.1fdB", -3.25f), u" -3.2dB");
    EXPECT_EQ(FormatWideValue(u"%+3.0f deg", 12.0f), u"+12 deg");
    EXPECT_EQ(FormatWideValue(u"100%%: %5.3f s", 0.25f), u"100%: 0.250 s");
    EXPECT_EQ(FormatInt(u"%d", 12), u"12");
    // Conversions it does not take are copied as they stand; widths are bounded.
    EXPECT_EQ(FormatWideValue(u"%s %n", 1.0f), u"%s %n");
    EXPECT_LE(FormatWideValue(u"%999f", 1.0f).size(), static_cast<std::size_t>(kMaxFieldWidth));
}

TEST(ValueText, SameTextUnderADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_EQ(FormatWideValue(u"%5.3f", 0.5f), u"0.500");
    std::setlocale(LC_ALL, saved.c_str());
}
