/*
 * Checks the values a sheet derives by combining plain properties: a font, a picture or a
 * displacement. A test gives a text to Made, which parses it into a fresh sheet and returns the
 * first declaration stored under the derived property, or null when none was made. The resources
 * are shared by the sheets of a test, so equal descriptions can be recognised by equal pointers.
 */
#include "../MwlTestSupport.h"

#include "uia/fonts/Font.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

class StyleRulesTest : public ::testing::Test {
protected:
    // The result points into the current sheet. The next call replaces that sheet and destroys the
    // old one, so a declaration must be read before Made is called again.
    const StyleDeclaration* Made(std::string_view text, const char* property) {
        sheet = std::make_unique<StyleSheet>(&library.Resources());
        EXPECT_TRUE(sheet->ParseText(text, false)) << text;
        const std::list<StyleRule>* rules = sheet->FindPropertyRules(property);
        return rules ? &rules->front().declaration : nullptr;
    }
    Support::MwlLibrary library;
    std::unique_ptr<StyleSheet> sheet;
};

TEST_F(StyleRulesTest, FontPropertiesCombineIntoOneFont) {
    const StyleDeclaration* big = Made("A { font-size: 16 }", "font");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->unit, ValueUnit::Font);
    // Start from the default and change one field, as the sheet should do; GetFont then has to
    // return the very same object.
    UIA::FontSpec spec = GetDefaultFontSpec();
    spec.pixelHeight = 16;
    EXPECT_EQ(std::get<UIA::Font*>(big->value), library.Resources().GetFont(spec));
    EXPECT_NE(sheet->FindPropertyRules("font-size"), nullptr); // stored as written too

    EXPECT_EQ(Made("A { font-size: 12 }", "font"), nullptr); // the default description: no font
    // Keywords are matched by case, so "Bold" changes nothing and the description stays the
    // default one.
    EXPECT_EQ(Made("A { font-style: Bold }", "font"), nullptr);
    const StyleDeclaration* styled = Made("A { font-style: bold; font-style: underline }", "font");
    ASSERT_NE(styled, nullptr);
    spec = GetDefaultFontSpec();
    // Both font-style declarations count: the second adds its bit to the first instead of
    // replacing it, and 5 has two bits set.
    spec.style = 5;
    EXPECT_EQ(std::get<UIA::Font*>(styled->value), library.Resources().GetFont(spec));

    // A family name wins over a resource number; the font is made once for equal descriptions.
    const StyleDeclaration* family =
        Made("A { font-resid: 2; font-family: DejaVuSans } B { font-family: DejaVuSans }", "font");
    ASSERT_NE(family, nullptr);
    const std::list<StyleRule>& fonts = *sheet->FindPropertyRules("font");
    // One font rule each for A and B. Their equal pointers show that A's font-resid had no effect.
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(std::get<UIA::Font*>(fonts.front().declaration.value),
              std::get<UIA::Font*>(fonts.back().declaration.value));
}

TEST_F(StyleRulesTest, PicturesAndDisplacementsAreMadeFromTheirProperties) {
    library.AddResource("PICTURE", "x.tga", Support::MakeTga(4, 4, 0xFFFFFFFFu));
    // Without an image there is nothing for "fixed" to apply to, so no picture rule is made.
    EXPECT_EQ(Made("A { fixed: 4 }", "picture"), nullptr);
    const StyleDeclaration* fixed = Made("A { fixed: 4; image: url(\"x.tga\") }", "picture");
    ASSERT_NE(fixed, nullptr);
    UIA::Picture* picture = std::get<UIA::Picture*>(fixed->value);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetFixedTop(), 4);
    EXPECT_EQ(picture->GetFixedRight(), 4);
    EXPECT_EQ(picture->GetFixedFlags() & 3, 3);

    // "no" stores a rule whose picture is null, which is not the same as having no rule. "none" is
    // no such keyword and stores nothing.
    const StyleDeclaration* none = Made("A { image: no }", "picture");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(std::get<UIA::Picture*>(none->value), nullptr);
    EXPECT_EQ(Made("A { image: none }", "picture"), nullptr);

    const StyleDeclaration* moved = Made("A { relative-left: 3 }", "picture-displacement");
    ASSERT_NE(moved, nullptr);
    // The side that is not given counts as 0.
    EXPECT_EQ(std::get<GP::Point>(moved->value), (GP::Point{3, 0}));
    EXPECT_EQ(Made("A { foreground-relative-top: 2px }", "text-displacement")->unit, ValueUnit::Displacement);

    // Different frame counts give different pictures; equal properties share one.
    Made("A { image: url(\"x.tga\"); animations: 2 } B { image: url(\"x.tga\"); animations: 4 } "
         "C { image: url(\"x.tga\"); animations: 2 }",
         "picture");
    // Made returns just the first declaration, so the whole list is read from the sheet, in the
    // order A, B, C.
    const std::list<StyleRule>& pictures = *sheet->FindPropertyRules("picture");
    std::vector<UIA::Picture*> objects;
    for (const StyleRule& r : pictures)
        objects.push_back(std::get<UIA::Picture*>(r.declaration.value));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_NE(objects[0], objects[1]);
    EXPECT_EQ(objects[0], objects[2]);
}

} // namespace
} // namespace MV::MWL
