// Tags on the library's items, the user's preset order under a tag, and the browser's result lists.

#include "tests/presets/browser/BrowserTestSupport.h"

#include "presets/browser/BrowserResults.h"
#include "presets/browser/PresetOrder.h"

namespace {

using namespace BrowserTest;
using namespace MV::PM::MGR;
namespace DB = MV::DB;

// Checks tagging, preset order numbers and result lists against a store that LibraryFixture starts
// for each test. Preset makes an item, the manager tags it, and its order number is kept as an
// attribute whose key is built from the tag text. Tag and number are separate: an item can hold a
// number under a tag it was never given, or a tag without a number, which reads as -1. Queries
// collect items into TV4BrowserQueryResults by name or by number. The last two tests need no
// store.
class BrowserTagsTest : public LibraryFixture {
protected:
    DB::Item Preset(const std::u16string& name) {
        const DB::Item item = manager->GetOrCreateItem(MakeTV4RackPresetUrl(name));
        item.SetValue(DB::AttributeRef(ItemKey::Name), DB::AttributeValue(name));
        item.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"RP://"));
        return item;
    }
    // Sorted, so that comparisons do not depend on the order in which the store returns the tags.
    static std::vector<std::u16string> Tags(DB::Item item) {
        const auto tags = item.GetTags();
        std::vector<std::u16string> out(tags.begin(), tags.end());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::u16string> Names(const TV4BrowserQueryResults& results) {
        std::vector<std::u16string> out;
        for (const auto& entry : results.Entries())
            out.push_back(Name(entry.item));
        return out;
    }
};

TEST_F(BrowserTagsTest, AssignGivesEveryLevelAndAnOrderNumberUnderThePathOnly) {
    const DB::Item item = Preset(u"Warmth");
    // The -1 asks for the next number under the path, which is 0 here because no item has one yet.
    manager->AssignTag(item, Path(u"Amps", u"Clean", u"Warm"), true, false, false, -1);
    EXPECT_EQ(Tags(item), (std::vector<std::u16string>{u"RP://Amps", u"RP://Amps\tClean", u"RP://Amps\tClean\tWarm"}));
    EXPECT_EQ(GetItemIntAttribute(item, Path(u"Amps", u"Clean", u"Warm")), 0);
    // The level above carries its tag but no number. That reads as -1, so 0 stays a real first
    // place.
    EXPECT_EQ(GetItemIntAttribute(item, Path(u"Amps", u"Clean")), -1);

    std::vector<std::u16string> level2;
    manager->GetItemTagsAtLevel(item, level2, 2);
    EXPECT_EQ(level2, (std::vector<std::u16string>{u"Clean"}));
}

TEST_F(BrowserTagsTest, UnassignModesReachTheirNeighbours) {
    const DB::Item item = Preset(u"Edge");
    manager->AddTagToHierarchy(Path(u"Amps", u"Clean", u"Warm"), false, false, true);
    manager->AssignTag(item, Path(u"Amps", u"Clean", u"Warm"), false, false, false, -1);

    int signals = 0;
    const auto connection = manager->itemsChanged.Connect([&] { ++signals; });
    // Not carried: nothing removed, nothing told.
    EXPECT_FALSE(manager->UnassignTag(item, Path(u"FX"), UnassignMode::Alone, true, true, false));
    // Below: the path and what is under it, the first level stays.
    EXPECT_TRUE(manager->UnassignTag(item, Path(u"Amps", u"Clean"), UnassignMode::Below, true, true, false));
    EXPECT_EQ(Tags(item), (std::vector<std::u16string>{u"RP://Amps"}));
    EXPECT_EQ(signals, 1);

    // Above, for a path it does not carry: the ancestor goes, but the answer is false and nobody is told.
    EXPECT_FALSE(manager->UnassignTag(item, Path(u"Amps", u"Clean"), UnassignMode::Above, true, true, false));
    // So a false answer does not promise an unchanged item: it speaks for the given path alone.
    EXPECT_TRUE(Tags(item).empty());
    EXPECT_EQ(signals, 1);
}

TEST_F(BrowserTagsTest, ReassignKeepsTheOrderNumber) {
    const DB::Item a = Preset(u"A");
    const DB::Item b = Preset(u"B");
    manager->AssignTag(a, Path(u"Old"), false, false, false, 5);
    // b takes 0 under New, so a number appended for a would be 1. The 5 found below can therefore
    // only have come over from Old.
    manager->AssignTag(b, Path(u"New"), false, false, false, -1);
    EXPECT_TRUE(manager->ReassignTag(a, Path(u"Old"), Path(u"New"), UnassignMode::Alone, true, false));
    EXPECT_EQ(GetItemIntAttribute(a, Path(u"New")), 5);
    EXPECT_EQ(GetItemIntAttribute(a, Path(u"Old")), -1);
    EXPECT_FALSE(a.HasTag(u"RP://Old"));
    EXPECT_FALSE(manager->ReassignTag(a, Path(u"Old"), Path(u"New"), UnassignMode::Alone, true, false));
}

TEST_F(BrowserTagsTest, OrderNumbersAppendPastTheLargestAndCopyBetweenItems) {
    const DB::Item a = Preset(u"A");
    const DB::Item b = Preset(u"B");
    const DB::Item c = Preset(u"C");
    const DB::Item d = Preset(u"D");
    const DB::TagPath clean = Path(u"Clean");
    EXPECT_TRUE(SetItemIntAttribute(a, clean, 0, false));
    EXPECT_TRUE(SetItemIntAttribute(b, clean, 1, false));
    EXPECT_TRUE(SetItemIntAttribute(c, clean, 7, false));
    EXPECT_FALSE(SetItemIntAttribute(c, clean, 7, false));
    AppendPresetOrderNumber(d, clean);
    // The largest number is 7, so d gets 7 + 1 = 8; the gap from 2 to 6 is not filled.
    EXPECT_EQ(GetItemIntAttribute(d, clean), 8);
    EXPECT_TRUE(IsPresetOrderNumberUsed(clean, 7));
    EXPECT_FALSE(IsPresetOrderNumberUsed(clean, 2));

    // A number written as text is none, and copies as 0.
    a.SetValue(MakePresetOrderKey(u"RP://Lead"), DB::AttributeValue(u"three"));
    EXPECT_EQ(GetItemIntAttribute(a, u"RP://Lead"), -1);
    PresetOrderTable orders;
    CopyItemAttributes(a, orders);
    EXPECT_EQ(orders, (PresetOrderTable{{u"RP://Clean", 0}, {u"RP://Lead", 0}}));
    const DB::Item e = Preset(u"E");
    EXPECT_TRUE(SetItemPresetOrders(e, orders));
    EXPECT_FALSE(SetItemPresetOrders(e, orders));
    // What reads as no number on a has become a real 0 on e, having passed through the table as 0.
    EXPECT_EQ(GetItemIntAttribute(e, u"RP://Lead"), 0);
    // The key keeps ':' out of the attribute path; a short text is used as it is.
    EXPECT_EQ(MakePresetOrderKey(u"RP://Clean").GetName(), u"__PRESET_ORDERING=RP.//Clean");
    EXPECT_EQ(MakePresetOrderKey(u"RP").GetName(), u"__PRESET_ORDERING=RP");
    EXPECT_EQ(TagTextOfPresetOrderKey(u"__PRESET_ORDERING=RP.//Clean"), u"RP://Clean");
}

TEST_F(BrowserTagsTest, StoredOrderListsOneItemPerNumberInAscendingOrder) {
    const DB::Item a = Preset(u"A");
    const DB::Item b = Preset(u"B");
    const DB::Item c = Preset(u"C");
    (void)SetItemIntAttribute(a, u"RP://Clean", 4, false);
    (void)SetItemIntAttribute(b, u"RP://Clean", 1, false);
    (void)SetItemIntAttribute(c, u"RP://Clean", 4, false);
    TV4BrowserQueryResults results;
    EXPECT_FALSE(manager->ReadPresetOrder(u"RP://Empty", results));
    ASSERT_TRUE(manager->ReadPresetOrder(u"RP://Clean", results));
    ASSERT_EQ(results.Size(), 2u);
    EXPECT_EQ(results[0].item, b);
    // a and c share the number 4, and one item is listed for it: a, created first. Hence two
    // entries for three numbered items.
    EXPECT_EQ(results[1].item, a);

    TV4BrowserQueryResults order;
    // ApplyPresetOrdering takes the tag from the list itself and numbers the entries by position,
    // so the stored 4, 1, 4 give way to c 0, a 1, b 2.
    order.SetTagText(u"RP://Clean");
    order.Append(c);
    order.Append(a);
    order.Append(b);
    std::u16string changed;
    const auto connection = manager->orderingChanged.Connect([&](const std::u16string& t) { changed = t; });
    manager->ApplyPresetOrdering(order, true);
    EXPECT_EQ(changed, u"RP://Clean");
    EXPECT_EQ(GetItemIntAttribute(c, u"RP://Clean"), 0);
    EXPECT_EQ(GetItemIntAttribute(a, u"RP://Clean"), 1);
    EXPECT_EQ(GetItemIntAttribute(b, u"RP://Clean"), 2);
}

TEST_F(BrowserTagsTest, ResultListsByNameAndByOrder) {
    const DB::Item b = Preset(u"Bravo");
    const DB::Item a = Preset(u"Alpha");
    const DB::Item c = Preset(u"Charlie");
    const DB::Item d = Preset(u"Delta");
    for (const DB::Item item : {b, a, c, d})
        manager->AssignTag(item, Path(u"Clean"), false, false, false, 0);
    (void)SetItemIntAttribute(d, u"RP://Clean", 0, false);
    (void)SetItemIntAttribute(c, u"RP://Clean", 1, false);
    // All four were assigned with number 0. Without the key, a and b stay tagged but unnumbered,
    // while d keeps 0 and c has 1.
    a.RemoveKey(MakePresetOrderKey(u"RP://Clean"));
    b.RemoveKey(MakePresetOrderKey(u"RP://Clean"));
    const DB::Item other = Preset(u"Echo");
    manager->AssignTag(other, Path(u"Lead"), false, false, false, -1);

    TV4BrowserQueryResults results;
    EXPECT_EQ(QueryTagPath(Path(u"Clean"), results, ResultSort::NameAscending), 4);
    EXPECT_EQ(results.GetTagText(), u"RP://Clean");
    EXPECT_EQ(Names(results), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie", u"Delta"}));
    results.Clear();
    (void)QueryTagPath(Path(u"Clean"), results, ResultSort::NameDescending);
    EXPECT_EQ(Names(results), (std::vector<std::u16string>{u"Delta", u"Charlie", u"Bravo", u"Alpha"}));
    // The numbered ones first by number, the rest after in item order.
    results.Clear();
    (void)QueryTagPath(Path(u"Clean"), results, ResultSort::PresetOrder);
    // Delta has 0 and Charlie 1; Bravo and Alpha have none and follow as they were created. The
    // names equal the descending list above, so the order fields checked next show the numbers at
    // work.
    EXPECT_EQ(Names(results), (std::vector<std::u16string>{u"Delta", u"Charlie", u"Bravo", u"Alpha"}));
    EXPECT_EQ(results[0].order, 0);
    EXPECT_EQ(results[3].order, -1);
    // A tag without an order keeps the item order; nothing found gives nothing in any mode.
    results.Clear();
    EXPECT_EQ(QueryTagPath(Path(u"Nothing"), results, ResultSort::PresetOrder), 0);
    EXPECT_TRUE(results.Empty());

    EXPECT_TRUE(manager->RackPresetNameExists(u"Alpha"));
    EXPECT_FALSE(manager->RackPresetNameExists(u"alpha"));
    const DB::Item component = manager->GetOrCreateItem(u"TV3://ComponentPreset/Delay\tSlap");
    component.SetValue(DB::AttributeRef(ItemKey::Name), DB::AttributeValue(u"Slap"));
    component.SetValue(DB::AttributeRef(ItemKey::ItemType), DB::AttributeValue(u"CP://"));
    EXPECT_FALSE(manager->RackPresetNameExists(u"Slap"));
}

TEST_F(BrowserTagsTest, TagListTexts) {
    std::u16string out = u"untouched";
    manager->AddTagToList(u"a", u"a", out);
    // A tag already in the list leaves the output string alone, so a caller must not take it for
    // the resulting list then.
    EXPECT_EQ(out, u"untouched");
    manager->AddTagToList(u"b", u"a\t+\tc", out);
    EXPECT_EQ(out, u"a\t+\tb\t+\tc");
    std::set<std::u16string> pieces;
    manager->SplitTagList(u"", pieces);
    // Empty text gives one empty piece, not an empty set.
    EXPECT_EQ(pieces, (std::set<std::u16string>{u""}));

    DB::QueryTerm term;
    (void)TV4BrowserManager::BuildTagQuery(term, DB::TagPath(), false);
    // With an empty path the flag decides: false leaves the term at kind 0, true makes it one of
    // kind All.
    EXPECT_EQ(term.kind, 0);
    (void)TV4BrowserManager::BuildTagQuery(term, DB::TagPath(), true);
    EXPECT_EQ(term.kind, static_cast<int>(DB::TermKind::All));
}

TEST(BrowserQueryResultsTest, MoveEntryShiftsTheOnesBetween) {
    TV4BrowserQueryResults results;
    for (int i = 0; i < 5; ++i)
        results.Append(DB::Item(i));
    const auto items = [&] {
        std::vector<int> out;
        for (const auto& e : results.Entries())
            out.push_back(e.item.Row());
        return out;
    };
    // The second argument is the index the entry ends at: 0 lands at index 3, and 1, 2 and 3 each
    // move one place forward.
    results.MoveEntry(0, 3);
    EXPECT_EQ(items(), (std::vector<int>{1, 2, 3, 0, 4}));
    results.MoveEntry(3, 0);
    EXPECT_EQ(items(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Neither a move onto itself nor a source index past the end, 9 of 5 entries, changes the
    // list.
    results.MoveEntry(2, 2);
    results.MoveEntry(9, 0);
    EXPECT_EQ(items(), (std::vector<int>{0, 1, 2, 3, 4}));

    // -1 means no number and sorts last although it is the smallest value: rows 1, 2, 3 with -1,
    // 3, 0 come out as 3, 2, 1.
    TV4BrowserQueryResults::Entry entries[] = {{DB::Item(1), -1}, {DB::Item(2), 3}, {DB::Item(3), 0}};
    TV4BrowserQueryResults sorted;
    for (const auto& e : entries)
        sorted.Append(e.item, e.order);
    sorted.SortByOrderNumber();
    EXPECT_EQ(sorted[0].item, DB::Item(3));
    EXPECT_EQ(sorted[2].item, DB::Item(1));
}

TEST(QueryCallbackTest, SimpleCallbackAnswersEmptyUntilGivenAResult) {
    DB::Query::SimpleCallback callback;
    // GetWorker() can be used before a result has arrived: it answers as an empty list, with -1
    // for not found.
    EXPECT_EQ(callback.GetWorker().GetCount(), 0);
    EXPECT_EQ(callback.GetWorker().GetAt(0), -1);
    EXPECT_EQ(callback.GetWorker().IndexOf(5), -1);
    auto first = std::make_shared<DB::Query::Vector::EmptyWorker>();
    // A weak pointer watches without owning. The worker is moved into the callback, since a strong
    // pointer kept here would hold it alive; once the second result replaces it, no owner is left.
    const std::weak_ptr<DB::Query::Vector::Worker> watch = first;
    callback.OnResult(std::move(first));
    callback.OnResult(std::make_shared<DB::Query::Vector::EmptyWorker>());
    EXPECT_TRUE(watch.expired());
}

} // namespace
