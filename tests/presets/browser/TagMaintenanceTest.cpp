// Tags removed, renamed and emptied into another change the hierarchy and every item's tags together.

#include "tests/presets/browser/UpkeepFixture.h"

namespace {

using MV::DB::TagPath;
using UpkeepTest::UpkeepFixture;
using namespace MV::PM::MGR;

TagPath Path(std::u16string_view root, std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {}) {
    TagPath path;
    path.SetRoot(root);
    path.SetFirstLevel(a);
    if (!b.empty()) path.SetSecondLevel(b);
    if (!c.empty()) path.SetThirdLevel(c);
    return path;
}

// Tags live in two places, the hierarchy asked through MV::DB and the tag lists of the items. The
// tests check both after a change, since one could be updated without the other.
class TagMaintenanceTest : public UpkeepFixture {
protected:
    // A component preset item, so that no sound file is looked for, of the given type.
    MV::DB::Item Item(const std::u16string& name, std::u16string_view type = kRackPresetItemType) {
        // The name is part of the address, so tests use a different name for each item they need.
        const MV::DB::Item item = manager->GetOrCreateItem(u"TV3://ComponentPreset/Test\t" + name);
        item.SetValue(MV::DB::AttributeRef(ItemKey::Name), MV::DB::AttributeValue(name));
        item.SetValue(MV::DB::AttributeRef(ItemKey::ItemType), MV::DB::AttributeValue(std::u16string(type)));
        return item;
    }
    // The path enters the hierarchy first and is then assigned to the item. No order number is
    // requested with -1, so tests that depend on it read it back through Order.
    void Tag(MV::DB::Item item, const TagPath& path) {
        (void)MV::DB::AddTagPath(path, true, false);
        manager->AssignTag(item, path, false, false, false, -1);
    }
    int Order(MV::DB::Item item, const TagPath& path) const { return manager->GetOrderNumber(item, path, nullptr); }
    std::vector<int> signals;
    // The handler writes to signals, so the connection is declared after it and is destroyed
    // first.
    MV::GP::ScopedConnection connection;
    // Called after the tags are set up, so that signals holds just what the tested operation
    // sends.
    void Listen() {
        connection = manager->tagLevelChanged.Connect([this](int level) { signals.push_back(level); });
    }
};

TEST_F(TagMaintenanceTest, RemovingATagWithItsSubtagsTakesItOffEveryItem) {
    const MV::DB::Item a = Item(u"A");
    const MV::DB::Item b = Item(u"B");
    Tag(a, Path(u"RP://", u"Amps", u"Clean", u"Crunchy"));
    Tag(b, Path(u"RP://", u"Amps", u"Lead"));
    Tag(b, Path(u"RP://", u"Styles", u"Blues"));
    Listen();
    manager->RemoveTag(Path(u"RP://", u"Amps"), true, true, true, true);
    EXPECT_EQ(TagsOf(a), std::vector<std::u16string>{});
    EXPECT_EQ(TagsOf(b), (std::vector<std::u16string>{u"RP://Styles", u"RP://Styles\tBlues"}));
    // The hierarchy counts one lower than TagPath: Amps is a first level in the path but a root
    // level here, and Clean below it a first level.
    EXPECT_FALSE(MV::DB::IsRootLevelTag(u"Amps", 0));
    EXPECT_FALSE(MV::DB::IsFirstLevelTag(u"Amps", u"Clean", 0));
    EXPECT_FALSE(MV::DB::IsSecondLevelTag(u"Amps", u"Clean", u"Crunchy", 0));
    EXPECT_TRUE(MV::DB::IsFirstLevelTag(u"Styles", u"Blues", 0));
    // Three tags go but one signal comes, carrying the depth of the tag named in the call.
    EXPECT_EQ(signals, std::vector<int>{1});
    // Removing it again is harmless.
    manager->RemoveTag(Path(u"RP://", u"Amps"), true, true, true, false);
    EXPECT_TRUE(MV::DB::IsRootLevelTag(u"Styles", 0));
}

TEST_F(TagMaintenanceTest, RenamingALevelMovesTheSubtagsAndKeepsTheOrderNumbers) {
    const MV::DB::Item a = Item(u"A");
    const MV::DB::Item b = Item(u"B");
    const TagPath crunchy = Path(u"RP://", u"Amps", u"Clean", u"Crunchy");
    Tag(a, crunchy);
    Tag(b, crunchy);
    const int orderA = Order(a, crunchy);
    const int orderB = Order(b, crunchy);
    // With equal numbers the checks after the rename could not tell whether the two items had
    // changed places.
    ASSERT_NE(orderA, orderB);
    Listen();
    // Both paths are given in full and end at the renamed level. Crunchy, one level deeper, is not
    // mentioned and still has to follow.
    manager->RenameTag(Path(u"RP://", u"Amps", u"Clean"), Path(u"RP://", u"Amps", u"Crisp"));
    const TagPath moved = Path(u"RP://", u"Amps", u"Crisp", u"Crunchy");
    for (const MV::DB::Item item : {a, b})
        EXPECT_EQ(TagsOf(item),
                  (std::vector<std::u16string>{u"RP://Amps", u"RP://Amps\tCrisp", u"RP://Amps\tCrisp\tCrunchy"}));
    EXPECT_EQ(Order(a, moved), orderA);
    EXPECT_EQ(Order(b, moved), orderB);
    EXPECT_TRUE(MV::DB::IsSecondLevelTag(u"Amps", u"Crisp", u"Crunchy", 0));
    EXPECT_FALSE(MV::DB::IsFirstLevelTag(u"Amps", u"Clean", 0));
    EXPECT_EQ(signals, std::vector<int>{2});
}

TEST_F(TagMaintenanceTest, RenamesThatNameNoOtherTagOfTheSameDepthChangeNothing) {
    const MV::DB::Item a = Item(u"A");
    Tag(a, Path(u"RP://", u"Amps", u"Clean"));
    const std::vector<std::u16string> before = TagsOf(a);
    Listen();
    manager->RenameTag(Path(u"RP://", u"Amps", u"Clean"), Path(u"RP://", u"Amps", u"Clean")); // its own name
    manager->RenameTag(Path(u"RP://", u"Amps", u"Clean"), Path(u"RP://", u"Crisp"));          // another depth
    manager->RenameTag(TagPath(), TagPath());
    EXPECT_EQ(TagsOf(a), before);
    EXPECT_TRUE(MV::DB::IsFirstLevelTag(u"Amps", u"Clean", 0));
    // A rename that is turned down sends no signal either, so listeners have nothing to refresh.
    EXPECT_TRUE(signals.empty());
}

TEST_F(TagMaintenanceTest, MovingPresetsAppendsThemToTheOtherTag) {
    const MV::DB::Item a = Item(u"A");
    const MV::DB::Item b = Item(u"B");
    const MV::DB::Item c = Item(u"C");
    const TagPath clean = Path(u"RP://", u"Amps", u"Clean");
    const TagPath lead = Path(u"RP://", u"Amps", u"Lead");
    // C is tagged first and holds number 0 in Lead, so the newcomers have to go behind it.
    Tag(c, lead);
    Tag(a, clean);
    Tag(b, clean);
    EXPECT_TRUE(manager->MoveTaggedPresets(clean, lead, true, true));
    EXPECT_TRUE(NamesTagged(clean.ToText()).empty());
    EXPECT_EQ(Order(c, lead), 0);
    // A and B must take 1 and 2, but which gets which is left open; hence the comparison as sets.
    EXPECT_EQ(std::set<int>({Order(a, lead), Order(b, lead)}), std::set<int>({1, 2}));
    // An unknown source tag has nothing to move and counts as success, whereas an empty source
    // path is refused. Neither changes Lead.
    EXPECT_TRUE(manager->MoveTaggedPresets(Path(u"RP://", u"Nothing"), lead, true, true));
    EXPECT_FALSE(manager->MoveTaggedPresets(TagPath(), lead, true, true));
    EXPECT_EQ(NamesTagged(lead.ToText()).size(), 3u);
}

TEST_F(TagMaintenanceTest, UnusedRackTagsGoDeepestFirstAndComponentTagsStay) {
    const MV::DB::Item a = Item(u"A");
    Tag(a, Path(u"RP://", u"Amps"));
    (void)MV::DB::AddTagPath(Path(u"RP://", u"Amps", u"Clean", u"Crunchy"), true, false);
    (void)MV::DB::AddTagPath(Path(u"RP://", u"Styles", u"Blues"), true, false);
    (void)MV::DB::AddTagPath(Path(u"CP://", u"Amps", u"Lead"), true, false);
    Listen();
    // Crunchy has no item and goes first, which leaves Clean without subtags so that it can go
    // too; Blues and Styles follow the same way. Amps stays because A carries it. The signal gives
    // 1, the highest level that lost a tag.
    manager->RemoveUnusedTags(true, true);
    EXPECT_TRUE(MV::DB::IsRootLevelTag(u"Amps", 0));
    EXPECT_FALSE(MV::DB::IsFirstLevelTag(u"Amps", u"Clean", 0));
    EXPECT_FALSE(MV::DB::IsSecondLevelTag(u"Amps", u"Clean", u"Crunchy", 0));
    EXPECT_FALSE(MV::DB::IsRootLevelTag(u"Styles", 0));
    // No item carries this tag, and it shares the name Amps with a rack tag, yet the clean-up
    // leaves it because it belongs to the component tags.
    EXPECT_TRUE(MV::DB::IsFirstLevelTag(u"Amps", u"Lead", 1));
    EXPECT_EQ(signals, std::vector<int>{1});
    // Everything used: nothing goes, and the signal says 3.
    manager->RemoveUnusedTags(true, true);
    EXPECT_TRUE(MV::DB::IsRootLevelTag(u"Amps", 0));
    EXPECT_EQ(signals, (std::vector<int>{1, 3}));
}

} // namespace
