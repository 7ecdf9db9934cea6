/*
 * Exercises PresetTreeDocument through its XML tree, its ordering map and its binary stream form.
 * The first test sends a tree out through WriteOrdering and WriteTree and back through ReadTree,
 * the second loads ordering entries of uneven quality from XML, and the third feeds ReadTree
 * payloads that hold no usable XML.
 */
#include "presets/sound/PresetTreeDocument.h"
#include "tests/presets/PresetsTestSupport.h"

#include <gtest/gtest.h>

using namespace MV;
using namespace MV::PM::PRS;
using PresetsTest::ParseText;
using PresetsTest::Text;

namespace {

int CountChildren(const GP::XmlDocument& document, const char* name) {
    GP::XmlNode node;
    if (!document.GetRootElement(node) || !node.FirstChildElement()) return 0;
    int count = 0;
    // FirstChildElement has already moved the node onto the first child, so the body must run
    // before the first step to a sibling; a plain while loop would miss that child.
    do
        count += node.HasName(name) ? 1 : 0;
    while (node.NextSiblingElement());
    return count;
}

} // namespace

TEST(PresetTree, OrderingTravelsInTheTreeInKeyOrder) {
    PresetTreeDocument tree;
    ASSERT_TRUE(ParseText(tree.document, "<tv-instrument-chunk><rack/></tv-instrument-chunk>"));
    tree.ordering = {{u"Amps\tClean", 3}, {u"Amps", 1}, {u"Zed", 4294967295u}};
    tree.WriteOrdering();
    // The second call must replace the collection in the tree, not append another one.
    tree.WriteOrdering();
    EXPECT_EQ(CountChildren(tree.document, "preset-ordering-collection"), 1);
    const std::string text = Text(tree.document);
    EXPECT_LT(text.find("tag-path=\"Amps\""), text.find("Clean"));

    GP::MemoryStream memory;
    ASSERT_TRUE(memory.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    ASSERT_TRUE(tree.WriteTree(memory));
    // Taken before the seek: right after writing, the position is the byte count that ReadTree
    // needs.
    const auto length = memory.GetMemoryStorage().Tell();
    memory.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    PresetTreeDocument back;
    ASSERT_TRUE(back.ReadTree(memory, length));
    EXPECT_EQ(back.ordering, tree.ordering);
    EXPECT_EQ(Text(back.document), Text(tree.document));
}

TEST(PresetTree, OrderingEntriesAreReadLeniently) {
    PresetTreeDocument tree;
    tree.ordering = {{u"Kept", 7}};
    GP::XmlDocument source;
    ASSERT_TRUE(ParseText(source, "<tv-instrument-chunk><preset-ordering-collection>"
                                  "<preset-ordering tag-path=\"A\" order-number=\"5\"/>"
                                  "<preset-ordering tag-path=\"A\" order-number=\"6\"/>"
                                  "<other tag-path=\"B\"/>"
                                  "<preset-ordering tag-path=\"\" order-number=\"9\"/>"
                                  "<preset-ordering order-number=\"9\"/>"
                                  "<preset-ordering tag-path=\"Kept\" order-number=\"1\"/>"
                                  "</preset-ordering-collection></tv-instrument-chunk>"));
    ASSERT_TRUE(tree.LoadFromXml(source));
    // The first entry for A wins, so 5 stays and 6 is dropped. B counts despite its element name
    // and gets 0 for want of a number, entries with an empty or absent path vanish, and Kept holds
    // its earlier 7 against the document's 1.
    EXPECT_EQ(tree.ordering, (std::map<std::u16string, std::uint32_t>{{u"A", 5}, {u"B", 0}, {u"Kept", 7}}));
}

TEST(PresetTree, LegacyPayloadsAreSkippedAndBrokenXmlIsAnError) {
    const std::string legacy = std::string("TVwithVN") + std::string(20, '\x01');
    GP::MemoryStream memory;
    memory.GetMemoryStorage().OpenReadOnly(legacy.data(), legacy.size());
    EXPECT_TRUE(PresetTreeDocument::IsLegacyPresetData(memory));
    // The check has to put the position back, because ReadTree below starts from it.
    EXPECT_EQ(memory.GetMemoryStorage().Tell(), 0);
    PresetTreeDocument tree;
    EXPECT_TRUE(tree.ReadTree(memory, static_cast<std::int64_t>(legacy.size())));
    EXPECT_TRUE(tree.document.IsEmpty());

    // A frame around text that is not XML.
    const std::string framed("\x20\x4C\x4D\x58\x01\x00\x00\x00\x05\x00\x00\x00<a><b", 17);
    GP::MemoryStream broken;
    broken.GetMemoryStorage().OpenReadOnly(framed.data(), framed.size());
    EXPECT_FALSE(PresetTreeDocument::IsLegacyPresetData(broken));
    EXPECT_FALSE(tree.ReadTree(broken, static_cast<std::int64_t>(framed.size())));
    EXPECT_FALSE(PresetTreeDocument().WriteTree(broken)) << "an empty tree is not written";
}
