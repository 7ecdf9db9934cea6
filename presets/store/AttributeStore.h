#pragma once
// The sound database's attribute store: every sound the browser knows is an item with typed values (one per
// attribute) and free-text tags, kept with named, ordered tag sets. One store per process, opened at start-up and
// closed at shut-down; the handles below are row numbers of its tables and stay valid for the life of the file,
// since rows are never removed. Every operation runs under the one process-wide StoreLock: shared for reads,
// exclusive for changes, re-entrant on the thread that holds it. Nothing here runs on the audio thread.

#include "gp/threads/ReadWriteLock.h"
#include "presets/store/AttributeValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace MV::DB {

class StoreCaches;
class StoreTables;
class ValueRef;

// An attribute: a row of PropertyKeys; -1 none. Its text form is a path, categories and the name joined by ':'.
class AttributeRef {
public:
    AttributeRef() = default;
    explicit AttributeRef(std::int32_t row)
        : row_(row) {}
    // Found or added by the name alone; the categories of the path are found or added on the way.
    explicit AttributeRef(std::u16string_view path);
    // The attribute of a value row.
    explicit AttributeRef(ValueRef value);

    [[nodiscard]] std::int32_t Row() const { return row_; }
    [[nodiscard]] bool IsValid() const { return row_ >= 0; }
    [[nodiscard]] std::u16string GetName() const;
    friend bool operator==(AttributeRef, AttributeRef) = default;

private:
    std::int32_t row_ = -1;
};

// One attribute with one typed value: a row of PropertyMap; -1 none. Equal requests give the same row.
class ValueRef {
public:
    ValueRef() = default;
    explicit ValueRef(std::int32_t row)
        : row_(row) {}
    // Found or added.
    ValueRef(AttributeRef attribute, const AttributeValue& value);
    // A text value; without exactCase the first text stored in any spelling of the same upper case is reused.
    ValueRef(AttributeRef attribute, std::u16string_view text, bool exactCase);

    [[nodiscard]] std::int32_t Row() const { return row_; }
    [[nodiscard]] bool IsValid() const { return row_ >= 0; }
    // The empty value for -1 and for a row of an unknown type.
    [[nodiscard]] AttributeValue Read() const;
    friend bool operator==(ValueRef, ValueRef) = default;

private:
    std::int32_t row_ = -1;
};

// An item: a row of Items; -1 none.
class Item {
public:
    Item() = default;
    explicit Item(std::int32_t row)
        : row_(row) {}
    // The item identified by the value: the one user of the value, or the item whose identifier it is, or a new
    // item (a deleted item's row first) that then holds the value.
    explicit Item(ValueRef identifier);

    [[nodiscard]] std::int32_t Row() const { return row_; }
    [[nodiscard]] bool IsValid() const { return row_ >= 0; }
    friend bool operator==(Item, Item) = default;

    [[nodiscard]] ValueRef GetIdentifier() const;

    // Tags are compared exactly, case included. HasTag adds the tag row when the text is no tag yet.
    [[nodiscard]] bool HasTag(std::u16string_view text) const;
    void AddTag(std::u16string_view text) const;
    void RemoveTag(std::u16string_view text) const;
    [[nodiscard]] SharedList<std::u16string> GetTags() const;

    // The item's value row for the attribute, -1 when it has none.
    [[nodiscard]] ValueRef GetValue(AttributeRef attribute) const;
    [[nodiscard]] SharedList<ValueRef> GetValues() const;
    // Replaces the item's value of the same attribute in its place, or appends it.
    void SetValue(ValueRef value) const;
    void SetValue(AttributeRef attribute, const AttributeValue& value) const;
    void RemoveKey(AttributeRef attribute) const;
    void RemoveValue(ValueRef value) const;

private:
    std::int32_t row_ = -1;
};

// A named, ordered list of tags without repeats: a row of Sets; -1 none.
class SetRef {
public:
    SetRef() = default;
    explicit SetRef(std::int32_t row)
        : row_(row) {}
    // Found or added.
    explicit SetRef(std::u16string_view title);

    [[nodiscard]] std::int32_t Row() const { return row_; }
    [[nodiscard]] bool IsValid() const { return row_ >= 0; }

    // The set holds exactly these tags afterwards, each at its first place in the list.
    void SetMembers(const std::vector<std::u16string>& texts) const;
    void AddMember(std::u16string_view text) const;
    void RemoveMember(std::u16string_view text) const;
    [[nodiscard]] SharedList<std::u16string> GetMembers() const;

private:
    std::int32_t row_ = -1;
};

// The built-in attribute names every sound may carry.
[[nodiscard]] const std::vector<std::u16string>& BuiltInPropertyNames();
[[nodiscard]] bool IsBuiltInPropertyName(std::u16string_view name);

class AttributeStore {
public:
    [[nodiscard]] static AttributeStore& Instance();

    // Start-up only; a second call while open does nothing. Never fails to the caller: a store that cannot write
    // (another instance, a newer or damaged file, no file at all) keeps every change in memory and sets the message.
    void Open(std::u16string_view ownerName, std::u16string_view databasePath, bool checkOwnerName);
    // Shut-down only: writes the last changes, releases the lock and forgets everything, caches included.
    void Close();
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] bool IsReadOnly() const;
    // The translated text for the user when opening ended read-only or a commit failed; empty otherwise.
    [[nodiscard]] std::u16string GetMessage() const;

    // Writes what changed since the last commit; nothing while read-only. A failure is queued for the user and the
    // changes stay for the next commit.
    bool Commit();

    // The number of Items rows, live and dead. The caller holds the lock.
    [[nodiscard]] std::int32_t ItemCount() const;
    [[nodiscard]] bool HasItem(ValueRef identifier) const;
    // The item keeps its row, without values or tags, and its row is given to the next new item.
    void DeleteItem(Item item);
    // Never adds.
    [[nodiscard]] SetRef FindSet(std::u16string_view title) const;

    // The attribute's value rows that at least one item holds, in row order, and their contents.
    [[nodiscard]] SharedList<ValueRef> GetUsedValues(AttributeRef attribute) const;
    [[nodiscard]] SharedList<AttributeValue> GetUsedValueContents(AttributeRef attribute) const;

    // Each item's integer value of the attribute, or `none` when it has none or another kind, in one pass under
    // one lock (a result list reading the order numbers of thousands of items).
    void ReadIntegers(const std::vector<Item>& items, AttributeRef attribute, std::int32_t none,
                      std::vector<std::int32_t>& out) const;

    // For the store's own readers (queries, sorting): the lock, and the model and caches while it is held.
    [[nodiscard]] GP::ReadWriteLock& Lock() { return lock_; }
    [[nodiscard]] StoreTables* Tables();
    [[nodiscard]] StoreCaches* Caches();

private:
    friend class AttributeRef;
    friend class ValueRef;
    friend class Item;
    friend class SetRef;
    struct State;

    AttributeStore();
    ~AttributeStore();

    // The value bookkeeping: the item is added to or taken from the UsedBy lists of every row the value reaches.
    void UpdateValueUse(std::int32_t valueRow, std::int32_t item, bool add);
    void UpdateStringUse(std::int32_t key, std::int32_t stringRow, std::int32_t item, bool add);
    void UpdateUsedBy(std::vector<std::int32_t>& usedBy, std::int32_t item, bool add);
    void SetItemValue(std::int32_t item, std::int32_t valueRow);
    std::int32_t MakeValueRow(std::int32_t key, const AttributeValue& value);
    std::int32_t ResolveCategoryPath(const std::vector<std::u16string>& path);

    GP::ReadWriteLock lock_;
    std::mutex commitLock_;
    std::unique_ptr<State> state_;
};

// The tokens of an attribute path: runs of characters other than ':'; empty tokens are skipped.
[[nodiscard]] std::vector<std::u16string> SplitKeyPath(std::u16string_view path);

} // namespace MV::DB
