/*
 * Checks pure conversions of the hardware layer against tables of expected values: numbers to
 * seven-segment bytes, nanoseconds to text, and a time stamp to two 32-bit words and back. No
 * service or device takes part.
 */
#include "hardware/controller/Controller.h"
#include "hardware/protocol/Nanoseconds.h"

#include <gtest/gtest.h>

namespace MV::MHL2 {
namespace {

TEST(EncodeSevenSegment, DigitsFromTheRightWithLeadingZeros) {
    struct Case {
        long long number;
        int digits;
        std::uint32_t segments;
    };
    // Each digit takes one byte, the rightmost in the lowest: 42 is 0x66 for 4, then 0x5B for 2.
    // 1000 on three digits shows 999, and -3 shows 00.
    const Case cases[] = {
        {0, 3, 0x3F3F3F},
        {42, 2, 0x665B},
        {5, 3, 0x3F3F6D},
        {7, 1, 0x07},
        {1234, 4, 0x065B4F66},
        // Numbers beyond the display saturate instead of spilling into bytes that are not there.
        {1000, 3, 0x6F6F6F},
        {123456789, 4, 0x6F6F6F6F},
        {100, 2, 0x6F6F},
        {-3, 2, 0x3F3F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeSevenSegment(c.number, c.digits), c.segments) << c.number << " on " << c.digits;
    }
}

TEST(NanosecondsFormat, ChoosesTheUnitBySize) {
    struct Case {
        std::int64_t ns;
        const char* text;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the hours field appears only when needed.
    const Case cases[] = {
        {1500, "1.50 \xC2\xB5s"},
        {2'500'000, "2.50 ms"},
        {75'000'000'000, "01:15.00"},
        {65'000'000'000, "01:05.00"},
        {50, "50 ns"},
        {-5, "-5 ns"},
        {250'000'000, "0.25 s"},
        {3'725'000'000'000, "01:02:05.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Nanoseconds{c.ns}.Format(), c.text) << c.ns;
}

TEST(NanosecondsWords, HighHalfFirst) {
    const Nanoseconds stamp{0x0000000123456789};
    EXPECT_EQ(stamp.high(), 0x1u);
    EXPECT_EQ(stamp.low(), 0x23456789u);
    EXPECT_EQ(Nanoseconds::FromWords(stamp.high(), stamp.low()).count, stamp.count);
}

} // namespace
} // namespace MV::MHL2
