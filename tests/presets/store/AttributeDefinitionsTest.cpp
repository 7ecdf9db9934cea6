// Reading the attribute definition files into the tables and the store's sets.

#include "presets/store/AttributeDefinitions.h"
#include "gp/system/UserMessages.h"
#include "presets/store/SoundDatabase.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace MV::DB;
using StoreTest::U16;

// FromDefault is named in no other file, so its presence or absence in the tables tells whether
// Default.vad was read.
constexpr const char* kDefault = R"(<varn2-attribute-definition version="110"><attributes>
  <set name="FromDefault"><attribute name="x"/></set>
</attributes></varn2-attribute-definition>)";

// Each element stands for one case of the reader, such as derived sets, a scope with a hidden
// member, a list with foreign platforms, an empty name and a repeat, and one whole tree beside
// four that give no entry. The tests lean on these exact names and counts.
constexpr const char* kUser = R"(<varn2-attribute-definition version="105"><attributes>
  <set name="Makers" derive-from="Vendor"><attribute name="ignored"/></set>
  <set derive-from="Components" select="multi" query="and" sort="yes" allow-edit="no"/>
  <set derive-from="Mood"/>
  <sets apply-to="Effects">
    <set name="Hidden" hide="yes"/>
    <set name="Shown"/>
  </sets>
  <set name="Genres" select="exclusive">
    <attribute name="Rock"/><attribute name="Jazz" platform="Mac"/><attribute name="Pop" platform="Windows"/>
    <attribute name=""/><other name="Folk"/><attribute name="Rock"/>
  </set>
  <set/>
  <tree name="Good"><pair><first name="A"/><second name="B"/></pair></tree>
  <tree name="BadChild"><pair><first name="A"/><third name="C"/></pair></tree>
  <tree name="EmptyPair"><pair/></tree>
  <tree name="NoPairs"/>
  <tree><pair><first name="A"/></pair></tree>
</attributes></varn2-attribute-definition>)";

// Genres is defined a second time, with another mode and other members, to show which file wins
// for the definition and which for the store's members.
constexpr const char* kDebug = R"(<varn2-attribute-definition version="101"><attributes>
  <set name="Genres" select="multi"><attribute name="Blues"/></set>
</attributes></varn2-attribute-definition>)";

class AttributeDefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write("Default.vad", kDefault);
        Write("User.vad", kUser);
        Write("Debug.vad", kDebug);
        MV::GP::FilePath folder;
        folder.SetDirectory(U16(folder_.Path() + "/"), true);
        (void)InitSoundDatabase(kSoundDatabaseOwner, MV::GP::FilePath(U16(folder_.Path() + "/tv4db")), folder, folder,
                                false);
    }
    // The store is one shared instance, so it is closed after each test. The member folder_ is
    // destroyed only after TearDown has run.
    void TearDown() override { ExitSoundDatabase(); }
    // Truncation lets a test replace a file that SetUp wrote. The stream is a temporary that
    // closes at the end of the statement, before any loader opens the file.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_.Path() + "/" + name, std::ios::trunc) << text;
    }
    static std::vector<std::u16string> Members(std::u16string_view set) {
        return AttributeStore::Instance().FindSet(set).GetMembers().Items();
    }
    StoreTest::TempFolder folder_;
};

TEST_F(AttributeDefinitionsTest, ReadsSetsScopesAndTreesAsWritten) {
    LoadAttributeDefinitions(true);
    const AttributeDefinitionTables& t = GetAttributeDefinitions();
    EXPECT_FALSE(t.definitions.contains(u"FromDefault")); // Default.vad skipped
    // A derived set is keyed by what it derives from and leaves the store's members alone.
    const AttributeDefinition& makers = t.definitions.at(u"Vendor");
    EXPECT_EQ(makers.name, u"Makers");
    EXPECT_EQ(makers.sourceKind, 1);
    // The element lists a member named "ignored", yet no store set is made for it.
    EXPECT_FALSE(AttributeStore::Instance().FindSet(u"Vendor").IsValid());
    const AttributeDefinition& components = t.definitions.at(u"Components");
    // The options arrive as numbers and flags: "multi" gives select mode 2, "and" gives query mode
    // 1, and "no" clears allowEdit.
    EXPECT_EQ(components.sourceKind, 2);
    EXPECT_EQ(components.selectMode, 2);
    EXPECT_EQ(components.queryMode, 1);
    EXPECT_TRUE(components.sort);
    EXPECT_FALSE(components.allowEdit);
    EXPECT_TRUE(t.definitions.at(u"Mood").unresolved);
    // Scopes: a hidden set records its scope but is not listed in it.
    EXPECT_EQ(t.scopeSets.at(u"Effects"), std::set<std::u16string>{u"Shown"});
    EXPECT_EQ(t.setScopes.at(u"Hidden"), std::set<std::u16string>{u"Effects"});
    EXPECT_FALSE(t.topLevelSets.contains(u"Shown"));
    EXPECT_TRUE(t.topLevelSets.contains(u"Genres"));
    // The first definition of a key stays; Debug.vad's members still replace the store's.
    EXPECT_EQ(t.definitions.at(u"Genres").selectMode, 0);
    // User.vad's "exclusive" gives mode 0, where Debug.vad's "multi" would have given 2, so the
    // definition and the members here come from different files.
    EXPECT_EQ(Members(u"Genres"), std::vector<std::u16string>{u"Blues"});
    EXPECT_TRUE(t.userSets.contains(u"Genres"));
    // Of the five trees only Good has a name and a pair with both first and second. A wrong count
    // ends the test before trees[0] is read.
    ASSERT_EQ(t.trees.size(), 1u);
    EXPECT_EQ(t.trees[0].name, u"Good");
    EXPECT_EQ(t.trees[0].second, u"B");
}

TEST_F(AttributeDefinitionsTest, MembersFollowTheListForThisSystem) {
    // A file with a foreign root is skipped, which keeps Debug.vad from replacing the Genres
    // members with Blues.
    Write("Debug.vad", "<nothing/>");
    LoadAttributeDefinitions(false);
    // Jazz drops out as a Mac entry and Pop stays as a Windows one. The empty name, the element
    // called "other" and the second Rock add nothing.
    EXPECT_EQ(Members(u"Genres"), (std::vector<std::u16string>{u"Rock", u"Pop"}));
    EXPECT_EQ(Members(u"FromDefault"), std::vector<std::u16string>{u"x"});
}

TEST_F(AttributeDefinitionsTest, FilesOutsideTheFormatAreSkippedWhole) {
    // Versions 100 and 111 lie just outside the accepted range, since 101, 105 and 110 load in the
    // other tests. Where an entry contains set S, that key would show up if any part of the file
    // were taken.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"NotXml", "<varn2-attribute-definition version=\"110\"><attributes>"},
        {"OtherRoot",
         "<attribute-definition version=\"110\"><attributes><set name=\"S\"/></attributes></attribute-definition>"},
        {"OldVersion", "<varn2-attribute-definition version=\"100\"><attributes><set "
                       "name=\"S\"/></attributes></varn2-attribute-definition>"},
        {"NewVersion", "<varn2-attribute-definition version=\"111\"><attributes><set "
                       "name=\"S\"/></attributes></varn2-attribute-definition>"},
        {"NoVersion",
         "<varn2-attribute-definition><attributes><set name=\"S\"/></attributes></varn2-attribute-definition>"},
        {"EmptyRoot", "<varn2-attribute-definition version=\"110\"/>"},
    };
    for (const auto& file : files) {
        Write("Case.vad", file.text);
        MV::GP::FilePath path(U16(folder_.Path() + "/Case.vad"));
        EXPECT_FALSE(LoadAttributeDefinitionFile(path, false)) << file.name;
        EXPECT_FALSE(GetAttributeDefinitions().definitions.contains(u"S")) << file.name;
    }
}

TEST_F(AttributeDefinitionsTest, UserSetsAreMadeOnlyForNewKeysAndSavedOnRequest) {
    LoadAttributeDefinitions(true);
    // With the file gone, it can only reappear through a save.
    std::filesystem::remove(folder_.Path() + "/User.vad");
    EXPECT_FALSE(CreateUserSet(u"Genres"));
    EXPECT_TRUE(SaveUserAttributeDefinitionsIfChanged());
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/User.vad")); // nothing changed, nothing written
    EXPECT_TRUE(CreateUserSet(u"RP://Amps"));
    AttributeDefinition made;
    // False means that no set was made, yet the existing definition is still handed out through
    // the pointer.
    EXPECT_FALSE(EnsureUserSet(u"RP://Amps", &made));
    EXPECT_EQ(made.user, 1);
    // The member goes straight into the store's set, and the save below still writes it under the
    // new definition.
    SetRef(u"RP://Amps").AddMember(u"RP://Clean");
    EXPECT_TRUE(SaveUserAttributeDefinitionsIfChanged());
    const std::string saved = StoreTest::ReadBytes(folder_.Path() + "/User.vad");
    EXPECT_NE(saved.find("<set name=\"RP://Amps\">"), std::string::npos);
    EXPECT_NE(saved.find("<attribute name=\"RP://Clean\"/>"), std::string::npos);
    EXPECT_TRUE(RemoveUserSetMember(u"RP://Amps", u"RP://Clean"));
    EXPECT_FALSE(RemoveUserSetMember(u"RP://Amps", u"RP://Clean"));
    EXPECT_TRUE(DeleteUserSet(u"RP://Amps"));
    EXPECT_FALSE(DeleteUserSet(u"RP://Amps"));
    EXPECT_TRUE(AttributeStore::Instance().FindSet(u"RP://Amps").IsValid()); // the store's row stays
}

} // namespace

namespace {

TEST_F(AttributeDefinitionsTest, AFailedSaveTellsTheUserAndKeepsWhatWasThere) {
    LoadAttributeDefinitions(true);
    std::u16string message;
    // Older messages are drained first, so the one taken below comes from the failed save.
    while (MV::GP::TakeUserMessage(message)) {
    }
    // User.vad cannot be replaced when a folder stands in its place.
    std::filesystem::remove(folder_.Path() + "/User.vad");
    std::filesystem::create_directory(folder_.Path() + "/User.vad");
    // A folder that holds a file cannot simply be removed or renamed over, and the file shows
    // afterwards that nothing was cleared away.
    std::ofstream(folder_.Path() + "/User.vad/kept") << "kept";
    // Without a change there would be nothing to write, and the save would return true.
    EXPECT_TRUE(CreateUserSet(u"RP://Amps"));
    EXPECT_FALSE(SaveUserAttributeDefinitionsIfChanged());
    ASSERT_TRUE(MV::GP::TakeUserMessage(message));
    EXPECT_EQ(message, u"Your tags could not be saved.\nThe last saved tags are kept.");
    EXPECT_EQ(StoreTest::ReadBytes(folder_.Path() + "/User.vad/kept"), "kept");
}

} // namespace
