/*
 * Pins down which style texts the parser accepts and what it turns them into. ParseOk parses a
 * text that must be accepted and hands back its rules, whose selectors, declarations and line
 * numbers the tests then read; texts that must be refused go to a StyleParser directly. No widgets
 * or resources are involved, so matching and derived values play no part here.
 */
#include "driver/mwl/style/StyleParser.h"
#include "driver/mwl/style/StyleSheet.h"

#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <string>

namespace MV::MWL {
namespace {

// Returns a copy, because the parser is a local. EXPECT is used since an ASSERT cannot return from
// a function with a result; after a failure the caller still gets a vector, though not the rules
// it hoped for.
std::vector<ParsedRule> ParseOk(std::string_view text) {
    StyleParser parser;
    EXPECT_TRUE(parser.Parse(text)) << text;
    return parser.GetRules();
}

// A text is taken whole or not at all: in "A { x:1 } B { y:2" the first rule is complete, yet the
// missing brace refuses both.
TEST(StyleParserTest, AcceptsAndRefusesWholeTexts) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // Neighbouring rows mark the edges of the grammar. A ";" separates declarations and may end
    // the list, but may not be doubled. A compound starts with a type name or "*", then class
    // before id. 2147483648 is one more than a signed 32-bit number holds, and 4294967296 one more
    // than an unsigned one does.
    const Case cases[] = {
        {"", true},
        {"  /* only a comment */ \n // and a line comment", true},
        {"A { x:1; }", true},
        {"A { x:1;; }", false},
        {"A, B { x:1; y:2 }", true},
        {"A,B{x:1}", true},
        {"A , B { x:1 }", false}, // no whitespace before a ","
        {"Bar { }", false},
        {".cls { x:1 }", false},
        {"#id { x:1 }", false},
        {"Bar#id.cls { x:1 }", false},
        {"Bar.cls#id:over { x:1 }", true},
        {"Bar .cls { x:1 }", false},
        {"A { font: Arial 12 }", false},
        {"A { x: 12 px }", false},
        {"A { x: 12em }", false},
        {"A { x: 1.5 }", false}, // the integer 1, then ".5" is left over
        {"A { x: 1.5% }", true},
        {"A { x:1 } B { y:2", false},
        {"A { x:1 } /* open", false},
        {"A { x:\"open }", false},
        {"Scrollbar::Button { x:1 }", true},
        {"Scrollbar :: Button { x:1 }", true},
        {"Scrollbar /*x*/ Button { x:1 }", false},
        {"TextPanel<Button> { x:1 }", true},
        {"TextPanel< Button > { x:1 }", false},
        {"*.warn#ok[getId=ok]:!enabled:over { x:1 }", true},
        {"*[getId=\"ok\"] { x:1 }", true},
        {"A { x:rgb( /*r*/ 1 , 2,3 ) }", true},
        {"A { x:rgb(-1, 0, 0) }", false},
        {"A { x:RGB(1,2,3) }", false},
        {"A { x:url(x) }", false},
        {"A { x:url }", true},
        {"A { x:url(\"\") }", true},
        {"A { x:-x; y:_x; z:-5 }", true},
        {"A { x:--x }", false},
        {"A { x:1 } // last line without a line end", true},
        {"A { x:\"line\nbreak \\\" quote\" }", true},
        {"A { x:\"\\x41\" }", true},
        {"A { x:\"\\xff\" }", false},
        {"A { x:\"\\x\" }", false},
        {"A { x:\"\\101\\q\" }", true},
        {"A { x:#abc; y:#a1B2c3 }", true},
        {"A { x:#ab }", false},
        {"A { x:2147483648 }", false}, // does not fit 32 bits
        {"A { x:rgb(4294967296, 0, 0) }", false},
    };
    for (const Case& c : cases) {
        StyleParser parser;
        EXPECT_EQ(parser.Parse(c.text), c.accepted) << c.text;
        if (!c.accepted) {
            // A refusal must leave no half-built rules for a caller to pick up.
            EXPECT_TRUE(parser.GetRules().empty()) << c.text;
        }
    }
}

TEST(StyleParserTest, TheBuiltInStylesheetParses) {
    const std::vector<ParsedRule> rules = ParseOk(GetDefaultStyleSheetText());
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].declarations.size(), 3u);
    EXPECT_EQ(rules[3].selectors[0].typeName, u"Bar");
    EXPECT_EQ(rules[3].selectors[0].line, 4);
}

// std::get throws when the variant holds another alternative, so each read checks the type as well
// as the value. The unit is needed besides: 12px and 12 are both the integer 12.
TEST(StyleParserTest, ValuesGetTheirUnitAndAlternative) {
    const std::vector<ParsedRule> rules = ParseOk("A { a:12px; b:12; c:50%; d:\"q\\\"s\"; e:url( \"p.png\" ); f:bold; "
                                                  "g:rgb(300, 0, 0); h:rgba(1, 2, 3, 4); i:rgb(1, 2, 3); j:#abc; "
                                                  "k:#102030; l:+7; m:.5e1% }");
    ASSERT_EQ(rules.size(), 1u);
    // Declarations keep the order of the text, so the letters a to m are d[0] to d[12].
    const auto& d = rules[0].declarations;
    ASSERT_EQ(d.size(), 13u);
    EXPECT_EQ(d[0].unit, ValueUnit::Px);
    EXPECT_EQ(std::get<std::int32_t>(d[0].value), 12);
    EXPECT_EQ(d[1].unit, ValueUnit::Plain);
    EXPECT_EQ(std::get<std::int32_t>(d[1].value), 12);
    EXPECT_EQ(d[2].unit, ValueUnit::Percent);
    EXPECT_FLOAT_EQ(std::get<float>(d[2].value), 50.0f);
    EXPECT_EQ(d[3].unit, ValueUnit::Plain);
    EXPECT_EQ(std::get<std::string>(d[3].value), "q\\\"s"); // as written, escapes kept
    EXPECT_EQ(d[4].unit, ValueUnit::Url);
    EXPECT_EQ(std::get<std::string>(d[4].value), "p.png");
    EXPECT_EQ(d[5].unit, ValueUnit::Keyword);
    // 300 is 0x12C, which leaves 0x2C for red; rgb() has no alpha, so the top byte is 0xFF.
    EXPECT_EQ(std::get<std::uint32_t>(d[6].value), 0xFF2C0000u); // 300 keeps its low 8 bits
    // Alpha is written last but stored in the top byte: 1, 2, 3, 4 becomes 04 01 02 03.
    EXPECT_EQ(std::get<std::uint32_t>(d[7].value), 0x04010203u);
    EXPECT_EQ(std::get<std::uint32_t>(d[8].value), 0xFF010203u);
    EXPECT_EQ(std::get<std::uint32_t>(d[9].value), 0xFFAABBCCu); // "#abc" is "#aabbcc", opaque
    EXPECT_EQ(std::get<std::uint32_t>(d[10].value), 0xFF102030u);
    EXPECT_EQ(std::get<std::int32_t>(d[11].value), 7);
    // An exponent is allowed: .5e1 is 0.5 * 10 = 5.
    EXPECT_FLOAT_EQ(std::get<float>(d[12].value), 5.0f);
}

// The last compound of a selector is the widget the rule applies to; the ones before it become
// steps to look for among its ancestors.
TEST(StyleParserTest, SelectorsBecomeSubjectAndSteps) {
    {
        const auto rules = ParseOk("Scrollbar::Button:over { x:1 }");
        const StyleSelector& s = rules[0].selectors[0];
        EXPECT_EQ(s.typeName, u"Button");
        EXPECT_EQ(s.states[static_cast<int>(StyleState::Over)], StateCondition::Must);
        EXPECT_EQ(s.states[static_cast<int>(StyleState::Down)], StateCondition::Untested);
        ASSERT_EQ(s.steps.size(), 1u);
        EXPECT_EQ(s.steps[0].typeName, u"Scrollbar");
        // "::" is kept on the step as childOnly 1, plain whitespace as 0, as the next block shows.
        EXPECT_EQ(s.steps[0].childOnly, 1);
    }
    {
        // States on a step have no effect; steps are listed nearest first.
        const auto rules = ParseOk("Outer Bar:over Button { x:1 }");
        const StyleSelector& s = rules[0].selectors[0];
        // The ":over" was written on Bar, and Button has no state of its own, so the rule applies
        // in every state.
        EXPECT_EQ(s.states, kNoStateTested);
        ASSERT_EQ(s.steps.size(), 2u);
        EXPECT_EQ(s.steps[0].typeName, u"Bar");
        EXPECT_EQ(s.steps[0].childOnly, 0);
        EXPECT_EQ(s.steps[1].typeName, u"Outer");
    }
    {
        const auto rules = ParseOk("*:foo { x:1 } A:over:!over { x:1 }");
        // "*" is stored as an empty type name.
        EXPECT_TRUE(rules[0].selectors[0].typeName.empty());
        // An unknown state is accepted and dropped, which leaves the rule untied to any state.
        EXPECT_EQ(rules[0].selectors[0].states, kNoStateTested);
        // One state holds one condition, so the later ":!over" replaces ":over".
        EXPECT_EQ(rules[1].selectors[0].states[static_cast<int>(StyleState::Over)], StateCondition::MustNot);
    }
    {
        const auto rules = ParseOk("*.warn#ok[getId=ok][k=a][k=b][k][m^=\"x y\"]:!enabled:over { x:1 }");
        const StyleSelector& s = rules[0].selectors[0];
        EXPECT_EQ(s.styleClass, "warn");
        EXPECT_EQ(s.id, u"ok");
        EXPECT_EQ(s.attributes.at("getId").conditions.at(AttibuteSelector::eEquals), u"ok");
        // Conditions are keyed by operator within an attribute. [k=b] therefore overwrites [k=a],
        // while [k] has another operator and stays beside it, which makes two.
        const auto& k = s.attributes.at("k").conditions;
        ASSERT_EQ(k.size(), 2u);
        EXPECT_EQ(k.at(AttibuteSelector::eEquals), u"b");
        EXPECT_EQ(k.count(AttibuteSelector::eExists), 1u);
        EXPECT_EQ(s.attributes.at("m").conditions.at(AttibuteSelector::eBeginsWith), u"x y");
        EXPECT_EQ(s.states[static_cast<int>(StyleState::Enabled)], StateCondition::MustNot);
        EXPECT_EQ(s.states[static_cast<int>(StyleState::Over)], StateCondition::Must);
    }
}

TEST(StyleParserTest, RulesRecordTheLineOfTheirLastSelector) {
    const auto rules = ParseOk("A { x:1 }\r\nB,\nC { x:1 }\n\rD\r{ x:1 }");
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].selectors[0].line, 1);
    EXPECT_EQ(rules[1].selectors[0].line, 3); // "B," is on line 2, "C" on line 3: the rule's line is the last one
    EXPECT_EQ(rules[1].selectors[1].line, 3);
    EXPECT_EQ(rules[2].selectors[0].line, 4); // "\n\r" counts once
}

TEST(StyleParserTest, BoundsRefuseTextsThatWouldCostTooMuch) {
    // One compound to begin with and kMaxCompoundsPerSelector + 1 more, so the chain is two over
    // the bound.
    std::string longChain = "A";
    for (std::size_t i = 0; i < StyleParser::kMaxCompoundsPerSelector + 1; ++i)
        longChain += " A";
    StyleParser parser;
    EXPECT_FALSE(parser.Parse(longChain + " { x:1 }"));

    // Neither count need be large by itself: a rule is stored for each pair of selector and
    // declaration, and 256 * 300 = 76800.
    std::string many = "A";
    for (int i = 0; i < 255; ++i)
        many += ",A";
    many += " {";
    for (int i = 0; i < 300; ++i)
        many += " x:1;";
    many += " }";
    EXPECT_FALSE(parser.Parse(many)); // 256 selectors x 300 declarations is too many stored rules

    // Nothing but spaces, so the length is the sole ground for refusing it.
    std::string huge(StyleParser::kMaxTextBytes + 1, ' ');
    EXPECT_FALSE(parser.Parse(huge));
    EXPECT_TRUE(parser.GetRules().empty());
}

TEST(StyleParserTest, StreamsAndFilesParseTheirWholeContent) {
    StyleParser parser;
    // A file that cannot be opened gives false, unlike an empty one, which the stream below shows
    // to be accepted.
    EXPECT_FALSE(parser.ParseFile(GP::FilePath(u"/nonexistent/sheet.css")));
    GP::MemoryStorage storage;
    const std::string text = "A { x:1 }";
    storage.OpenReadOnly(text.data(), text.size());
    GP::Stream stream(&storage);
    EXPECT_TRUE(parser.ParseStream(stream));
    EXPECT_EQ(parser.GetRules().size(), 1u);
    GP::MemoryStorage empty;
    // A valid pointer with length 0, so the stream ends at once.
    empty.OpenReadOnly(text.data(), 0);
    GP::Stream emptyStream(&empty);
    EXPECT_TRUE(parser.ParseStream(emptyStream));
    // The count is still that of the parse before: an empty stream succeeds without clearing the
    // rules already there.
    EXPECT_EQ(parser.GetRules().size(), 1u);
}

} // namespace
} // namespace MV::MWL
