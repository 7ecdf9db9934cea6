/*
 * Checks how one stylesheet value is parsed, written back as text and read as a boolean, a keyword
 * or an image name. Parsed wraps the value in a one-rule sheet and returns its declaration, which
 * the tests pass on to the formatter and the readers. The keyword readers take bare words, so they
 * are called without the parser. The tests share no state.
 */
#include "driver/mwl/style/StyleValue.h"
#include "driver/mwl/style/StyleParser.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

// The declaration is returned by value, since the local parser does not outlive the call. A value
// that fails to parse is named in the output, but the test goes on.
StyleDeclaration Parsed(const std::string& value) {
    StyleParser parser;
    EXPECT_TRUE(parser.Parse("A { v:" + value + " }")) << value;
    return parser.GetRules().at(0).declarations.at(0);
}

TEST(StyleValueTest, EveryUnitIsWrittenBackAsText) {
    struct Case {
        const char* written;
        const char* formatted;
    };
    // The text need not come back as written: strings lose their quotes, and a colour without
    // alpha gains 255. #0a141e is 10, 20, 30 because 0x0a, 0x14 and 0x1e are those numbers.
    const Case cases[] = {
        {"4px", "4px"},
        {"-3", "-3"},
        {"50%", "50%"},
        {"12.5%", "12.5%"},
        {"\"text\"", "text"},
        {"url(\"a/b.png\")", "url(\"a/b.png\")"},
        {"bold", "bold"},
        {"rgb(10, 20, 30)", "rgba(10, 20, 30, 255)"},
        {"#0a141e", "rgba(10, 20, 30, 255)"},
        {"rgba(1, 2, 3, 4)", "rgba(1, 2, 3, 4)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatStyleValue(Parsed(c.written)), c.formatted) << c.written;
    // Built by hand instead of parsed. The font holds a null pointer and must still give some
    // text.
    StyleDeclaration displacement{GP::Point{3, -2}, "picture-displacement", ValueUnit::Displacement};
    EXPECT_EQ(FormatStyleValue(displacement), "3, -2");
    StyleDeclaration font{static_cast<UIA::Font*>(nullptr), "font", ValueUnit::Font};
    EXPECT_FALSE(FormatStyleValue(font).empty());
}

TEST(StyleValueTest, KeywordReadersCompareWholeWordsCaseSensitively) {
    EXPECT_EQ(ParseFontStyle("bold"), 1);
    EXPECT_EQ(ParseFontStyle("italic"), 2);
    EXPECT_EQ(ParseFontStyle("underline"), 4);
    EXPECT_EQ(ParseFontStyle("Bold"), 0);
    // A longer word that merely starts with a keyword counts as unknown and gives 0.
    EXPECT_EQ(ParseFontStyle("bolder"), 0);
    EXPECT_EQ(ParseHorizontalAlignment("centre"), Align::Left);
    EXPECT_EQ(ParseHorizontalAlignment("center"), 0);
    EXPECT_EQ(ParseHorizontalAlignment("right"), Align::Right);
    EXPECT_EQ(ParseVerticalAlignment("middle"), Align::Top);
    EXPECT_EQ(ParseVerticalAlignment("center"), 0);
    EXPECT_EQ(ParseVerticalAlignment("bottom"), Align::Bottom);
}

TEST(StyleValueTest, BooleansAndImageNamesReadOnlyTheirForms) {
    EXPECT_EQ(ReadStyleBool(Parsed("0")), false);
    EXPECT_EQ(ReadStyleBool(Parsed("2")), true);
    EXPECT_EQ(ReadStyleBool(Parsed("false")), false);
    EXPECT_EQ(ReadStyleBool(Parsed("yes")), true);
    // Quoted text and numbers with a unit give nullopt, not false, so a caller can tell a value
    // that is no boolean from a false one.
    EXPECT_EQ(ReadStyleBool(Parsed("\"yes\"")), std::nullopt);
    EXPECT_EQ(ReadStyleBool(Parsed("1px")), std::nullopt);
    EXPECT_EQ(ReadStyleBool(Parsed("maybe")), std::nullopt);

    std::string name = "kept";
    // "none" gives false and leaves the output alone, while "no" and an empty url give true with
    // an empty name. The start value "kept" shows the difference.
    EXPECT_FALSE(GetImageName(Parsed("none"), name));
    EXPECT_EQ(name, "kept");
    EXPECT_TRUE(GetImageName(Parsed("no"), name));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(GetImageName(Parsed("url(\"\")"), name));
    EXPECT_TRUE(GetImageName(Parsed("url(\"x.png\")"), name));
    EXPECT_EQ(name, "x.png");
    EXPECT_FALSE(GetImageName(Parsed("\"x.png\""), name));
}

} // namespace
} // namespace MV::MWL
