// The store's items, values, tags and sets, and what survives a commit and a new open.

#include "presets/store/AttributeStore.h"
#include "presets/store/StoreTables.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using namespace MV::DB;
using StoreTest::StoreFixture;

std::vector<std::u16string> Texts(const SharedList<std::u16string>& list) {
    return list.Items();
}

// Adds nothing to the shared fixture except a suite name of its own.
class AttributeStoreTest : public StoreFixture {};

TEST_F(AttributeStoreTest, ANewFileHoldsOnlyItsVersionRow) {
    EXPECT_FALSE(Store().IsReadOnly());
    EXPECT_TRUE(Store().GetMessage().empty());
    Store().Open(u"Other", u"/nonexistent/tv4db", false); // a second open changes nothing
    EXPECT_FALSE(Store().IsReadOnly());
    EXPECT_TRUE(Store().GetMessage().empty());
    // The store is closed first so that SQLite reads the finished file through a connection of its
    // own, without the store's tables in between.
    Store().Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Row, Value, Name, Debug FROM Version", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 0);
    EXPECT_EQ(sqlite3_column_int(s, 1), 9);
    // The name is stored as UTF-16 bytes in a blob, so the byte count is halved to get the number
    // of characters.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(sqlite3_column_blob(s, 2)),
                             static_cast<std::size_t>(sqlite3_column_bytes(s, 2)) / 2),
              StoreTest::kOwner);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), "Tolvar 4");
    // A second step that finds no row proves that the version row is the only one.
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_stmt* count = nullptr;
    // One sum covers five tables: counts cannot be negative, so a total of 0 means that each of
    // them is empty.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT count(*) FROM Items) + (SELECT count(*) FROM Attributes) + "
                                 "(SELECT count(*) FROM PropertyMap) + (SELECT count(*) FROM Sets) + "
                                 "(SELECT count(*) FROM DeadItems)",
                                 -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    // Leaves the store open again, as the fixture had it when the test began.
    OpenStore();
}

// Fills the store with text, integer, date, list, tag, set and deleted rows, then compares the
// tables before and after a reopen field by field. A row number that shifted on the way would
// break the references between the tables, so equality of rows matters as much as equality of
// content.
TEST_F(AttributeStoreTest, EverythingComesBackAfterCommitAndReopen) {
    const AttributeRef url(u"URL");
    const AttributeRef name(u"Name");
    const AttributeRef rating(u"Rating");
    const AttributeRef date(u"Date Modified");
    const AttributeRef styles(u"Sound:Styles");
    std::vector<Item> items;
    for (int i = 0; i < 5; ++i) {
        const Item item(ValueRef(url, StoreTest::U16("TV4://RackPreset/sound" + std::to_string(i)), false));
        item.SetValue(name, AttributeValue(StoreTest::U16("Sound " + std::to_string(i))));
        item.SetValue(rating, AttributeValue(std::int32_t{i}));
        item.SetValue(date, AttributeValue(DateTime::FromJulianDay(2460000 + i, 1234)));
        item.SetValue(styles, AttributeValue(TextList({u"Rock", u"Blues"})));
        item.AddTag(u"RP://Amps");
        // Items 0, 2 and 4 get Clean, items 1 and 3 get hard rock.
        item.AddTag(i % 2 ? u"hard rock" : u"Clean");
        items.push_back(item);
    }
    // Rock is given twice but kept once, at its first place, which gives the three members
    // expected after the reopen.
    SetRef(u"Genres").SetMembers({u"Rock", u"Jazz", u"Rock", u"Pop"});
    // The order of these two deletions matters: row 1 is freed before row 3, and the new items at
    // the end must take them in that order.
    Store().DeleteItem(items[1]);
    Store().DeleteItem(items[3]);
    ASSERT_TRUE(Store().Commit());
    // A copy by value, because the reopen below loads the tables anew and a reference would not
    // keep the old state.
    const StoreTables before = *Store().Tables();

    Reopen();
    ASSERT_FALSE(Store().IsReadOnly());
    // Taken only after the reopen, so that it refers to the newly loaded tables.
    const StoreTables& after = *Store().Tables();
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.tags, before.tags);
    EXPECT_EQ(after.valueRows, before.valueRows);
    EXPECT_EQ(after.categories, before.categories);
    EXPECT_EQ(after.keys, before.keys);
    EXPECT_EQ(after.strings, before.strings);
    EXPECT_EQ(after.integers, before.integers);
    EXPECT_EQ(after.dateTimes, before.dateTimes);
    EXPECT_EQ(after.stringLists, before.stringLists);
    EXPECT_EQ(after.listValues, before.listValues);
    EXPECT_EQ(after.sets, before.sets);
    EXPECT_EQ(after.deadItems, before.deadItems);

    // And through the interface: the values, their order and the dead rows handed out first in, first out.
    EXPECT_EQ(Texts(items[2].GetTags()), (std::vector<std::u16string>{u"RP://Amps", u"Clean"}));
    // The handles in items were made before the reopen and still work, because each row came back
    // under its old number.
    EXPECT_EQ(items[2].GetValue(rating).Read().GetInteger(), 2);
    EXPECT_EQ(items[4].GetValue(date).Read().GetDateTime(), DateTime::FromJulianDay(2460004, 1234));
    EXPECT_EQ(Texts(items[4].GetValue(styles).Read().GetList()), (std::vector<std::u16string>{u"Rock", u"Blues"}));
    EXPECT_EQ(Texts(Store().FindSet(u"Genres").GetMembers()), (std::vector<std::u16string>{u"Rock", u"Jazz", u"Pop"}));
    EXPECT_TRUE(Store().HasItem(ValueRef(url, u"TV4://RackPreset/sound2", true)));
    EXPECT_EQ(Item(ValueRef(url, u"TV4://RackPreset/new", false)), items[1]);
    EXPECT_EQ(Item(ValueRef(url, u"TV4://RackPreset/newer", false)), items[3]);
    // Both dead rows are used up by now, so the item goes behind rows 0 to 4 and becomes row 5.
    EXPECT_EQ(Item(ValueRef(url, u"TV4://RackPreset/newest", false)).Row(), 5);
}

// Content is stored once and referred to by row number, so equal references mean equal rows. The
// test follows those numbers from value rows to text rows, list rows and their users.
TEST_F(AttributeStoreTest, ValueRowsAreSharedAndFoundAgain) {
    const AttributeRef genre(u"Genre");
    const AttributeRef style(u"Style");
    const ValueRef text(genre, AttributeValue(u"Rock"));
    const ValueRef list(genre, AttributeValue(TextList({u"Rock", u"Pop"})));
    const StoreTables& t = *Store().Tables();
    // The same content gives the same row; a list in another order is another row.
    EXPECT_EQ(ValueRef(genre, AttributeValue(u"Rock")), text);
    EXPECT_EQ(ValueRef(genre, AttributeValue(TextList({u"Rock", u"Pop"}))), list);
    EXPECT_NE(ValueRef(genre, AttributeValue(TextList({u"Pop", u"Rock"}))), list);
    EXPECT_EQ(ValueRef(genre, AttributeValue(DateTime{42})), ValueRef(genre, AttributeValue(DateTime{42})));
    // One text row for the text alone, inside a list and under another attribute.
    const ValueRef other(style, AttributeValue(u"Rock"));
    EXPECT_NE(other, text);
    // The text's row number, which the checks below expect wherever Rock is used.
    const std::int32_t rock = t.FindString(u"Rock");
    EXPECT_EQ(t.valueRows[static_cast<std::size_t>(text.Row())].value, rock);
    EXPECT_EQ(t.valueRows[static_cast<std::size_t>(other.Row())].value, rock);
    // Three steps lead to the text: the list's value row names a string list row, and the first
    // entry of that row is the text row of Rock.
    EXPECT_EQ(
        t.stringLists[static_cast<std::size_t>(t.valueRows[static_cast<std::size_t>(list.Row())].value)].values[0],
        rock);
    // Without exact case the first spelling stored is reused.
    EXPECT_EQ(ValueRef(genre, u"ROCK", false), text);
    // With exact case ROCK gets a row of its own. The check without exact case has to come first,
    // while Rock is the only spelling stored.
    EXPECT_NE(ValueRef(genre, u"ROCK", true), text);
    // The empty value is the integer 0.
    EXPECT_EQ(ValueRef(genre, AttributeValue()).Read(), AttributeValue(std::int32_t{0}));
    // A reference to no row reads as the empty value itself, unlike the stored empty value above,
    // which comes back as the integer 0.
    EXPECT_EQ(ValueRef().Read(), AttributeValue());

    // A text and the same text in a list of one item share the list value row and its users.
    const Item a(ValueRef(AttributeRef(u"URL"), AttributeValue(u"a")));
    const Item b(ValueRef(AttributeRef(u"URL"), AttributeValue(u"b")));
    a.SetValue(text);
    b.SetValue(list);
    // The row is found by attribute and text together, so Rock under Style would not be counted
    // here.
    const ListValueRow& pair = t.listValues[static_cast<std::size_t>(t.FindListValue(genre.Row(), rock))];
    // Item a holds the plain text and item b the list of Rock and Pop, yet both are entered as
    // users of the same pair.
    EXPECT_EQ(pair.usedBy, (RowList{a.Row(), b.Row()}));
    EXPECT_EQ(t.strings[static_cast<std::size_t>(rock)].usedBy, (RowList{a.Row(), b.Row()}));
}

TEST_F(AttributeStoreTest, SettingValuesKeepsTheBookkeepingRight) {
    const AttributeRef url(u"URL");
    const AttributeRef rating(u"Rating");
    const ValueRef first(url, u"file:///one", false);
    const Item item(first);
    EXPECT_EQ(item.GetIdentifier(), first);
    const ValueRef three(rating, AttributeValue(std::int32_t{3}));
    item.SetValue(three);
    item.SetValue(three); // the value it holds: no second UsedBy entry
    const StoreTables& t = *Store().Tables();
    // One entry although the value was set twice; a doubled entry would make a single holder look
    // like two.
    EXPECT_EQ(t.valueRows[static_cast<std::size_t>(three.Row())].usedBy, RowList{item.Row()});
    item.RemoveValue(ValueRef(rating, AttributeValue(std::int32_t{4}))); // not held: nothing
    EXPECT_EQ(t.valueRows[static_cast<std::size_t>(three.Row())].usedBy, RowList{item.Row()});

    // A new location of an item identified by its location moves the identifier, in the value's place.
    const ValueRef moved(url, u"file:///two", false);
    item.SetValue(moved);
    EXPECT_EQ(item.GetIdentifier(), moved);
    EXPECT_TRUE(Store().HasItem(moved));
    EXPECT_FALSE(Store().HasItem(first));
    // The new location stands first, where the old one was, and the rating keeps its place behind
    // it.
    EXPECT_EQ(item.GetValues().Items(), (std::vector<ValueRef>{moved, three}));
    // The old location's row stays in the table but must lose its user, or it would still lead to
    // this item.
    EXPECT_TRUE(t.valueRows[static_cast<std::size_t>(first.Row())].usedBy.empty());

    // A value held by exactly one item finds that item even when it is not the identifier.
    EXPECT_EQ(Item(three), item);
    EXPECT_EQ(Store().GetUsedValues(rating).Items(), std::vector<ValueRef>{three});
    item.RemoveKey(rating);
    EXPECT_TRUE(Store().GetUsedValues(rating).empty());
    // Gives the item a value again, so that the deletion has a user entry to take back.
    item.SetValue(three);
    Store().DeleteItem(item);
    // The second deletion must do nothing. A row listed as dead twice would be handed out to two
    // new items.
    Store().DeleteItem(item);
    EXPECT_TRUE(Store().GetUsedValues(rating).empty());
    EXPECT_EQ(t.deadItems.size(), 1u);
    EXPECT_FALSE(item.GetIdentifier().IsValid());
}

TEST_F(AttributeStoreTest, AttributePathsMakeCategoriesButNameOneAttribute) {
    const AttributeRef leaf(u"Top:Mid:Leaf");
    const StoreTables& t = *Store().Tables();
    // The attribute's own name is not a category, so three parts make two rows. The checks below
    // index both, so a wrong count ends the test here.
    ASSERT_EQ(t.categories.size(), 2u);
    EXPECT_EQ(t.categories[0], (CategoryRow{-1, u"Top"}));
    // The first field is the parent's index: Mid points to Top at 0, and Top has -1 because it has
    // no parent.
    EXPECT_EQ(t.categories[1], (CategoryRow{0, u"Mid"}));
    // An empty part between two colons is dropped, so the path is the same as before and adds no
    // category.
    EXPECT_EQ(AttributeRef(u"Top::Mid:Leaf"), leaf);
    EXPECT_EQ(t.categories.size(), 2u);
    // The last part alone decides which attribute is meant. The unknown category is still added,
    // which raises the count from 2 to 3.
    EXPECT_EQ(AttributeRef(u"Other:Leaf"), leaf);
    EXPECT_EQ(t.categories.size(), 3u);
    EXPECT_EQ(leaf.GetName(), u"Leaf");
    EXPECT_EQ(SplitKeyPath(u":Top:Leaf"), (std::vector<std::u16string>{u"Top", u"Leaf"}));
    EXPECT_TRUE(SplitKeyPath(u"").empty());
}

TEST_F(AttributeStoreTest, TagsAndSetsCompareTextsExactly) {
    const Item item(ValueRef(AttributeRef(u"URL"), AttributeValue(u"x")));
    item.AddTag(u"Rock");
    item.AddTag(u"Rock");
    EXPECT_TRUE(item.HasTag(u"Rock"));
    EXPECT_FALSE(item.HasTag(u"rock")); // and leaves the tag row behind
    // Asking for a tag is not a pure read: the query above added a row for rock, though no item
    // holds it.
    EXPECT_NE(Store().Tables()->FindTag(u"rock"), kNoRow);
    EXPECT_EQ(Texts(item.GetTags()), std::vector<std::u16string>{u"Rock"});
    // Removing the other spelling must leave Rock in place; the next line removes the real one.
    item.RemoveTag(u"rock");
    item.RemoveTag(u"Rock");
    EXPECT_TRUE(item.GetTags().empty());

    // FindSet only looks and gives an invalid reference, while building a SetRef from a name makes
    // the set, or finds it the second time.
    EXPECT_FALSE(Store().FindSet(u"Moods").IsValid());
    const SetRef moods(u"Moods");
    EXPECT_EQ(SetRef(u"Moods").Row(), moods.Row());
    moods.AddMember(u"Dark");
    moods.AddMember(u"Warm");
    moods.AddMember(u"Dark");
    // The spelling differs in case, so no member is removed.
    moods.RemoveMember(u"dark");
    EXPECT_EQ(Texts(moods.GetMembers()), (std::vector<std::u16string>{u"Dark", u"Warm"}));
    moods.RemoveMember(u"Dark");
    EXPECT_EQ(Texts(moods.GetMembers()), std::vector<std::u16string>{u"Warm"});
}

// Runs without the fixture, because it needs the shared store closed. The first check stops the
// test if an earlier one left it open.
TEST(AttributeStoreClosed, AnswersNothingAndCrashesNot) {
    AttributeStore& store = AttributeStore::Instance();
    ASSERT_FALSE(store.IsOpen());
    EXPECT_FALSE(AttributeRef(u"Name").IsValid());
    EXPECT_FALSE(Item(ValueRef(AttributeRef(0), AttributeValue(u"x"))).IsValid());
    // A bare row number can be wrapped without a store, and reading through it gives an empty
    // list.
    EXPECT_TRUE(Item(3).GetTags().empty());
    // With no store open there is nothing to save, which counts as success.
    EXPECT_TRUE(store.Commit());
}

} // namespace
