/*
 * Checks that CurrentPreset survives a trip through XML: Write fills a root element, the document
 * is turned to text, and Read rebuilds an equal object from it. ReadFrom does the reading half for
 * both tests, and hand-written XML covers missing or incomplete parts.
 */
#include "presets/library/CurrentPreset.h"
#include "tests/presets/PresetsTestSupport.h"

#include <gtest/gtest.h>

using namespace MV;
using MV::PM::MGR::CurrentPreset;
using PresetsTest::ParseText;

namespace {

// Name and tag path are filled in before Read, so a Read that left absent parts untouched would
// fail the comparisons in the tests.
CurrentPreset ReadFrom(const std::string& text) {
    GP::XmlDocument document;
    EXPECT_TRUE(ParseText(document, text));
    GP::XmlNode root;
    EXPECT_TRUE(document.GetRootElement(root));
    CurrentPreset current;
    current.name = u"left over";
    current.activeTagPath = DB::TagPath::Parse(u"RP://Old");
    current.Read(root);
    return current;
}

TEST(CurrentPreset, RoundTripsAtEveryTagPathDepthAndSkipsEmptyTexts) {
    // The paths hold zero to three tags after the prefix. The bare prefix has five characters and
    // fails the size test below, so that round also covers an empty tag list, for which no
    // tag-collection may be written.
    for (const char16_t* path : {u"RP://", u"RP://Rock", u"RP://Rock\tLead", u"CP://Delay\tTape\tWarm"}) {
        CurrentPreset current;
        current.name = u"Night & \"Day\"";
        current.vendor = u"Morvane";
        current.ordering = {{u"RP://Rock", 3}, {u"RP://Rock\tLead", 12}};
        current.activeTagPath = DB::TagPath::Parse(path);
        // The tags selected for it, in the browser's order, tabs and all.
        if (std::u16string_view(path).size() > 5) current.tags = {u"RP://Rock\tLead", u"RP://Amps"};
        GP::XmlDocument document;
        ASSERT_TRUE(document.Create("tv-instrument-chunk"));
        GP::XmlNode root;
        ASSERT_TRUE(document.GetRootElement(root));
        current.Write(root);
        const std::string text = PresetsTest::Text(document);
        EXPECT_EQ(text.find("preset-author"), std::string::npos) << "an empty attribute is not written";
        EXPECT_EQ(text.find("tag-collection") != std::string::npos, !current.tags.empty()) << text;
        EXPECT_EQ(ReadFrom(text), current) << text;
    }
}

TEST(CurrentPreset, MissingPartsClearAndATagPathNeedsAllFourAttributes) {
    const CurrentPreset none = ReadFrom("<tv-instrument-chunk/>");
    EXPECT_EQ(none, CurrentPreset{});
    const CurrentPreset partial = ReadFrom("<tv-instrument-chunk><metadata preset-name=\"A\"/>"
                                           "<active-tag-path tag-prefix=\"RP://\" root-level-tag=\"Rock\"/>"
                                           "</tv-instrument-chunk>");
    EXPECT_EQ(partial.name, u"A");
    EXPECT_TRUE(partial.tags.empty());
    // Of the three children, the second has no name and the third is not a tag element, so one
    // entry remains.
    const CurrentPreset tagged = ReadFrom("<tv-instrument-chunk><metadata><tag-collection><tag name=\"RP://Rock\"/>"
                                          "<tag/><other name=\"RP://Pop\"/></tag-collection></metadata>"
                                          "</tv-instrument-chunk>");
    EXPECT_EQ(tagged.tags, std::vector<std::u16string>{u"RP://Rock"}) << "only named tags are taken";
    // Two of the four attributes are present, and the path set by ReadFrom must still be cleared.
    EXPECT_FALSE(partial.activeTagPath.has_value());
}

} // namespace
