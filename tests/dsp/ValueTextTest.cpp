/*
 * Checks that printf-style formatting of one number gives the expected UTF-16 text, returns an
 * empty string for a refused format, and keeps the decimal point whatever the process locale.
 */
#include "dsp/base/ValueText.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace MV::DSP;

TEST(ValueText, FormatsLikePrintfAndRefusesUnsafeFormats) {
    EXPECT_EQ(FormatValue(u"%4.0f Hz", 440.4f), u" 440 Hz");
    // -3.25 is exact in binary, so the tie rounds to even, -3.2, and width 5 adds one space.
    EXPECT_EQ(FormatValue(u"%+5.1fdB", -3.25f), u" -3.2dB");
    EXPECT_EQ(FormatValue(u"%+3.0f deg", 12.0f), u"+12 deg");
    EXPECT_EQ(FormatValue(u"100%%: %5.3f s", 0.25f), u"100%: 0.250 s");
    EXPECT_EQ(FormatIntValue(u"%d", 12), u"12");
    for (const char16_t* bad : {u"%s", u"%n", u"%f %f", u"%d", u"%999f", u"%.99f", u"plain", u"%", u"%*f", u"%lf"})
        EXPECT_EQ(FormatValue(bad, 1.0f), u"") << std::u16string(bad).size();
    EXPECT_EQ(FormatIntValue(u"%f", 1), u"");
}

TEST(ValueText, SameTextUnderADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the returned string.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_EQ(FormatValue(u"%5.3f", 0.5f), u"0.500");
    std::setlocale(LC_ALL, saved.c_str());
}
