/*
 * Turns a tree of query terms into a set of items, and that set into an ordered list that can be
 * indexed both ways. EvaluateTerm walks the tree recursively: it hands a universe down and gets
 * back the part of it that matches. Execute holds the store's read lock while the terms are
 * evaluated and the VectorWorker is built; the worker copies the item numbers, so it needs no
 * tables afterwards. Queries under the read lock can overlap, so the shared caches have their own
 * mutex, which is not held across a recursive call.
 */
#include "presets/store/Query.h"

#include "gp/text/Case.h"
#include "presets/store/StoreCaches.h"
#include "presets/store/StoreTables.h"

#include <algorithm>
#include <set>

namespace MV::DB {

namespace {

std::int32_t Count(const StoreTables& tables) {
    return static_cast<std::int32_t>(tables.items.size());
}

void AddUsers(ItemBitSet& set, const RowList& usedBy) {
    for (const std::int32_t item : usedBy)
        set.Set(item);
}

// A negative row or one past the end gives null, so a lookup's result can be passed straight in
// and an out-of-range one adds no users. The pointer leads into the tables and is good only while
// they stay unchanged.
template <typename Rows>
const RowList* UsersAt(const Rows& rows, std::int32_t row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(row)].usedBy;
}

// The items holding the text (exactly) under the attribute, as a text value or inside a text list.
ItemBitSet ItemsWithListText(const StoreTables& tables, std::int32_t key, std::u16string_view text,
                             std::int32_t* stringRow = nullptr) {
    ItemBitSet items(Count(tables));
    const std::int32_t string = tables.FindString(text);
    // Reported even when the text is unknown, so the caller can tell a missing string from one
    // that has no users under this attribute.
    if (stringRow) *stringRow = string;
    if (string == kNoRow) return items;
    if (const RowList* users = UsersAt(tables.listValues, tables.FindListValue(key, string))) AddUsers(items, *users);
    return items;
}

// With no texts given, All matches every live item, because it starts full and narrows, while Any
// and Only match nothing, because they start empty and grow. A mode outside the enum matches
// nothing.
ItemBitSet MatchTextList(const StoreTables& tables, const QueryTerm& term) {
    const std::int32_t key = term.attribute.Row();
    ItemBitSet result(Count(tables));
    switch (static_cast<ListMode>(term.listMode)) {
    case ListMode::Any:
        for (const std::u16string& text : term.textList)
            result.Unite(ItemsWithListText(tables, key, text));
        break;
    case ListMode::All:
        result = ItemBitSet::AllLiveItems(tables);
        for (const std::u16string& text : term.textList)
            result.Intersect(ItemsWithListText(tables, key, text));
        break;
    // First collects the items holding at least one wanted text, then removes those whose list
    // goes beyond the wanted texts. With A and B wanted, the lists [A] and [A, B] stay, while [A,
    // C] and [A, B, C] go.
    case ListMode::Only: {
        std::set<std::int32_t> wanted;
        for (const std::u16string& text : term.textList) {
            std::int32_t string = kNoRow;
            result.Unite(ItemsWithListText(tables, key, text, &string));
            // A text the store does not know cannot be in a stored list, so it does not count
            // towards the size compared below.
            if (string != kNoRow) wanted.insert(string);
        }
        // The walk goes over a copy because the loop clears bits in result.
        const ItemBitSet candidates = result;
        candidates.ForEach([&](std::int32_t item) {
            if (tables.items[static_cast<std::size_t>(item)].identifier == kNoRow) return;
            const std::int32_t valueRow = tables.ItemValue(item, key);
            if (valueRow == kNoRow) return;
            const ValueRow& row = tables.valueRows[static_cast<std::size_t>(valueRow)];
            // A single text is a list of one; only a real list can hold members outside the wanted texts.
            if (row.type != PropertyType::TextList) return;
            const RowList& members = tables.stringLists[static_cast<std::size_t>(row.value)].values;
            // The item became a candidate through a wanted text, so a sole member must be that
            // text.
            if (members.size() == 1) return;
            const bool outside = std::any_of(members.begin(), members.end(),
                                             [&](std::int32_t member) { return !wanted.contains(member); });
            if (wanted.size() < members.size() || outside) result.Clear(item);
        });
        break;
    }
    case ListMode::EmptyList:
        // Lists with no members share the string list row found for the empty list. If texts are
        // given along with this mode, the result stays empty.
        if (term.textList.empty())
            if (const RowList* users = UsersAt(tables.stringLists, tables.FindStringList({}))) AddUsers(result, *users);
        break;
    }
    return result;
}

} // namespace

// Prepares a Knuth-Morris-Pratt search. failure_[i] is the length of the longest proper prefix of
// the first i units that is also their suffix, and -1 at index 0 means that no prefix is left to
// try. For ABAB the table is -1, 0, 0, 1, 2.
SubstringMatcher::SubstringMatcher(std::u16string_view pattern)
    : pattern_(pattern.substr(0, kMaxSearchTextLength)) {
    GP::ToUpperWString(pattern_);
    // Sized after the upper-casing, so the table fits the pattern that is really compared.
    failure_.assign(pattern_.size() + 1, -1);
    for (std::size_t i = 1; i <= pattern_.size(); ++i) {
        int k = failure_[i - 1];
        while (k >= 0 && pattern_[static_cast<std::size_t>(k)] != pattern_[i - 1])
            k = failure_[static_cast<std::size_t>(k)];
        failure_[i] = k + 1;
    }
}

// Reads the text once without stepping back; k is the number of pattern units matched so far.
// Searching ABAC in ABABAC, the second B fails at k = 3, failure_[3] gives 1, B fits there, and
// the match goes on to the end. The text must already be upper-cased, as the pattern is; an empty
// pattern matches everything.
bool SubstringMatcher::Matches(std::u16string_view text) const {
    if (pattern_.empty()) return true;
    int k = 0;
    for (const char16_t unit : text) {
        while (k >= 0 && (k == static_cast<int>(pattern_.size()) || pattern_[static_cast<std::size_t>(k)] != unit))
            k = failure_[static_cast<std::size_t>(k)];
        ++k;
        if (k == static_cast<int>(pattern_.size())) return true;
    }
    return false;
}

// The result is always a subset of universe. A kind without a case, such as None, restricts
// nothing, and so do Any and Not without children and the text searches with an empty text.
ItemBitSet EvaluateTerm(const StoreTables& tables, StoreCaches& caches, const QueryTerm& term,
                        const ItemBitSet& universe, std::int32_t& textSearches) {
    ItemBitSet working = universe;
    if (term.cacheId != 0) {
        ItemBitSet cached;
        bool hit;
        {
            std::lock_guard lock(caches.mutex);
            hit = caches.queryResultCache.Get(term.cacheId, &cached);
        }
        if (hit) return ItemBitSet::Intersection(universe, cached);
        // A result to be cached must not depend on this caller's universe, so the term is
        // evaluated over all live items and cut down at the end. If it matches items 1 and 2 and
        // the universe is 2 and 3, the cache gets 1 and 2 and the caller gets 2.
        working = ItemBitSet::AllLiveItems(tables);
    }
    switch (static_cast<TermKind>(term.kind)) {
    case TermKind::All:
        // Each child receives what the previous ones left, so the chain of results is their
        // intersection.
        for (const QueryTerm& child : term.children)
            working = EvaluateTerm(tables, caches, child, working, textSearches);
        break;
    case TermKind::Any: {
        if (term.children.empty()) return universe;
        const ItemBitSet entry = working;
        working = EvaluateTerm(tables, caches, term.children[0], entry, textSearches);
        for (std::size_t i = 1; i < term.children.size(); ++i) {
            // Later children are asked only about items not matched yet. With entry 1, 2, 3 and a
            // first child matching 1, the second child is evaluated over 2 and 3.
            const ItemBitSet pending = ItemBitSet::Intersection(entry, working.Complement());
            working.Unite(EvaluateTerm(tables, caches, term.children[i], pending, textSearches));
        }
        break;
    }
    case TermKind::Not: {
        if (term.children.empty()) return universe;
        const ItemBitSet excluded = EvaluateTerm(tables, caches, term.children[0], working, textSearches);
        working.Intersect(excluded.Complement());
        break;
    }
    case TermKind::Value: {
        ItemBitSet users(Count(tables));
        if (const RowList* used = UsersAt(tables.valueRows, term.value.Row())) AddUsers(users, *used);
        working.Intersect(users);
        break;
    }
    case TermKind::AttributeText: {
        if (term.secondText.empty()) return universe;
        const SubstringMatcher matcher(term.secondText);
        // Strings are shared between attributes, so each matching string is looked up again
        // together with the attribute to reach only the items that hold it there.
        ItemBitSet found(Count(tables));
        for (std::size_t row = 0; row < tables.strings.size(); ++row)
            if (matcher.Matches(tables.strings[row].upperCase))
                if (const RowList* users = UsersAt(
                        tables.listValues, tables.FindListValue(term.attribute.Row(), static_cast<std::int32_t>(row))))
                    AddUsers(found, *users);
        working.Intersect(found);
        break;
    }
    case TermKind::Tag: {
        const std::int32_t tag = tables.FindTag(term.text);
        if (tag == kNoRow) return ItemBitSet(Count(tables));
        ItemBitSet users(Count(tables));
        AddUsers(users, tables.tags[static_cast<std::size_t>(tag)].usedBy);
        working.Intersect(users);
        break;
    }
    case TermKind::AnyText: {
        if (term.secondText.empty()) return universe;
        // Counted before the cache is asked, so hits count too; Execute passes the total to Trim.
        ++textSearches;
        ItemBitSet found;
        bool hit;
        {
            // The mutex is released before the scan below, so a long search does not block other
            // queries. Two queries may then compute the same text, and both store an equal set.
            std::lock_guard lock(caches.mutex);
            hit = caches.textSearchCache.Get(term.secondText, &found);
        }
        if (!hit) {
            const SubstringMatcher matcher(term.secondText);
            // Collected without regard to working, so the cached set serves this text in any
            // universe.
            found = ItemBitSet(Count(tables));
            for (const StringRow& row : tables.strings)
                if (matcher.Matches(row.upperCase)) AddUsers(found, row.usedBy);
            for (const TagRow& row : tables.tags)
                if (matcher.Matches(row.upperCase)) AddUsers(found, row.usedBy);
            std::lock_guard lock(caches.mutex);
            caches.textSearchCache.Put(term.secondText, found);
        }
        working.Intersect(found);
        break;
    }
    case TermKind::TextList:
        working.Intersect(MatchTextList(tables, term));
        break;
    case TermKind::Items: {
        ItemBitSet listed(Count(tables));
        for (const std::int32_t item : term.itemList)
            listed.Set(item);
        working.Intersect(listed);
        break;
    }
    default:
        break;
    }
    if (term.cacheId != 0) {
        {
            std::lock_guard lock(caches.mutex);
            caches.queryResultCache.Put(term.cacheId, working);
        }
        working.Intersect(universe);
    }
    return working;
}

QueryTerm::QueryTerm(AttributeRef attribute_, const AttributeValue& value_)
    : kind(static_cast<std::int32_t>(TermKind::Value))
    , value(attribute_, value_) {}

QueryTerm::QueryTerm(ValueRef value_)
    : kind(static_cast<std::int32_t>(TermKind::Value))
    , value(value_) {}

QueryTerm::QueryTerm(std::u16string tag)
    : kind(static_cast<std::int32_t>(TermKind::Tag))
    , text(std::move(tag)) {}

// The search text goes into secondText, which the substring searches read; text is read for tags
// only.
QueryTerm::QueryTerm(AttributeRef attribute_, std::u16string text_)
    : kind(static_cast<std::int32_t>(TermKind::AttributeText))
    , attribute(attribute_)
    , secondText(std::move(text_)) {}

QueryTerm::QueryTerm(TermKind kind_, const QueryTerm& left, const QueryTerm& right)
    : children(std::vector<QueryTerm>{left, right})
    , kind(static_cast<std::int32_t>(kind_)) {}

QueryTerm QueryTerm::And(const QueryTerm& left, const QueryTerm& right) {
    return QueryTerm(TermKind::All, left, right);
}

QueryTerm QueryTerm::Or(const QueryTerm& left, const QueryTerm& right) {
    return QueryTerm(TermKind::Any, left, right);
}

// Gives an empty worker, not null, when the store has no tables.
std::shared_ptr<Query::Vector::Worker> Query::Execute() const {
    AttributeStore& store = AttributeStore::Instance();
    std::shared_ptr<Vector::Worker> worker;
    {
        GP::ReadWriteLockGuard guard(store.Lock(), GP::LockMode::Read);
        const StoreTables* tables = store.Tables();
        StoreCaches* caches = store.Caches();
        if (!tables) return std::make_shared<VectorWorker>();
        std::int32_t textSearches = 0;
        const QueryTerm root = term_;
        const ItemBitSet result = EvaluateTerm(*tables, *caches, root, ItemBitSet::AllLiveItems(*tables), textSearches);
        worker = std::make_shared<VectorWorker>(*tables, *caches, result, sortKeys_);
        // Locked only now, because the worker's constructor takes the same mutex itself when there
        // is a sort key.
        std::lock_guard lock(caches->mutex);
        caches->textSearchCache.Trim(textSearches);
    }
    return worker;
}

void Query::Execute(Callback& callback) const {
    callback.OnResult(Execute()); // outside the lock
}

// Without sort keys the items keep the order in which the bit set yields them. With keys, only the
// first is used: the sorted set for its attribute is kept in the cache and grows by the items that
// queries bring in.
VectorWorker::VectorWorker(const StoreTables& tables, StoreCaches& caches, const ItemBitSet& result,
                           const SharedList<Query::SortKey>& sortKeys) {
    auto place = [&](std::int32_t item) {
        positions_.emplace(item, static_cast<std::int32_t>(items_.size()));
        items_.push_back(item);
    };
    items_.reserve(static_cast<std::size_t>(result.Count()));
    if (sortKeys.empty()) {
        result.ForEach(place);
        return;
    }
    const Query::SortKey& key = sortKeys[0];
    descending_ = key.descending != 0;
    // Held to the end, since inserting compares items through the shared ranks and remembered
    // values.
    std::lock_guard lock(caches.mutex);
    // Must come before the inserts below, which compare texts by rank.
    caches.ranks.Update(tables);
    SortedItemSet* sorted = caches.sortCache.Find(key.attribute.Row());
    if (!sorted) {
        caches.sortCache.Put(key.attribute.Row(),
                             SortedItemSet(ItemValueOrder(&tables, &caches, key.attribute.Row(), key.value)));
        sorted = caches.sortCache.Find(key.attribute.Row());
    }
    const auto itemCount = static_cast<std::int32_t>(tables.items.size());
    if (sorted->bits.Size() < itemCount) sorted->bits.Resize(itemCount);
    // bits mirrors which items are already in the sorted set, so only new ones pay for an
    // insertion.
    const ItemBitSet missing = ItemBitSet::Intersection(result, sorted->bits.Complement());
    missing.ForEach([&](std::int32_t item) { sorted->items.insert(item); });
    sorted->bits.Unite(result);
    // The set may hold items from earlier queries, so those outside this result are skipped.
    for (const std::int32_t item : sorted->items)
        if (result.Test(item)) place(item);
}

std::int32_t VectorWorker::GetAt(std::int32_t index) const {
    // The list is stored ascending and mirrored on access: of 5 items, index 0 reads position 4.
    // Index -1 becomes 5 and is caught by the range check.
    if (descending_) index = GetCount() - 1 - index;
    if (index < 0 || index >= GetCount()) return -1;
    return items_[static_cast<std::size_t>(index)];
}

std::int32_t VectorWorker::IndexOf(std::int32_t item) const {
    const auto found = positions_.find(item);
    if (found == positions_.end()) return -1;
    return descending_ ? GetCount() - 1 - found->second : found->second;
}

} // namespace MV::DB
