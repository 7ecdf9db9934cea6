/*
 * Checks how a widget finds its style values: which selectors match, which rule wins, and what the
 * caches keep. The fixture sets up a pane with a root Bar; tests add widgets below it, attach
 * sheets to a widget or use the registry's built-in one, and look values up through FindStyleValue
 * or the style cache. Within a sheet weight decides and then the order of storage, while a sheet
 * nearer to the widget comes before one farther away. Local sheets are detached before they go out
 * of scope.
 */
#include "../MwlTestSupport.h"

#include "driver/mwl/style/WidgetStyleCache.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Probe;

class StyleSheetTest : public ::testing::Test {
protected:
    StyleSheetTest() {
        root = new Bar();
        root->Init(BarDirection::TopToBottom, nullptr);
        pane.SetSize(200, 100);
        pane.SetRoot(root, u"root", true);
    }
    // Gives 0 when no rule applies and also when the value is not a colour, such as the keyword
    // "no".
    std::uint32_t Background(const Widget& w) {
        const StyleDeclaration* d = w.FindStyleValue("background-color");
        const std::uint32_t* colour = d ? std::get_if<std::uint32_t>(&d->value) : nullptr;
        return colour ? *colour : 0;
    }
    // Declared before the pane, so it is still there while the pane is destroyed.
    Support::MwlLibrary library;
    Support::TestPane pane;
    Bar* root = nullptr;
};

TEST_F(StyleSheetTest, TheDefaultSheetGivesStateColoursByWeight) {
    auto* bar = new Bar();
    bar->Init(BarDirection::LeftToRight, nullptr);
    root->AddChild(bar, u"bar");
    Support::Settle(pane);
    EXPECT_EQ(Background(*bar), 0xFF202020u); // "Bar" (weight 1) beats "*"
    pane.SetOverWidget(bar);
    EXPECT_EQ(Background(*bar), 0xFFD0D0D0u); // "*:over" (weight 0x100) beats "Bar"
    pane.SetDownWidget(bar);
    // The widget is over and down at once here, so both state rules match.
    EXPECT_EQ(Background(*bar), 0xFFB0B0B0u); // "*:down" is stored first of the two of equal weight

    // The style cache resolves the same at paint time, without a lookup.
    GP::Region region;
    pane.Update(region);
    const WidgetStyleCache& cache = GetStyleSheetRegistry().GetStyleCache(*bar);
    // The cache keeps the candidates for all states, four here, instead of one resolved colour.
    EXPECT_EQ(cache.GetColourList(ColourSlot::Background).size(), 4u);
    EXPECT_EQ(cache.GetColour(0, false), 0xFFB0B0B0u);
    pane.ClearOverAndDown();
    // No Update comes between the state change and this read: GetColour tests the states when it
    // is called.
    EXPECT_EQ(cache.GetColour(0, false), 0xFF202020u);
    // The second argument picks the border colour of the same slot.
    EXPECT_EQ(cache.GetColour(0, true), 0xFF808080u);
    EXPECT_EQ(cache.GetColour(1, true), 0u); // the foreground-border list, empty here
    EXPECT_EQ(cache.GetAlignment(), Align::Left | Align::VCentre);
    EXPECT_NE(cache.GetFont(), nullptr); // the embedded font 1 at size 12
}

TEST_F(StyleSheetTest, SelectorsMatchOnStructureAttributesAndStates) {
    StyleSheet sheet(&library.Resources());
    // One property letter stands for one kind of selector, so a lookup by letter tells whether
    // that selector matched.
    ASSERT_TRUE(sheet.ParseText("Scrollbar::Button { a:1 } Scrollbar Button { b:1 } Vec { c:1 } Vector { c:2 } "
                                "*#named { d:1 } *[isHorizontal=yes] { e:1 } *[isHorizontal=no] { e:2 } "
                                "*[kind^=ab][kind$=yz] { f:1 } *:!enabled { g:1 } *.warn:selected { h:1 } "
                                "A.x, A.y { i:1 } A.x { i:2 }",
                                false));
    root->SetStyleRules(&sheet);
    auto* scrollbar = new Probe(u"Scrollbar");
    auto* direct = new Probe(u"Button");
    auto* inner = new Bar();
    inner->Init(BarDirection::LeftToRight, nullptr);
    // The tree is Scrollbar > Button (direct) and Scrollbar > Bar > Button (deep), which tells
    // "::" from plain descent.
    auto* deep = new Probe(u"Button");
    auto* vector = new Probe(u"Vector<Row>");
    auto* vec = new Probe(u"Vector<Row>", "warn");
    root->AddChild(scrollbar, u"s");
    scrollbar->AddChild(direct, u"d");
    scrollbar->AddChild(inner, u"i");
    // The name given to AddChild is the id that "#named" matches.
    inner->AddChild(deep, u"named");
    root->AddChild(vector, u"v");
    root->AddChild(vec, u"w");
    Support::Settle(pane);

    EXPECT_NE(direct->FindStyleValue("a"), nullptr);
    EXPECT_EQ(deep->FindStyleValue("a"), nullptr); // "::" wants the direct parent
    EXPECT_NE(deep->FindStyleValue("b"), nullptr);
    // c:1 is stored first and has equal weight, so if a prefix were enough the answer would be 1.
    // The "<Row>" part does not hinder "Vector".
    EXPECT_EQ(std::get<std::int32_t>(vector->FindStyleValue("c")->value), 2); // "Vec" is only a prefix
    EXPECT_NE(deep->FindStyleValue("d"), nullptr);
    EXPECT_EQ(direct->FindStyleValue("d"), nullptr);
    // The attribute is answered by the Bar itself: inner runs left to right and gives yes, root
    // runs top to bottom and gives no.
    EXPECT_EQ(std::get<std::int32_t>(inner->FindStyleValue("e")->value), 1);
    EXPECT_EQ(std::get<std::int32_t>(root->FindStyleValue("e")->value), 2);
    EXPECT_EQ(direct->FindStyleValue("e"), nullptr); // no such getter for a probe

    vector->SetAttribute("kind", u"abcxyz");
    EXPECT_NE(vector->FindStyleValue("f"), nullptr);
    // "abc" still begins with "ab" but does not end in "yz", and both conditions must hold. The
    // change shows at the next lookup, without a layout between.
    vector->SetAttribute("kind", u"abc");
    EXPECT_EQ(vector->FindStyleValue("f"), nullptr);

    EXPECT_EQ(vec->FindStyleValue("g"), nullptr);
    vec->SetEnabled(false);
    EXPECT_NE(vec->FindStyleValue("g"), nullptr);
    // The class "warn" fits already; the selected state is missing.
    EXPECT_EQ(vec->FindStyleValue("h"), nullptr);
    vec->SetSelected(true);
    EXPECT_NE(vec->FindStyleValue("h"), nullptr);

    auto* a = new Probe(u"A", "x");
    root->AddChild(a, u"a");
    // Equal weights: the rule stored first wins, also across the selectors of one rule.
    EXPECT_EQ(std::get<std::int32_t>(a->FindStyleValue("i")->value), 1);
    root->SetStyleRules(nullptr);
}

TEST_F(StyleSheetTest, NearerSheetsWinWhateverTheWeights) {
    StyleSheet own(&library.Resources());
    ASSERT_TRUE(own.ParseText("* { background-color: #010203 } *:over { background-color: no }", false));
    auto* probe = new Probe(u"Button");
    probe->SetStyleRules(&own);
    root->AddChild(probe, u"p");
    Support::Settle(pane);
    EXPECT_EQ(Background(*probe), 0xFF010203u);
    pane.SetOverWidget(probe);
    const WidgetStyleCache& cache = GetStyleSheetRegistry().GetStyleCache(*probe);
    // The search ends at the "no": it does not fall back to the lighter "*" colour of the same
    // sheet either.
    EXPECT_EQ(cache.GetColour(0, false), 0u); // "no" hides the Pane's "*:over"
    probe->SetStyleRules(nullptr);
}

TEST_F(StyleSheetTest, CandidateCachesGoWithTheirWidgets) {
    StyleSheet loose(&library.Resources()); // not in the registry
    ASSERT_TRUE(loose.ParseText("Probe { x:1 }", false));
    auto* probe = new Probe();
    root->AddChild(probe, u"p");
    // This lookup is what makes the sheet remember candidates for the probe.
    EXPECT_NE(loose.FindValue(*probe, "x"), nullptr);
    EXPECT_EQ(loose.FindValue(*probe, "nothing"), nullptr);
    EXPECT_TRUE(loose.HasCandidatesFor(probe));
    // RemoveChild gives the widget back, so the test deletes it.
    root->RemoveChild(probe);
    delete probe;
    // A later widget at the same address must not inherit the candidates of the one that went.
    EXPECT_FALSE(loose.HasCandidatesFor(probe));
    EXPECT_EQ(GetStyleSheetRegistry().FindStyleCache(probe), nullptr);
}

TEST_F(StyleSheetTest, AReloadKeepsTheBuiltInSheetAndReadsNamedOnesAgain) {
    library.AddText("STYLESHEET", "extra.css", "Probe { spacing: 3 }");
    pane.AddStyleSheet("extra.css");
    // The pane has loaded this name already, so the registry hands out that same sheet; the count
    // of 2 is the built-in one and this one.
    StyleSheet& extra = GetStyleSheetRegistry().GetOrLoad("extra.css");
    EXPECT_EQ(extra.GetRuleCount(), 1u);
    EXPECT_EQ(GetStyleSheetRegistry().GetSheetCount(), 2u);
    const std::size_t builtIn = GetStyleSheetRegistry().GetDefault().GetRuleCount();
    pane.ReloadStyleSheets();
    // An equal count shows that the reload neither emptied the built-in sheet nor added its rules
    // twice.
    EXPECT_EQ(GetStyleSheetRegistry().GetDefault().GetRuleCount(), builtIn);
    // Read through the reference taken before the reload, so the sheet object must have stayed in
    // place.
    EXPECT_EQ(extra.GetRuleCount(), 1u);
    Support::Settle(pane);
    EXPECT_EQ(Background(*root), 0xFF202020u);

    // A text that does not parse adds nothing and says so; a missing name leaves a sheet without rules.
    EXPECT_FALSE(extra.ParseText("Probe { x:1 ", true));
    EXPECT_EQ(extra.GetRuleCount(), 1u);
    // Unlike the failed parse above, a failed load by name does drop the rules that were there.
    EXPECT_FALSE(extra.LoadNamed("missing.css", false));
    EXPECT_EQ(extra.GetRuleCount(), 0u);
}

TEST_F(StyleSheetTest, DescriptionsNameSelectorsAndValues) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Scrollbar::Bar.c#n[k]:!enabled:over { x: 4px }\nBar { x: rgb(1, 2, 3) }", false));
    std::vector<std::string> lines;
    sheet.DescribeRules(*root, "x", lines);
    ASSERT_EQ(lines.size(), 1u);
    // The Scrollbar rule does not match the root and is left out. The number in brackets is the
    // line of the selector.
    EXPECT_EQ(lines[0], "Bar (2)");
    lines.clear();
    sheet.DescribeRules(*root, "y", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"no rule for y"});
    lines.clear();
    sheet.DescribeProperties(*root, lines);
    // Colours are printed as four decimal parts with alpha last, however they were written.
    EXPECT_EQ(lines, std::vector<std::string>{"x: rgba(1, 2, 3, 255) (Bar (2))"});
    const StyleRule& first = sheet.FindPropertyRules("x")->front();
    EXPECT_EQ(DescribeSelector(first.selector), "Scrollbar::Bar.c#n[k:TODO]:!enabledover (1)");
    // The sum is 0x1010202. Its 0x200 fits two states at 0x100 each, the weight one state has in
    // the first test.
    EXPECT_EQ(SelectorWeight(first.selector), 0x1010201u + 1u);
    // A probe outside any tree, of a type neither rule names.
    Probe probe;
    lines.clear();
    sheet.DescribeProperties(probe, lines);
    EXPECT_EQ(lines, std::vector<std::string>{"no properties defined"});
}

} // namespace
} // namespace MV::MWL
