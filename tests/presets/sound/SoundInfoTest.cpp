/*
 * Tests how TVSoundInfo is filled, changed and stored. ReadText and WrittenText carry XML through
 * memory streams to its Read and Write, for the current "soundinfo" documents as well as for the
 * older "MV_DOC_HEADER" ones that OlderDocument and Musical put together. Further tests edit
 * attributes and banks directly, and the last one takes the metadata and the modules from a
 * PresetTreeDocument.
 */
#include "presets/sound/SoundInfo.h"
#include "presets/sound/PresetTreeDocument.h"
#include "tests/presets/PresetsTestSupport.h"

#include <gtest/gtest.h>

using namespace MV;
using namespace MV::PM::PRS;
using PresetsTest::ParseText;
using PresetsTest::Text;

namespace {

bool ReadText(TVSoundInfo& info, const std::string& text) {
    GP::MemoryStream memory;
    memory.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    return info.Read(memory, static_cast<std::int64_t>(text.size()));
}

// The position after writing gives the length, as the storage grows in steps of 1024 and may be
// larger than the text. The bytes are copied into a string because the stream ends with this
// function.
std::string WrittenText(const TVSoundInfo& info) {
    GP::MemoryStream memory;
    EXPECT_TRUE(memory.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
    EXPECT_TRUE(info.Write(memory));
    const auto length = static_cast<std::size_t>(memory.GetMemoryStorage().Tell());
    return std::string(reinterpret_cast<const char*>(memory.GetMemoryStorage().GetBuffer()), length);
}

// An older document around the given "MusicalAttr" children, for a sound of the given device type.
std::string OlderDocument(const std::string& deviceType, const std::string& musical, const std::string& extra = "",
                          int docVersion = 306) {
    // The plug-in list is uneven on purpose: one filled entry, an empty one, a foreign element and
    // then another filled entry. Version 306 is the default because it is one the reader accepts.
    return "<MV_DOC_HEADER doc_version=\"" + std::to_string(docVersion) +
           "\"><doc_name>Old Lead</doc_name><info><commonAttr><x/><Author>Ann</Author><Vendor>MV</Vendor>"
           "<Bankname>Factory</Bankname><Comment>warm</Comment><y/><Prop/><Color A=\"red\"/></commonAttr>"
           "<TechnicalAttr><DeviceType " +
           deviceType +
           "/><z/><TechnicalProperties NumInputs=\"2\" NumOutputs=\"0\"/><Plugins><Plugin>Amp</Plugin>"
           "<Plugin></Plugin><Other>Cab</Other><Plugin>Late</Plugin></Plugins></TechnicalAttr><MusicalAttr>" +
           musical + "</MusicalAttr></info>" + extra + "</MV_DOC_HEADER>";
}

// Type and Timbre are fixed, so differences between the results come from the instrument, the
// articulation, the genre and the device type that a test passes in.
std::string Musical(const std::string& instrument, const std::string& articulation, const std::string& genre = "") {
    return "<Instrument " + instrument + "/><Type A=\"Electric\" B=\"Stereo\"/><Timbre A=\"Warm\"/><Articulation " +
           articulation + "/><Genre " + genre + "/>";
}

} // namespace

TEST(SoundInfo, WrittenDocumentReadsBackWithComponentsAmongTheModules) {
    TVSoundInfo info;
    // These texts hold a non-ASCII letter, an ampersand and angle brackets, which survive only if
    // writing encodes and escapes them and reading undoes it.
    info.name = u"Crunch \u00e9";
    info.author = u"Ann & Bo";
    info.comment = u"<loud>";
    info.colour = u"#ff0000";
    info.banks = {u"Factory", u"TV4"};
    info.AddModule(u"A", false);
    // The flag marks B as a component. It belongs to the modules as well, but is written under
    // "components" instead of "modules".
    info.AddModule(u"B", true);
    info.AddAttribute(u"Rock", u"Genre\tRock");
    info.AddAttribute(u"Clean");

    const std::string text = WrittenText(info);
    GP::XmlDocument document;
    ASSERT_TRUE(ParseText(document, text));
    GP::XmlNode root;
    ASSERT_TRUE(document.GetRootElement(root));
    EXPECT_TRUE(root.HasName("soundinfo"));
    EXPECT_EQ(root.GetAttributeValue(u"version"), u"321");
    // The order of the children: properties, banks, components, modules, attributes.
    std::vector<std::u16string> children;
    GP::XmlNode child = root;
    // The node itself moves, first down from the root and then from sibling to sibling; the loop
    // ends when there is no further element.
    for (bool more = child.FirstChildElement(); more; more = child.NextSiblingElement()) {
        children.push_back(child.GetName());
        if (child.HasName("components") || child.HasName("modules")) {
            // A copy goes down to the items, so that the outer walk keeps its place among the
            // children of the root.
            GP::XmlNode item = child;
            ASSERT_TRUE(item.FirstChildElement());
            EXPECT_EQ(item.GetText(), child.HasName("components") ? u"B" : u"A");
            // One item in each list shows that no module is written twice.
            EXPECT_FALSE(item.NextSiblingElement());
        }
    }
    EXPECT_EQ(children,
              (std::vector<std::u16string>{u"properties", u"banks", u"components", u"modules", u"attributes"}));

    TVSoundInfo back;
    // The document has no vendor, so reading must clear this text; the comparison below fails if
    // old fields survive.
    back.vendor = u"stale";
    ASSERT_TRUE(ReadText(back, text));
    TVSoundInfo expected = info;
    expected.components.clear(); // the component flag is not stored
    EXPECT_EQ(back, expected);
}

TEST(SoundInfo, CurrentDocumentsAreCheckedAsTheyAreRead) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // A missing or non-numeric version passes, but 322 is refused as newer than the 321 that is
    // written. The root needs at least one child element, text alone is not enough, and an unknown
    // element refuses the whole document at whatever level it stands, while comments are passed
    // over.
    const Case cases[] = {
        {"newer version", "<soundinfo version=\"322\"><properties/></soundinfo>", false},
        {"no version", "<soundinfo><properties><name>N</name></properties></soundinfo>", true},
        {"version not a number", "<soundinfo version=\"x\"><properties/></soundinfo>", true},
        {"no children", "<soundinfo version=\"321\"></soundinfo>", false},
        {"only text", "<soundinfo version=\"321\">text</soundinfo>", false},
        {"empty properties", "<soundinfo version=\"321\"><properties/></soundinfo>", true},
        {"unknown child", "<soundinfo><properties/><extra/></soundinfo>", false},
        {"unknown property", "<soundinfo><properties><size/></properties></soundinfo>", false},
        {"wrong list item", "<soundinfo><banks><bank>a</bank><module>b</module></banks></soundinfo>", false},
        {"attribute without parts", "<soundinfo><attributes><attribute/></attributes></soundinfo>", false},
        {"attribute part unknown", "<soundinfo><attributes><attribute><v/></attribute></attributes></soundinfo>",
         false},
        {"other root", "<soundinfos><properties/></soundinfos>", false},
        {"not xml", "<soundinfo><properties>", false},
        {"comments between", "<soundinfo><!-- c --><properties><!-- d --><name>N</name></properties></soundinfo>",
         true},
    };
    for (const Case& c : cases) {
        TVSoundInfo info;
        EXPECT_EQ(ReadText(info, c.text), c.ok) << c.name;
    }

    TVSoundInfo info;
    ASSERT_TRUE(ReadText(info, "<soundinfo><properties><name>A</name><bank>B1</bank><name>Z</name><bank/>"
                               "</properties><components><component/><component>C</component></components>"
                               "<attributes><attribute><user-set>U</user-set><value></value></attribute>"
                               "<attribute><value>x</value><value>Tag</value><user-set>Path</user-set></attribute>"
                               "<attribute><value>Bare</value></attribute></attributes></soundinfo>"));
    // The last of several names wins, so Z replaces A, and the empty bank adds nothing beside B1.
    EXPECT_EQ(info.name, u"Z");
    EXPECT_EQ(info.banks, TVSoundInfo::TextSet{u"B1"});
    EXPECT_EQ(info.modules, (TVSoundInfo::TextSet{u"", u"C"})) << "component texts are taken even when empty";
    // Within an attribute too the last value counts, so Tag replaces x. The attribute with an
    // empty value is dropped along with its user-set text U, and the order of value and user-set
    // text does not matter.
    EXPECT_EQ(info.attributes, (TVSoundInfo::TextSet{u"Bare", u"Tag"}));
    EXPECT_EQ(info.userSet, (std::map<std::u16string, std::u16string>{{u"Tag", u"Path"}}));
}

TEST(SoundInfo, AttributesAndTheirUserSetTexts) {
    TVSoundInfo info;
    // An empty attribute is refused with or without a user-set text. For the others the result
    // tells whether anything changed, so a repeated call with the same texts gives false.
    EXPECT_FALSE(info.AddAttribute(u""));
    EXPECT_FALSE(info.AddAttribute(u"", u"x"));
    EXPECT_TRUE(info.AddAttribute(u"Rock"));
    EXPECT_FALSE(info.AddAttribute(u"Rock"));
    // An empty user-set text counts as none, so nothing changes here.
    EXPECT_FALSE(info.AddAttribute(u"Rock", u""));
    EXPECT_TRUE(info.AddAttribute(u"Rock", u"G\tRock")) << "a user-set text where there was none";
    EXPECT_FALSE(info.AddAttribute(u"Rock", u"G\tRock"));
    EXPECT_TRUE(info.AddAttribute(u"Rock", u"H\tRock"));
    EXPECT_EQ(info.userSet.at(u"Rock"), u"H\tRock");
    EXPECT_TRUE(info.RemoveAttribute(u"Rock"));
    EXPECT_FALSE(info.RemoveAttribute(u"Rock"));
    // Removing the attribute must take its user-set text along, or the map would keep an entry for
    // an attribute that is gone.
    EXPECT_TRUE(info.userSet.empty());

    info.SetBank(u"One");
    // Setting a bank replaces the earlier one. Had One stayed in the set, it would sort before Two
    // and be returned as the first bank.
    info.SetBank(u"Two");
    EXPECT_EQ(info.GetFirstBank(), u"Two");
    // An empty name leaves no bank at all.
    info.SetBank(u"");
    EXPECT_EQ(info.GetFirstBank(), u"");
}

TEST(SoundInfo, OlderDocumentsKeepOnlyTheirVocabulary) {
    TVSoundInfo info;
    ASSERT_TRUE(ReadText(info, OlderDocument("A=\"Instrument\"", Musical("A=\"Synth\" B=\"Nope\"", "A=\"Lead\""),
                                             "<info><attribute><value>Extra</value></attribute></info>")));
    EXPECT_EQ(info.name, u"Old Lead");
    EXPECT_EQ(info.author, u"Ann");
    EXPECT_EQ(info.vendor, u"MV");
    EXPECT_EQ(info.comment, u"warm");
    EXPECT_EQ(info.colour, u"red");
    EXPECT_EQ(info.GetFirstBank(), u"Factory");
    // The input count 2 turns into the text s, while 0 outputs give an empty text.
    EXPECT_EQ(info.inputs, u"s");
    EXPECT_EQ(info.outputs, u"");
    EXPECT_EQ(info.modules, (TVSoundInfo::TextSet{u"Amp"})) << "the plug-in list ends at the first other element";
    EXPECT_EQ(info.components, info.modules);
    // Synth and Lead merge into one attribute. Nope is dropped as unknown, and so is Stereo for an
    // instrument, whereas Extra comes in from the separate info block at the end of the document.
    EXPECT_EQ(info.attributes, (TVSoundInfo::TextSet{u"Electric", u"Extra", u"Instrument", u"Synth Lead", u"Warm"}));

    // The same object is read again, so each result must replace the one before it.
    ASSERT_TRUE(ReadText(info, OlderDocument("A=\"Instrument\"", Musical("A=\"Synth\"", "A=\"Pad\"", "A=\"Rock\""))));
    EXPECT_TRUE(info.attributes.count(u"Synth Pad"));
    // Pad went into the combined name and must not stand beside it as an attribute of its own.
    EXPECT_FALSE(info.attributes.count(u"Pad"));
    EXPECT_TRUE(info.attributes.count(u"Rock"));
    ASSERT_TRUE(ReadText(info, OlderDocument("", Musical("A=\"Synth\"", "A=\"Chord\""))));
    // Chord has no combination with Synth, so the sound falls back to Synth Misc; the bare word
    // Synth is not kept either.
    EXPECT_TRUE(info.attributes.count(u"Synth Misc"));
    EXPECT_FALSE(info.attributes.count(u"Synth"));

    // An effect sound: its own lists, and its kind among the attributes.
    ASSERT_TRUE(ReadText(info, OlderDocument("A=\"Effect\"", Musical("A=\"Delay\" B=\"Piano/Keys\"", "A=\"Guitar\""))));
    // An effect follows different lists: Stereo is kept here though an instrument loses it,
    // Piano/Keys is dropped, and Guitar stands alone instead of being joined to another word.
    EXPECT_EQ(info.attributes, (TVSoundInfo::TextSet{u"Delay", u"Effect", u"Guitar", u"Stereo", u"Warm"}));

    // Version 306 was read above, 307 is refused. The following documents fail for lack of
    // content: too few musical elements, a name without info, and an empty info without a name.
    EXPECT_FALSE(ReadText(info, OlderDocument("", Musical("", ""), "", 307)));
    EXPECT_FALSE(ReadText(info, OlderDocument("", "<Instrument/><Type/>")));
    EXPECT_FALSE(ReadText(info, "<MV_DOC_HEADER><doc_name>x</doc_name></MV_DOC_HEADER>"));
    EXPECT_FALSE(ReadText(info, "<MV_DOC_HEADER><info/></MV_DOC_HEADER>"));
}

TEST(SoundInfo, MetadataAndRackComponentsComeFromThePresetTree) {
    PresetTreeDocument tree;
    ASSERT_TRUE(ParseText(tree.document, "<tv-instrument-chunk><rack><non-fix-components><component id=\"12\">"
                                         "<component id=\"7000\"/></component><component/></non-fix-components>"
                                         "<component id=\"999\"/></rack><metadata preset-name=\"Solo\"/>"
                                         "</tv-instrument-chunk>"));
    TVSoundInfo info;
    // The metadata in the tree names no author, so this one must stay, unlike in Read, where
    // absent fields are cleared.
    info.author = u"kept";
    // The modules are rebuilt from the tree, so this one has to disappear from both sets.
    info.AddModule(u"Gone", true);
    ASSERT_TRUE(info.ReadPresetMetadata(tree));
    EXPECT_EQ(info.name, u"Solo");
    EXPECT_EQ(info.author, u"kept");
    // The tree gives no bank, yet one is set.
    EXPECT_EQ(info.GetFirstBank(), u"TV4");
    // The walk goes on past "non-fix-components" to its following siblings.
    EXPECT_EQ(info.modules, (TVSoundInfo::TextSet{u"Tolvar:", u"Tolvar:12", u"Tolvar:7000", u"Tolvar:999"}));
    EXPECT_TRUE(info.components.empty());
    // The index runs over the modules in text order. Entry 1 ends in 12 and gives 12, entry 0 has
    // a prefix with no number behind it and gives 0, and index 9 lies past the four entries and
    // gives 0 as well.
    EXPECT_EQ(info.GetComponentTypeId(1), 12);
    EXPECT_EQ(info.GetComponentTypeId(0), 0);
    EXPECT_EQ(info.GetComponentTypeId(9), 0);

    PresetTreeDocument bare;
    ASSERT_TRUE(ParseText(bare.document, "<tv-instrument-chunk/>"));
    // Without a metadata element the call fails and leaves the name read before untouched.
    EXPECT_FALSE(info.ReadPresetMetadata(bare));
    EXPECT_EQ(info.name, u"Solo");

    std::u16string text = u"12";
    AddProductPrefix(text);
    EXPECT_EQ(text, u"Tolvar:12");
    // A second call must not add the prefix again, so texts that already carry it can be passed
    // in.
    AddProductPrefix(text);
    EXPECT_EQ(text, u"Tolvar:12");
    StripProductPrefix(text);
    EXPECT_EQ(text, u"12");
}
