/*
 * Pins down the number rules of Value and the text handling that AlphaNumericalValue adds to it. A
 * value carries a kind, and that kind decides its limits, how it is converted and how it is
 * compared. In assignments, conversions and comparisons the left or receiving value keeps its kind
 * and the other side is adapted to it.
 */
#include "mgl/src/Detail/Value.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace MV::MGL {
namespace {

TEST(Value, SettersForceOnlyTheLimitsOfTheirKind) {
    Value v;
    v.SetNote(-5);
    EXPECT_EQ(v.GetAsInt(), -5); // only the upper bound is forced
    v.SetNote(200);
    EXPECT_EQ(v.GetAsInt(), 127);
    v.SetChannel(-5);
    // Unlike a note, a channel is forced at both ends, to 0 and 16. The lower bound differs from
    // GetMinimum, which gives 1 for this kind.
    EXPECT_EQ(v.GetAsInt(), 0);
    v.SetChannel(40);
    EXPECT_EQ(v.GetAsInt(), 16);
    EXPECT_EQ(v.GetKind(), ValueKind::Channel);
    EXPECT_EQ(Value::MakeInteger(300, ValueKind::Note).GetAsInt(), 300); // built unchecked
}

TEST(Value, IntegerReadingRoundsHalvesToEven) {
    struct Case {
        double in;
        std::int32_t out;
    };
    // Halves go to the even neighbour, so 2.5 and 3.5 give 2 and 4. Values beyond the 32-bit range
    // stop at its end, and a NaN reads as 0.
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{1e12, 2147483647},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        EXPECT_EQ(Value::MakeDouble(c.in).GetAsInt(), c.out) << c.in;
    }
    EXPECT_EQ(Value::MakeFloat(2.5f).GetAsInt(), 2);
}

TEST(Value, LimitsConversionsAndComparisonsFollowTheKind) {
    // Compares bits to demand exactly the largest finite float, which survives the trip through
    // double unchanged.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(Value::GetMaximum(ValueKind::Float).GetAsDouble())),
              0x7F7FFFFFu);
    EXPECT_EQ(Value::GetMinimum(ValueKind::Channel).GetAsInt(), 1);
    EXPECT_EQ(Value::GetMaximum(ValueKind::Note).GetAsInt(), 127);
    EXPECT_EQ(Value::GetMinimum(ValueKind::Integer).GetAsInt(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Value::GetMaximum(static_cast<ValueKind>(9)).GetAsDouble(), 0.0);

    Value note = Value::MakeInteger(0, ValueKind::Note);
    // The target stays a note and its limit applies: 300.4 ends as 127, whereas MakeInteger above
    // kept 300.
    note.ConvertFrom(Value::MakeDouble(300.4));
    EXPECT_EQ(note.GetKind(), ValueKind::Note);
    EXPECT_EQ(note.GetAsInt(), 127);

    // Compared as the left value's kind: 2.4 as an integer is 2, not greater than 2.
    EXPECT_FALSE(Value::MakeInteger(2).IsGreater(Value::MakeDouble(2.4)));
    EXPECT_TRUE(Value::MakeDouble(2.4).IsGreater(Value::MakeInteger(2)));
    EXPECT_TRUE(Value::MakeFloat(1.0f).IsLess(Value::MakeFloat(1.5f)));
    EXPECT_FALSE(AlphaNumericalValue().Value::IsLess(Value::MakeFloat(1.0f)));
}

TEST(AlphaNumericalValue, TextFormsOfNumbers) {
    struct Case {
        Value value;
        std::u16string text;
    };
    // Floats are written with up to 9 significant digits and doubles with up to 17, enough to read
    // the same number back. Trailing zeros are dropped, so 2.0f becomes "2".
    const Case cases[] = {
        {Value::MakeFloat(0.1f), u"0.100000001"}, {Value::MakeDouble(0.1), u"0.10000000000000001"},
        {Value::MakeFloat(2.0f), u"2"},           {Value::MakeFloat(1.0e20f), u"1.00000002e+20"},
        {Value::MakeInteger(-42), u"-42"},        {Value::MakeInteger(7, ValueKind::Channel), u"7"},
    };
    for (const Case& c : cases) {
        AlphaNumericalValue v(c.value);
        EXPECT_EQ(v.UpdateText(), c.text);
    }
    AlphaNumericalValue text(u"keep");
    EXPECT_EQ(text.UpdateText(), u"keep");
}

TEST(AlphaNumericalValue, TextTakesTextFormsAndNumbersTakeNumbers) {
    AlphaNumericalValue text(u"");
    // The text target stores the written form of the number, and GetAsFloat then parses that text.
    text.Assign(AlphaNumericalValue(Value::MakeFloat(0.1f)));
    EXPECT_EQ(text.GetKind(), ValueKind::Text);
    EXPECT_EQ(text.GetText(), u"0.100000001");
    EXPECT_FLOAT_EQ(text.GetAsFloat(), 0.1f);

    AlphaNumericalValue number(Value::MakeInteger(0));
    // The integer target rounds and does not truncate: 41.6 becomes 42.
    number.Assign(AlphaNumericalValue(Value::MakeDouble(41.6)));
    EXPECT_EQ(number.GetKind(), ValueKind::Integer);
    EXPECT_EQ(number.GetAsInt(), 42);

    // Text that is no number reads as 0 without an error, and a leading space is skipped.
    EXPECT_EQ(AlphaNumericalValue(u"not a number").GetAsFloat(), 0.0f);
    EXPECT_FLOAT_EQ(AlphaNumericalValue(u" -2.5").GetAsFloat(), -2.5f);
    EXPECT_TRUE(AlphaNumericalValue(u"beta").IsGreater(AlphaNumericalValue(u"ALPHA")));
    EXPECT_FALSE(AlphaNumericalValue(u"alpha").IsLess(AlphaNumericalValue(u"ALPHA")));
}

} // namespace
} // namespace MV::MGL
