#pragma once
// Queries over the attribute store: a tree of conditions (a tag, a value, a piece of text in one attribute or
// anywhere, text-list membership, a list of items, and their logical combinations) evaluated over bit sets of
// items, with an ordering of the result by the first sort key. Execute evaluates under the store's shared lock and
// hands the ordered result to the callback after the lock is released, on the calling thread.

#include "presets/store/AttributeStore.h"
#include "presets/store/ItemBitSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace MV::DB {

class StoreCaches;
class StoreTables;

enum class TermKind : std::int32_t {
    None = 0,
    All = 1,           // all of the children
    Any = 2,           // any of the children
    Not = 3,           // not the first child
    Value = 4,         // items holding a value row
    AttributeText = 6, // a text value of the attribute contains the second text, ignoring case
    Tag = 7,           // items carrying the tag, exactly
    AnyText = 8,       // any text value or tag contains the second text, ignoring case
    TextList = 9,      // text-list matching by the list mode
    Items = 10,        // the listed items
};

enum class ListMode : std::int32_t { Any = 0, All = 1, Only = 2, EmptyList = 3 };

// Search texts are cut to this many characters.
constexpr std::size_t kMaxSearchTextLength = 1023;

struct QueryTerm {
    QueryTerm() = default;
    QueryTerm(AttributeRef attribute, const AttributeValue& value); // Value, the row found or added
    explicit QueryTerm(ValueRef value);                             // Value
    explicit QueryTerm(std::u16string tag);                         // Tag
    QueryTerm(AttributeRef attribute, std::u16string text);         // AttributeText
    QueryTerm(TermKind kind, const QueryTerm& left, const QueryTerm& right);
    [[nodiscard]] static QueryTerm And(const QueryTerm& left, const QueryTerm& right);
    [[nodiscard]] static QueryTerm Or(const QueryTerm& left, const QueryTerm& right);

    SharedList<QueryTerm> children;
    std::int32_t kind = 0; // a TermKind; any other number is no condition
    AttributeRef attribute;
    ValueRef value;
    std::u16string text;
    std::u16string secondText;
    std::int32_t listMode = 0; // a ListMode
    TextList textList;
    SharedList<std::int32_t> itemList;
    std::int32_t cacheId = 0; // non-zero: the key of this term's result in the query result cache
};

class Query {
public:
    struct SortKey {
        SortKey() = default;
        SortKey(AttributeRef attribute_, AttributeValue value_, std::int32_t descending_)
            : attribute(attribute_)
            , value(std::move(value_))
            , descending(descending_) {}
        AttributeRef attribute;
        AttributeValue value; // the value that counts as none
        std::int32_t descending = 0;
    };

    struct Vector {
        // The ordered result: random access and the position of an item.
        class Worker {
        public:
            virtual ~Worker() = default;
            [[nodiscard]] virtual std::int32_t GetAt(std::int32_t index) const = 0;
            [[nodiscard]] virtual std::int32_t GetCount() const = 0;
            // -1 when the item is not in the result.
            [[nodiscard]] virtual std::int32_t IndexOf(std::int32_t item) const = 0;
        };
        // The result of no query: no items, -1 everywhere.
        class EmptyWorker final : public Worker {
        public:
            [[nodiscard]] std::int32_t GetAt(std::int32_t /*index*/) const override { return -1; }
            [[nodiscard]] std::int32_t GetCount() const override { return 0; }
            [[nodiscard]] std::int32_t IndexOf(std::int32_t /*item*/) const override { return -1; }
        };
    };

    // Receives the result on the thread that executes the query.
    class Callback {
    public:
        virtual ~Callback() = default;
        virtual void OnResult(std::shared_ptr<Vector::Worker> result) = 0;
    };

    // Keeps the last result it was given; before the first it answers like an empty result.
    class SimpleCallback : public Callback {
    public:
        SimpleCallback()
            : worker_(std::make_shared<Vector::EmptyWorker>()) {}
        void OnResult(std::shared_ptr<Vector::Worker> result) override {
            worker_ = result ? std::move(result) : std::make_shared<Vector::EmptyWorker>();
        }
        [[nodiscard]] const Vector::Worker& GetWorker() const { return *worker_; }
        [[nodiscard]] const std::shared_ptr<Vector::Worker>& GetSharedWorker() const { return worker_; }

    private:
        std::shared_ptr<Vector::Worker> worker_;
    };

    Query() = default;
    Query(const QueryTerm& term, SharedList<SortKey> sortKeys)
        : term_(term)
        , sortKeys_(std::move(sortKeys)) {}

    [[nodiscard]] QueryTerm GetTerm() const { return term_; }
    [[nodiscard]] const SharedList<SortKey>& GetSortKeys() const { return sortKeys_; }

    void Execute(Callback& callback) const;
    // The same, returning the result.
    [[nodiscard]] std::shared_ptr<Vector::Worker> Execute() const;

private:
    QueryTerm term_;
    SharedList<SortKey> sortKeys_;
};

// The result of a query in the order of its first sort key (descending mirrors the whole list).
class VectorWorker final : public Query::Vector::Worker {
public:
    // With the store's lock held.
    VectorWorker(const StoreTables& tables, StoreCaches& caches, const ItemBitSet& result,
                 const SharedList<Query::SortKey>& sortKeys);
    VectorWorker() = default;

    [[nodiscard]] std::int32_t GetAt(std::int32_t index) const override;
    [[nodiscard]] std::int32_t GetCount() const override { return static_cast<std::int32_t>(items_.size()); }
    [[nodiscard]] std::int32_t IndexOf(std::int32_t item) const override;

private:
    bool descending_ = false;
    std::vector<std::int32_t> items_;
    std::unordered_map<std::int32_t, std::int32_t> positions_;
};

// The evaluation of one term over a universe, for the store's queries. The store's lock is held.
[[nodiscard]] ItemBitSet EvaluateTerm(const StoreTables& tables, StoreCaches& caches, const QueryTerm& term,
                                      const ItemBitSet& universe, std::int32_t& textSearches);

// Whether the upper-cased text contains the pattern (upper-cased, cut to kMaxSearchTextLength).
class SubstringMatcher {
public:
    explicit SubstringMatcher(std::u16string_view pattern);
    [[nodiscard]] bool Matches(std::u16string_view upperText) const;

private:
    std::u16string pattern_;
    std::vector<int> failure_;
};

} // namespace MV::DB
