// Queries of every kind and list mode over a small library, their caches, and the order of sorted results.

#include "presets/store/Query.h"
#include "presets/store/StoreCaches.h"
#include "presets/store/StoreTables.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace MV::DB;
using StoreTest::StoreFixture;

// Reads the result by position, so the returned order is the result's own and callers can check
// sorting as well as membership.
std::vector<std::int32_t> Hits(const QueryTerm& term, SharedList<Query::SortKey> keys = {}) {
    const auto result = Query(term, std::move(keys)).Execute();
    std::vector<std::int32_t> items;
    for (std::int32_t i = 0; i < result->GetCount(); ++i)
        items.push_back(result->GetAt(i));
    return items;
}

// The kind is stored as a plain integer, which lets a test pass a number that has no enumerator.
QueryTerm Kind(TermKind kind, std::vector<QueryTerm> children = {}) {
    QueryTerm term;
    term.kind = static_cast<std::int32_t>(kind);
    term.children = SharedList<QueryTerm>(std::move(children));
    return term;
}

// The searched text goes into secondText, and no attribute is set, so the search is not tied to
// one.
QueryTerm AnyText(std::u16string text) {
    QueryTerm term = Kind(TermKind::AnyText);
    term.secondText = std::move(text);
    return term;
}

QueryTerm ListTerm(ListMode mode, std::vector<std::u16string> texts) {
    QueryTerm term = Kind(TermKind::TextList);
    term.attribute = AttributeRef(u"Styles");
    term.listMode = static_cast<std::int32_t>(mode);
    term.textList = TextList(std::move(texts));
    return term;
}

struct Sound {
    const char16_t* name;
    AttributeValue styles;
    std::vector<std::u16string> tags;
};

// Items 0 to 4 in this order; a sixth is made and deleted.
const Sound kSounds[] = {
    {u"Rock Lead", TextList({u"Rock", u"Blues"}), {u"RP://Amps", u"hard rock"}},
    {u"Clean Jazz", TextList({u"Jazz"}), {u"RP://Amps", u"Clean"}},
    {u"Blues Drive", AttributeValue(u"Blues"), {}},
    {u"Ambient Pad", TextList(), {u"Pad"}},
    {u"Pop Mix", TextList({u"Pop", u"Rock", u"Jazz"}), {}},
};

// Rows are handed out in the order of creation, so the five sounds are items 0 to 4 and the
// expected lists can name them by number.
class QueryTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        for (const Sound& sound : kSounds) {
            const Item item = MakeItem(sound.name);
            item.SetValue(AttributeRef(u"Styles"), sound.styles);
            for (const std::u16string& tag : sound.tags)
                item.AddTag(tag);
        }
        // Takes row 5 and frees it at once. Queries must leave that row out, and the next new item
        // gets it.
        Store().DeleteItem(MakeItem(u"Gone"));
    }
    static Item MakeItem(std::u16string_view name) {
        const Item item(ValueRef(AttributeRef(u"URL"), u"file:///" + std::u16string(name), false));
        item.SetValue(AttributeRef(u"Name"), AttributeValue(std::u16string(name)));
        return item;
    }
};

// The term is a function because the parameters are built before SetUp opens the store, and an
// AttributeRef made without an open store is invalid. The call happens inside the test body.
struct QueryCase {
    const char* name;
    std::function<QueryTerm()> term;
    std::vector<std::int32_t> items;
};

class QueryCasesTest : public QueryTest, public ::testing::WithParamInterface<QueryCase> {};

// The vectors are compared with their order, so an unsorted result must come in ascending item
// order.
TEST_P(QueryCasesTest, FindsTheItems) {
    EXPECT_EQ(Hits(GetParam().term()), GetParam().items);
}

// Each case can be checked against kSounds. For example, "lea" finds item 0 through Rock Lead and
// item 1 through Clean, and "JAZ" finds items 1 and 4 through their style lists. Text searches
// ignore case, tag conditions do not. A term without a usable condition gives all five living
// items.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QueryCasesTest,
    ::testing::Values(
        QueryCase{"NoCondition", [] { return QueryTerm(); }, {0, 1, 2, 3, 4}},
        QueryCase{"UnknownKind", [] { return Kind(static_cast<TermKind>(5)); }, {0, 1, 2, 3, 4}},
        QueryCase{"Tag", [] { return QueryTerm(std::u16string(u"RP://Amps")); }, {0, 1}},
        QueryCase{"TagIsExact", [] { return QueryTerm(std::u16string(u"rp://amps")); }, {}},
        QueryCase{"NoSuchTag", [] { return QueryTerm(std::u16string(u"Nothing")); }, {}},
        QueryCase{
            "AllOf",
            [] { return QueryTerm::And(QueryTerm(std::u16string(u"RP://Amps")), QueryTerm(std::u16string(u"Clean"))); },
            {1}},
        QueryCase{"AnyOf",
                  [] { return QueryTerm::Or(QueryTerm(std::u16string(u"Clean")), QueryTerm(std::u16string(u"Pad"))); },
                  {1, 3}},
        QueryCase{"AnyOfNothing", [] { return Kind(TermKind::Any); }, {0, 1, 2, 3, 4}},
        QueryCase{"Not", [] { return Kind(TermKind::Not, {QueryTerm(std::u16string(u"RP://Amps"))}); }, {2, 3, 4}},
        QueryCase{"NotInsideAllOf",
                  [] {
                      // The tag gives items 0 and 1, and the negated Clean takes item 1 away.
                      return QueryTerm::And(QueryTerm(std::u16string(u"RP://Amps")),
                                            Kind(TermKind::Not, {QueryTerm(std::u16string(u"Clean"))}));
                  },
                  {0}},
        QueryCase{"Value", [] { return QueryTerm(AttributeRef(u"Name"), AttributeValue(u"Clean Jazz")); }, {1}},
        QueryCase{"TextInAttribute", [] { return QueryTerm(AttributeRef(u"Name"), std::u16string(u"ro")); }, {0}},
        QueryCase{
            "TextInAttributeLists", [] { return QueryTerm(AttributeRef(u"Styles"), std::u16string(u"JAZ")); }, {1, 4}},
        QueryCase{
            "EmptyTextInAttribute", [] { return QueryTerm(AttributeRef(u"Name"), std::u16string()); }, {0, 1, 2, 3, 4}},
        QueryCase{"TextAnywhere", [] { return AnyText(u"ROC"); }, {0, 4}},
        QueryCase{"TextInTags", [] { return AnyText(u"lea"); }, {0, 1}},
        QueryCase{"ListAny",
                  [] {
                      // One known text is enough: Rock is in the lists of items 0 and 4, and the
                      // unknown text adds nothing.
                      return ListTerm(ListMode::Any, {u"Rock", u"Unknown"});
                  },
                  {0, 4}},
        QueryCase{"ListAll",
                  [] {
                      // Item 0 has only Rock and item 1 only Jazz; item 4 has both, and its extra
                      // Pop does no harm in this mode.
                      return ListTerm(ListMode::All, {u"Rock", u"Jazz"});
                  },
                  {4}},
        QueryCase{"ListAllWithUnknown",
                  [] {
                      // Nobody holds the unknown text, so the demand for all of them fails for
                      // each item.
                      return ListTerm(ListMode::All, {u"Rock", u"Unknown"});
                  },
                  {}},
        // A single text counts as a list of one; a longer list must lie within the texts.
        QueryCase{"ListOnly",
                  [] {
                      // Item 4 has Rock too but also Pop and Jazz, which lie outside the texts.
                      // Item 3's empty list does not count as lying within them.
                      return ListTerm(ListMode::Only, {u"Rock", u"Blues"});
                  },
                  {0, 2}},
        QueryCase{"ListOnlyOne", [] { return ListTerm(ListMode::Only, {u"Jazz"}); }, {1}},
        QueryCase{"ListEmpty", [] { return ListTerm(ListMode::EmptyList, {}); }, {3}},
        QueryCase{"ListEmptyWithTexts", [] { return ListTerm(ListMode::EmptyList, {u"Rock"}); }, {}},
        QueryCase{"ListUnknownMode", [] { return ListTerm(static_cast<ListMode>(7), {u"Rock"}); }, {}},
        QueryCase{"Items",
                  [] {
                      QueryTerm term = Kind(TermKind::Items);
                      // Row 5 is deleted, 99 lies past the end and -4 is negative; these are
                      // dropped without an error.
                      term.itemList = SharedList<std::int32_t>({1, 3, 5, 99, -4});
                      return term;
                  },
                  {1, 3}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

// The two tags bracket the limit. An uncut search of 2000 characters would find neither item, and
// a cut one character shorter would find both.
TEST_F(QueryTest, ALongSearchTextIsCutTo1023Characters) {
    Item(0).AddTag(std::u16string(1023, u'z'));
    Item(1).AddTag(std::u16string(1022, u'z'));
    EXPECT_EQ(Hits(AnyText(std::u16string(2000, u'z'))), std::vector<std::int32_t>{0});
}

TEST_F(QueryTest, ACachedTermGivesItsSetWithinEachUniverse) {
    QueryTerm amps(std::u16string(u"RP://Amps"));
    // A nonzero number makes the query keep the term's result, so the first run below stores items
    // 0 and 1 under 7.
    amps.cacheId = 7;
    EXPECT_EQ(Hits(amps), (std::vector<std::int32_t>{0, 1}));
    // The cache answers from now on, also for items that since gained the tag, until a change empties it.
    Store().Caches()->queryResultCache.Put(7, [] {
        // Six bits cover rows 0 to 5. Items 2 and 4 are wrong on purpose, so a hit from the cache
        // cannot be mistaken for a fresh search.
        ItemBitSet set(6);
        set.Set(2);
        set.Set(4);
        return set;
    }());
    EXPECT_EQ(Hits(amps), (std::vector<std::int32_t>{2, 4}));
    // Pad leaves only item 3, and the cached set does not contain it. The cached result is
    // narrowed to what the earlier condition left, not returned whole.
    EXPECT_EQ(Hits(QueryTerm::And(QueryTerm(std::u16string(u"Pad")), amps)), std::vector<std::int32_t>{});
    EXPECT_EQ(Hits(QueryTerm::And(Kind(TermKind::Not, {QueryTerm(std::u16string(u"Pad"))}), amps)),
              (std::vector<std::int32_t>{2, 4}));
    // Adding a tag empties the cache, so the planted set is gone and the search finds the three
    // real holders.
    Item(3).AddTag(u"RP://Amps");
    EXPECT_EQ(Hits(amps), (std::vector<std::int32_t>{0, 1, 3}));
}

TEST_F(QueryTest, TheTextCacheKeepsOnlyWhatTheLastQuerySearched) {
    (void)Hits(QueryTerm::And(AnyText(u"rock"), QueryTerm::Or(AnyText(u"jazz"), AnyText(u"pad"))));
    // Three texts are searched, so at most three entries may stay. The bound is an upper one and
    // holds even if a search is not needed.
    EXPECT_LE(Store().Caches()->textSearchCache.Size(), 3u);
    (void)Hits(QueryTerm::Or(AnyText(u"rock"), AnyText(u"pop")));
    // Jazz and pad were not searched again and must be gone; keeping them would give more than two
    // entries.
    EXPECT_LE(Store().Caches()->textSearchCache.Size(), 2u);
    (void)Hits(QueryTerm(std::u16string(u"Pad")));
    EXPECT_EQ(Store().Caches()->textSearchCache.Size(), 0u);
}

SharedList<Query::SortKey> By(std::u16string_view attribute, bool descending = false) {
    return SharedList<Query::SortKey>({Query::SortKey(AttributeRef(attribute), AttributeValue(), descending)});
}

// In upper case the names run Ambient, Blues, Clean, Pop, Rock, which are items 3, 2, 1, 4 and 0.
// The item without a name goes before them all.
TEST_F(QueryTest, SortedResultsFollowTheUpperCaseTextsWithoutValuesFirst) {
    // The deleted item's row comes back as an item without a name.
    const Item nameless(ValueRef(AttributeRef(u"URL"), u"file:///nameless", false));
    // The expected lists below name row 5, so the test stops if the item landed elsewhere.
    ASSERT_EQ(nameless.Row(), 5);
    EXPECT_EQ(Hits(QueryTerm(), By(u"Name")), (std::vector<std::int32_t>{5, 3, 2, 1, 4, 0}));
    const auto result = Query(QueryTerm(), By(u"Name", true)).Execute();
    std::vector<std::int32_t> descending;
    for (std::int32_t i = 0; i < result->GetCount(); ++i)
        descending.push_back(result->GetAt(i));
    // The exact mirror of the ascending order, so the nameless item moves to the end.
    EXPECT_EQ(descending, (std::vector<std::int32_t>{0, 4, 1, 2, 3, 5}));
    // IndexOf answers with the position in the result: item 5 stands last, at 5, and item 6 is not
    // in the result.
    EXPECT_EQ(result->IndexOf(5), 5);
    EXPECT_EQ(result->IndexOf(6), -1);
    // An attribute nobody holds keeps item order, mirrored when descending.
    EXPECT_EQ(Hits(QueryTerm(), By(u"Bank")), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Hits(QueryTerm(), By(u"Bank", true)), (std::vector<std::int32_t>{5, 4, 3, 2, 1, 0}));
}

TEST_F(QueryTest, TextsThatDifferOnlyInCaseTieAndKeepItemOrder) {
    const AttributeRef label(u"Label");
    // The text rows are made in the order b, a, A; the items hold A, b, a.
    const ValueRef b(label, AttributeValue(u"b"));
    // The row order is chosen so that it disagrees with the item order. If ties followed the text
    // rows, a would come before A and the result would be 2, 0, 1 instead of 0, 2, 1.
    const ValueRef a(label, AttributeValue(u"a"));
    const ValueRef upperA(label, AttributeValue(u"A"));
    Item(0).SetValue(upperA);
    Item(1).SetValue(b);
    Item(2).SetValue(a);
    // Limits the query to the three labelled items, since those without a label would otherwise
    // sort before them.
    QueryTerm labelled = Kind(TermKind::Items);
    labelled.itemList = SharedList<std::int32_t>({0, 1, 2});
    EXPECT_EQ(Hits(labelled, By(u"Label")), (std::vector<std::int32_t>{0, 2, 1}));
}

TEST_F(QueryTest, AChangedItemIsSortedAgainByItsNewValue) {
    // Besides checking the order, this first run fills the sort cache, so the later runs show
    // whether changes reach it.
    EXPECT_EQ(Hits(QueryTerm(), By(u"Name")), (std::vector<std::int32_t>{3, 2, 1, 4, 0}));
    Item(0).SetValue(AttributeRef(u"Name"), AttributeValue(u"AAA first"));
    EXPECT_EQ(Hits(QueryTerm(), By(u"Name")), (std::vector<std::int32_t>{0, 3, 2, 1, 4}));
    const Item added = MakeItem(u"Bass");
    // Bass falls between Ambient Pad and Blues Drive. It reuses the deleted item's row, so an old
    // rank kept for that row would put it in the wrong place.
    EXPECT_EQ(Hits(QueryTerm(), By(u"Name")), (std::vector<std::int32_t>{0, 3, added.Row(), 2, 1, 4}));
    EXPECT_TRUE(Hits(QueryTerm(std::u16string(u"Nothing")), By(u"Name")).empty());
}

TEST_F(QueryTest, TheEleventhSortAttributeEvictsTheOldest) {
    for (int i = 0; i < 11; ++i)
        (void)Hits(QueryTerm(), By(u"Sort" + StoreTest::U16(std::to_string(i))));
    // Sort0 to Sort10 are eleven attributes for ten places, so only the first one used has been
    // dropped and Sort1 is now the oldest.
    StoreCaches& caches = *Store().Caches();
    EXPECT_EQ(caches.sortCache.Size(), 10u);
    EXPECT_EQ(caches.sortCache.Find(AttributeRef(u"Sort0").Row()), nullptr);
    EXPECT_NE(caches.sortCache.Find(AttributeRef(u"Sort1").Row()), nullptr);
}

TEST_F(QueryTest, CloseForgetsTheCachesAndRanks) {
    EXPECT_EQ(Hits(QueryTerm(), By(u"Name")), (std::vector<std::int32_t>{3, 2, 1, 4, 0}));
    // Without the commit the items would not be there after the reopen.
    ASSERT_TRUE(Store().Commit());
    Reopen();
    EXPECT_EQ(Store().Caches()->sortCache.Size(), 0u);
    // Item 3 sorted first as Ambient Pad. As Zither it must come last, which ranks left over from
    // before the close would get wrong.
    Item(3).SetValue(AttributeRef(u"Name"), AttributeValue(u"Zither"));
    EXPECT_EQ(Hits(QueryTerm(), By(u"Name")), (std::vector<std::int32_t>{2, 1, 4, 0, 3}));
}

// Three threads query and sort while this one adds, renames and tags items. How many hits a reader
// sees depends on timing, so each result is checked only against itself.
TEST_F(QueryTest, QueriesRunBesideChangesThreads) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                // Searches by text and sorts by name, so it goes through both caches while the
                // renames below change what they hold.
                const auto result = Query(AnyText(u"o"), By(u"Name")).Execute();
                // Position and item must lead back to each other: the item at i has to be found at
                // i. Mismatches are counted in an atomic and judged after the join.
                for (std::int32_t i = 0; i < result->GetCount(); ++i)
                    if (result->IndexOf(result->GetAt(i)) != i) ++wrong;
            }
        });
    for (int i = 0; i < 200; ++i) {
        const Item item = MakeItem(u"Sound " + StoreTest::U16(std::to_string(i)));
        // Renames one of the first five items in turn, so values that are already ranked change,
        // not only newly added ones.
        Item(i % 5).SetValue(AttributeRef(u"Name"), AttributeValue(u"Renamed " + StoreTest::U16(std::to_string(i))));
        item.AddTag(u"Threads");
    }
    // The readers loop until this is set, so it must come before the joins or they would wait
    // forever.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // Each of the 200 items made during the loop must carry its tag, so no change was lost beside
    // the queries.
    EXPECT_EQ(Hits(QueryTerm(std::u16string(u"Threads"))).size(), 200u);
}

} // namespace
