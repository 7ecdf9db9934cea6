/*
 * Keeps a database in memory as tables of numbered rows and hands out small refs (Item,
 * AttributeRef, ValueRef, SetRef) that hold a row number and go back to the single store on each
 * call. Open fills the tables from the file, edits change them and mark the touched rows, and
 * Commit writes the marked rows. Links between items and their values or tags are kept at both
 * ends: the item lists the row, and the row's usedBy lists the item. One read-write lock guards
 * the tables; it is taken inside itself on the same thread in several places, so it has to stay
 * re-entrant.
 */
#include "presets/store/AttributeStore.h"

#include "gp/locale/TranslationTable.h"
#include "gp/system/Log.h"
#include "gp/system/UserMessages.h"
#include "gp/text/Case.h"
#include "gp/text/Convert.h"
#include "presets/store/StoreCaches.h"
#include "presets/store/StoreFile.h"
#include "presets/store/StoreTables.h"

#include <algorithm>

namespace MV::DB {

namespace {

// These literals are also the keys handed to TranslateW, so rewording one changes which
// translation is looked up.
constexpr const char* kNewerVersionMessage =
    "Your database is modified with a newer Version of %s.\nChanges made to the database will not be saved.";
constexpr const char* kOtherInstanceMessage = "Another instance of %s appears to be running.\nChanges made to the "
                                              "database in this instance will not be saved.";
constexpr const char* kCorruptMessage = "Your database is corrupt!\n.";
constexpr const char* kUnavailableMessage =
    "The sound database of %s could not be opened.\nChanges made to the database will not be saved.";
constexpr const char* kCommitFailedMessage =
    "The sound database could not be saved.\nYour changes are kept and saved again at the next chance.";
constexpr const char* kLogChannel = "sound-database";

// The name is put in by plain replacement, not by a format call, so other percent signs in a
// translation stay as they are. Just the first %s is replaced, and a text without one is returned
// unchanged.
std::u16string Translated(const char* key, std::u16string_view ownerName) {
    std::u16string text = GP::GetApplicationTranslationTable().TranslateW(key);
    if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, ownerName);
    return text;
}

using Guard = GP::ReadWriteLockGuard;
constexpr GP::LockMode kShared = GP::LockMode::Read;
constexpr GP::LockMode kExclusive = GP::LockMode::Write;

bool Contains(const RowList& list, std::int32_t row) {
    return std::find(list.begin(), list.end(), row) != list.end();
}

} // namespace

// All that exists only while the store is open. A null state_ is the closed state, which is why
// the methods test it before they touch a table.
struct AttributeStore::State {
    StoreTables tables;
    StoreFile file;
    StoreCaches caches;
    // Set once in Open. Edits still change the tables when this is true; Commit is what skips the
    // file.
    bool readOnly = false;
    // Stays empty when the file was opened for writing.
    std::u16string message;
};

// Constructor and destructor are defined here because State is complete only in this file, and
// destroying the owned State needs its full type.
AttributeStore::AttributeStore() = default;
AttributeStore::~AttributeStore() = default;

AttributeStore& AttributeStore::Instance() {
    // Built on first use, and closed until Open is called.
    static AttributeStore store;
    return store;
}

// Takes no lock: the caller must hold one for as long as it uses the pointer. Null while the store
// is closed, which ItemAt, SetAt and ValidValue accept.
StoreTables* AttributeStore::Tables() {
    return state_ ? &state_->tables : nullptr;
}
StoreCaches* AttributeStore::Caches() {
    return state_ ? &state_->caches : nullptr;
}

// Whatever the outcome for the file, the store is open afterwards: on failure it works on its
// in-memory tables, read-only, with a message for the user. A second call while open does nothing,
// even with another path.
void AttributeStore::Open(std::u16string_view ownerName, std::u16string_view databasePath, bool checkOwnerName) {
    if (state_) return;
    auto state = std::make_unique<State>();
    const std::u16string owner(ownerName);
    // Without a path the file object is not asked at all, and the result is handled like a file
    // that could not be opened.
    const OpenState opened =
        databasePath.empty() ? OpenState::Unavailable
                             : state->file.Open(GP::WStringToUtf8(databasePath), owner, checkOwnerName, state->tables);
    // Every outcome but Writable turns saving off, so a newer, damaged or foreign database, or one
    // in use elsewhere, is not written to.
    state->readOnly = opened != OpenState::Writable;
    switch (opened) {
    case OpenState::Writable:
        break;
    case OpenState::NewerVersion:
        state->message = Translated(kNewerVersionMessage, owner);
        break;
    case OpenState::OtherInstance:
        state->message = Translated(kOtherInstanceMessage, owner);
        break;
    case OpenState::OwnerMismatch:
    case OpenState::Damaged:
        state->message = Translated(kCorruptMessage, owner);
        break;
    case OpenState::Unavailable:
        state->message = Translated(kUnavailableMessage, owner);
        break;
    }
    // Tested apart from the outcome, so an error text left by a successful open is logged as well.
    if (!state->file.GetError().empty()) GP::WriteLogLine(kLogChannel, state->file.GetError());
    // Put in place last, so state_ never points to a half-loaded State.
    state_ = std::move(state);
}

// The order matters: the commit needs the open file, and the reset drops the tables together with
// any row not yet written.
void AttributeStore::Close() {
    if (!state_) return;
    (void)Commit();
    state_->file.Close();
    state_.reset();
}

bool AttributeStore::IsOpen() const {
    return state_ != nullptr;
}

bool AttributeStore::IsReadOnly() const {
    // A closed store counts as read-only, so a caller needs no separate IsOpen test before
    // offering an edit.
    return !state_ || state_->readOnly;
}

std::u16string AttributeStore::GetMessage() const {
    return state_ ? state_->message : std::u16string();
}

// False means only that a write was tried and failed. Closed and read-only stores give true, so
// callers do not report an error where nothing was to be written.
bool AttributeStore::Commit() {
    // A commit reads the tables and clears only its own list of changed rows, which no reader looks at, so readers
    // go on while it writes; the shared side holds the writers back, whose changes would otherwise be forgotten
    // unwritten, and commits take turns on the one database connection. The store's lock is taken first: a writer
    // that commits holds it already.
    Guard guard(lock_, kShared);
    const std::lock_guard turn(commitLock_);
    if (!state_ || state_->readOnly) return true;
    if (state_->file.Commit(state_->tables)) return true;
    GP::WriteLogLine(kLogChannel, state_->file.GetError());
    (void)GP::QueueUserMessage(Translated(kCommitFailedMessage, {}));
    return false;
}

// Counts rows, not living items: DeleteItem empties a row but leaves it in the table. A row below
// this count is therefore in range, yet may be a deleted item.
std::int32_t AttributeStore::ItemCount() const {
    return state_ ? static_cast<std::int32_t>(state_->tables.items.size()) : 0;
}

bool AttributeStore::HasItem(ValueRef identifier) const {
    // The guard needs a changeable lock even for reading, hence the cast in the const methods; the
    // tables themselves are not changed here.
    Guard guard(const_cast<GP::ReadWriteLock&>(lock_), kShared);
    return state_ && identifier.IsValid() && state_->tables.FindItemByIdentifier(identifier.Row()) != kNoRow;
}

// Changes to usedBy lists go through here, so that the caches hear of each one. The list may hold
// an item more than once: adding appends without looking, and removing takes out one entry. With
// {7}, adding 7 gives {7, 7} and removing it gives {7} again, so every add needs exactly one
// matching remove. Removing an item that is not listed leaves the list as it was.
void AttributeStore::UpdateUsedBy(std::vector<std::int32_t>& usedBy, std::int32_t item, bool add) {
    state_->caches.ForgetItem(state_->tables, item);
    if (add) {
        usedBy.push_back(item);
    } else if (const auto found = std::find(usedBy.begin(), usedBy.end(), item); found != usedBy.end()) {
        usedBy.erase(found);
    }
}

// Enters or removes the item for one string under one key, in two places: the row for the pair of
// key and string, and the string's own row, which is shared by all keys.
void AttributeStore::UpdateStringUse(std::int32_t key, std::int32_t stringRow, std::int32_t item, bool add) {
    StoreTables& t = state_->tables;
    // The pair may not have a row yet, since the ValueRef text constructor does not ask for one.
    // The row number is taken before listValues is indexed, because adding a row can move the
    // vector's elements.
    const std::int32_t listValue = t.AddListValue(key, stringRow);
    UpdateUsedBy(t.listValues[static_cast<std::size_t>(listValue)].usedBy, item, add);
    t.Touch(Table::ListValueMap, listValue);
    UpdateUsedBy(t.strings[static_cast<std::size_t>(stringRow)].usedBy, item, add);
    t.Touch(Table::PropertyStrings, stringRow);
}

// Enters or removes the item in every row the value is built from. Example: value row 12 is a text
// with key 3 and string 40. Adding item 7 puts 7 into the usedBy of value row 12, key 3, the pair
// (3, 40) and string 40. Removal walks the same rows, so the two calls cancel out. The item's own
// property list is left to the caller.
void AttributeStore::UpdateValueUse(std::int32_t valueRow, std::int32_t item, bool add) {
    StoreTables& t = state_->tables;
    ValueRow& row = t.valueRows[static_cast<std::size_t>(valueRow)];
    const std::int32_t key = row.key;
    const std::int32_t value = row.value;
    UpdateUsedBy(row.usedBy, item, add);
    t.Touch(Table::PropertyMap, valueRow);
    UpdateUsedBy(t.keys[static_cast<std::size_t>(key)].usedBy, item, add);
    t.Touch(Table::PropertyKeys, key);
    switch (row.type) {
    case PropertyType::Integer:
        UpdateUsedBy(t.integers[static_cast<std::size_t>(value)].usedBy, item, add);
        t.Touch(Table::PropertyIntegers, value);
        break;
    case PropertyType::Text:
        UpdateStringUse(key, value, item, add);
        break;
    case PropertyType::DateTime:
        UpdateUsedBy(t.dateTimes[static_cast<std::size_t>(value)].usedBy, item, add);
        t.Touch(Table::PropertyDateTimes, value);
        break;
    case PropertyType::TextList: {
        UpdateUsedBy(t.stringLists[static_cast<std::size_t>(value)].usedBy, item, add);
        t.Touch(Table::PropertyStringLists, value);
        // A string that stands twice in the list is entered twice; removal reads the same list and
        // takes both entries out again.
        const RowList members = t.stringLists[static_cast<std::size_t>(value)].values;
        for (const std::int32_t string : members)
            UpdateStringUse(key, string, item, add);
        break;
    }
    }
}

// Keeps at most one value per key on an item: a value with the same key is replaced in its place,
// otherwise the new one is appended. The caller holds the exclusive lock and has checked both
// rows.
void AttributeStore::SetItemValue(std::int32_t item, std::int32_t valueRow) {
    StoreTables& t = state_->tables;
    // The new use is entered before the old one is removed, so the usedBy of a shared key never
    // runs empty in between. It also makes setting the same value again harmless: the item is
    // added once and removed once.
    UpdateValueUse(valueRow, item, true);
    const std::int32_t key = t.valueRows[static_cast<std::size_t>(valueRow)].key;
    ItemRow& row = t.items[static_cast<std::size_t>(item)];
    t.Touch(Table::Items, item);
    for (std::int32_t& entry : row.properties) {
        if (t.valueRows[static_cast<std::size_t>(entry)].key != key) continue;
        // When the replaced key is the one the item is identified by, the identifier moves to the
        // new value; otherwise the item would still be found under a value it no longer has.
        if (row.identifier != kNoRow && t.valueRows[static_cast<std::size_t>(row.identifier)].key == key)
            t.SetIdentifier(item, valueRow);
        const std::int32_t old = entry;
        UpdateValueUse(old, item, false);
        entry = valueRow;
        return;
    }
    row.properties.push_back(valueRow);
}

// Works in two steps: the content becomes a row in the table of its type, then key, type and that
// row number together become the value row. Two keys with the same text thus share one string row
// but have separate value rows. No item uses the result until SetItemValue links it.
std::int32_t AttributeStore::MakeValueRow(std::int32_t key, const AttributeValue& value) {
    StoreTables& t = state_->tables;
    const PropertyType type = ValueKindToPropertyType(value.Which());
    std::int32_t typed = kNoRow;
    switch (type) {
    case PropertyType::Integer:
        typed = t.AddInteger(value.GetInteger());
        break;
    case PropertyType::Text:
        typed = t.AddString(value.GetText());
        (void)t.AddListValue(key, typed);
        break;
    case PropertyType::DateTime:
        typed = t.AddDateTime(value.GetDateTime().microseconds);
        break;
    case PropertyType::TextList: {
        RowList rows;
        rows.reserve(value.GetList().size());
        for (const std::u16string& text : value.GetList()) {
            const std::int32_t string = t.AddString(text);
            (void)t.AddListValue(key, string);
            rows.push_back(string);
        }
        typed = t.AddStringList(rows);
        break;
    }
    }
    return t.AddValueRow(key, type, typed);
}

// Walks from the root down, each category being the parent of the next. For {A, B}, A is added
// under the root and B under A, and B's row is returned. An empty path gives kNoRow, which stands
// for the root.
std::int32_t AttributeStore::ResolveCategoryPath(const std::vector<std::u16string>& path) {
    std::int32_t current = kNoRow; // the root
    for (const std::u16string& name : path)
        current = state_->tables.AddCategory(current, name);
    return current;
}

// Unlinks the item from its values and tags but keeps its row, since items are addressed by
// position and removing one would shift all later ones. The emptied row is put on the dead list
// instead.
void AttributeStore::DeleteItem(Item item) {
    Guard guard(lock_, kExclusive);
    if (!state_ || item.Row() < 0 || item.Row() >= ItemCount()) return;
    StoreTables& t = state_->tables;
    const auto at = static_cast<std::size_t>(item.Row());
    // The uses must be taken back while the item's lists still say which rows they are; clearing
    // first would leave the item in their usedBy for good.
    const RowList properties = t.items[at].properties;
    for (const std::int32_t valueRow : properties)
        UpdateValueUse(valueRow, item.Row(), false);
    const RowList tags = t.items[at].attributes;
    for (const std::int32_t tag : tags) {
        UpdateUsedBy(t.tags[static_cast<std::size_t>(tag)].usedBy, item.Row(), false);
        t.Touch(Table::Attributes, tag);
    }
    t.SetIdentifier(item.Row(), kNoRow);
    t.items[at].properties.clear();
    t.items[at].attributes.clear();
    t.Touch(Table::Items, item.Row());
    // A second delete finds empty lists and changes no uses; this test keeps the row from being
    // listed as dead twice.
    if (!t.IsDeadItem(item.Row())) {
        t.deadItems.push_back(item.Row());
        t.TouchDeadItems();
    }
}

// Only looks. The SetRef constructor, by contrast, adds a set that is not there.
SetRef AttributeStore::FindSet(std::u16string_view title) const {
    Guard guard(const_cast<GP::ReadWriteLock&>(lock_), kShared);
    return SetRef(state_ ? state_->tables.FindSet(title) : kNoRow);
}

// Value rows stay in the table after their last item lets go of them, so the ones with an empty
// usedBy are left out. An unknown attribute or a closed store gives an empty list.
SharedList<ValueRef> AttributeStore::GetUsedValues(AttributeRef attribute) const {
    Guard guard(const_cast<GP::ReadWriteLock&>(lock_), kShared);
    std::vector<ValueRef> used;
    // The attribute's own rows, not every value of the store.
    if (const RowList* rows = state_ ? state_->tables.ValueRowsOfKey(attribute.Row()) : nullptr)
        for (const std::int32_t row : *rows)
            if (!state_->tables.valueRows[static_cast<std::size_t>(row)].usedBy.empty()) used.emplace_back(row);
    return SharedList<ValueRef>(std::move(used));
}

// Fills out so that out[i] belongs to items[i], whatever it held before. An invalid item, a
// missing value and a value that is not an integer all give none: if the first item has 5, the
// second has nothing and none is -1, the result is {5, -1}. One lock covers the whole batch, so no
// edit falls between two items.
void AttributeStore::ReadIntegers(const std::vector<Item>& items, AttributeRef attribute, std::int32_t none,
                                  std::vector<std::int32_t>& out) const {
    Guard guard(const_cast<GP::ReadWriteLock&>(lock_), kShared);
    out.assign(items.size(), none);
    if (!state_) return;
    const StoreTables& tables = state_->tables;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::int32_t row = items[i].IsValid() ? tables.ItemValue(items[i].Row(), attribute.Row()) : kNoRow;
        if (row == kNoRow) continue;
        const AttributeValue value = tables.ReadValue(row);
        if (value.Kind() == ValueKind::Integer) out[i] = value.GetInteger();
    }
}

SharedList<AttributeValue> AttributeStore::GetUsedValueContents(AttributeRef attribute) const {
    Guard guard(const_cast<GP::ReadWriteLock&>(lock_), kShared);
    std::vector<AttributeValue> contents;
    // GetUsedValues takes the shared lock again inside this one. The outer guard keeps writers out
    // until the contents are read, and with a closed store the list is empty, so state_ is not
    // followed.
    for (const ValueRef value : GetUsedValues(attribute))
        contents.push_back(state_->tables.ReadValue(value.Row()));
    return SharedList<AttributeValue>(std::move(contents));
}

// Attributes and values.

std::vector<std::u16string> SplitKeyPath(std::u16string_view path) {
    std::vector<std::u16string> tokens;
    std::size_t start = 0;
    // Empty pieces are dropped: "A::B:" gives A and B. The bound includes the end of the text,
    // where the last round finds an empty piece and stops.
    while (start <= path.size()) {
        // The min turns "not found" into the end of the text. Without it, the step past the colon
        // would wrap npos round to 0 and the loop would start again.
        const std::size_t colon = std::min(path.find(u':', start), path.size());
        if (colon > start) tokens.emplace_back(path.substr(start, colon - start));
        start = colon + 1;
    }
    return tokens;
}

// The constructors that find or add a row look under the shared lock first: most find what they name, and a reader
// on the GUI thread then never waits for a writer's commit.

AttributeRef::AttributeRef(std::u16string_view path) {
    AttributeStore& store = AttributeStore::Instance();
    // A path with a colon skips the quick look, because its categories have to be recorded, and
    // that needs the exclusive lock.
    if (path.find(u':') == std::u16string_view::npos) {
        Guard reading(store.lock_, kShared);
        if (!store.state_) return;
        row_ = store.state_->tables.FindKey(path);
        if (row_ != kNoRow) return;
    }
    Guard guard(store.lock_, kExclusive);
    if (!store.state_) return;
    std::vector<std::u16string> tokens = SplitKeyPath(path);
    std::u16string name(path);
    // "A:B" records category A and uses key B. With fewer than two pieces the name stays the whole
    // text as given, colons included.
    if (tokens.size() >= 2) {
        name = tokens.back();
        tokens.pop_back();
        (void)store.ResolveCategoryPath(tokens); // kept as a category; the key row is found by its name alone
    }
    row_ = store.state_->tables.AddKey(name);
}

AttributeRef::AttributeRef(ValueRef value) {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    if (store.state_ && value.IsValid() &&
        static_cast<std::size_t>(value.Row()) < store.state_->tables.valueRows.size())
        row_ = store.state_->tables.valueRows[static_cast<std::size_t>(value.Row())].key;
}

std::u16string AttributeRef::GetName() const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    // A ref is just a number and can outlive the store it came from, so the range is tested and
    // not only the open state.
    if (!store.state_ || row_ < 0 || static_cast<std::size_t>(row_) >= store.state_->tables.keys.size()) return {};
    return store.state_->tables.keys[static_cast<std::size_t>(row_)].key;
}

ValueRef::ValueRef(AttributeRef attribute, const AttributeValue& value) {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    if (!store.state_ || !attribute.IsValid() ||
        static_cast<std::size_t>(attribute.Row()) >= store.state_->tables.keys.size())
        return;
    row_ = store.MakeValueRow(attribute.Row(), value);
}

ValueRef::ValueRef(AttributeRef attribute, std::u16string_view text, bool exactCase) {
    AttributeStore& store = AttributeStore::Instance();
    std::u16string upper;
    // Without exactCase a stored string that differs only in case is reused: if "Red" exists,
    // "red" finds it through "RED" and the value reads back as "Red". The spelling passed in is
    // stored only when nothing matches. Upper-casing is done before the lock to keep the locked
    // part short.
    if (!exactCase) {
        upper = text;
        GP::ToUpperWString(upper);
    }
    const auto findString = [&](const StoreTables& t) {
        return exactCase ? t.FindString(text) : t.FindStringByUpperCase(upper);
    };
    {
        Guard reading(store.lock_, kShared);
        if (!store.state_ || !attribute.IsValid() ||
            static_cast<std::size_t>(attribute.Row()) >= store.state_->tables.keys.size())
            return;
        const StoreTables& t = store.state_->tables;
        if (const std::int32_t string = findString(t); string != kNoRow) {
            row_ = t.FindValueRow(attribute.Row(), PropertyType::Text, string);
            // The string can be known while this attribute has no value with it; row_ is then
            // kNoRow and the exclusive part adds the value row.
            if (row_ != kNoRow) return;
        }
    }
    Guard guard(store.lock_, kExclusive);
    // No lock was held between the two guards, so the store may have been changed or closed; every
    // test and the string lookup are done afresh.
    if (!store.state_ || !attribute.IsValid() ||
        static_cast<std::size_t>(attribute.Row()) >= store.state_->tables.keys.size())
        return;
    StoreTables& t = store.state_->tables;
    std::int32_t string = findString(t);
    if (string == kNoRow) string = t.AddString(text);
    row_ = t.AddValueRow(attribute.Row(), PropertyType::Text, string);
}

AttributeValue ValueRef::Read() const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    return store.state_ ? store.state_->tables.ReadValue(row_) : AttributeValue();
}

// Items.

namespace {

// The item's row when the store is open and the row exists.
ItemRow* ItemAt(StoreTables* tables, std::int32_t row) {
    // The pointer goes into the item vector, so it is good only under the caller's lock and until
    // an item is added.
    if (!tables || row < 0 || static_cast<std::size_t>(row) >= tables->items.size()) return nullptr;
    return &tables->items[static_cast<std::size_t>(row)];
}

bool ValidValue(StoreTables* tables, ValueRef value) {
    return tables && value.IsValid() && static_cast<std::size_t>(value.Row()) < tables->valueRows.size();
}

} // namespace

Item::Item(ValueRef identifier) {
    AttributeStore& store = AttributeStore::Instance();
    {
        // An item that already carries this identifier is found without a write.
        Guard reading(store.lock_, kShared);
        StoreTables* t = store.Tables();
        if (!ValidValue(t, identifier)) return;
        const std::int32_t found = t->FindItemByIdentifier(identifier.Row());
        // Being found is not enough: the item must still name this identifier and list it among
        // its values. Anything else goes to the exclusive part, where SetItemValue links the
        // value.
        if (const ItemRow* row = ItemAt(t, found);
            row != nullptr && row->identifier == identifier.Row() && Contains(row->properties, identifier.Row())) {
            row_ = found;
            return;
        }
    }
    Guard guard(store.lock_, kExclusive);
    StoreTables* t = store.Tables();
    if (!ValidValue(t, identifier)) return;
    // A single user of the value is taken as the item, even if it is identified by another value.
    // With several users the identifier decides, and with none a new item is made. Example: usedBy
    // {4} gives item 4, and an empty list gives a new row.
    const RowList& users = t->valueRows[static_cast<std::size_t>(identifier.Row())].usedBy;
    if (users.size() == 1)
        row_ = users.front();
    else if (users.size() > 1)
        row_ = t->FindItemByIdentifier(identifier.Row());
    if (row_ == kNoRow) row_ = t->NewItem(identifier.Row());
    store.SetItemValue(row_, identifier.Row());
}

ValueRef Item::GetIdentifier() const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    const ItemRow* row = ItemAt(store.Tables(), row_);
    return ValueRef(row ? row->identifier : kNoRow);
}

bool Item::HasTag(std::u16string_view text) const {
    AttributeStore& store = AttributeStore::Instance();
    {
        Guard reading(store.lock_, kShared);
        const ItemRow* row = ItemAt(store.Tables(), row_);
        if (!row) return false;
        if (const std::int32_t tag = store.Tables()->FindTag(text); tag != kNoRow)
            return Contains(row->attributes, tag);
    }
    // A tag asked about is kept as a tag row, as adding it would.
    Guard guard(store.lock_, kExclusive);
    // The item is fetched again because the lock was released, and the tag may have been added to
    // it meanwhile, so the answer comes from a new search.
    const ItemRow* row = ItemAt(store.Tables(), row_);
    if (!row) return false;
    return Contains(row->attributes, store.Tables()->AddTag(text));
}

// Links both ends, the item's tag list and the tag's usedBy, and marks both rows for saving. A tag
// the item already has changes nothing, which keeps usedBy at one entry per tag.
void Item::AddTag(std::u16string_view text) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    ItemRow* row = ItemAt(store.Tables(), row_);
    if (!row) return;
    StoreTables& t = *store.Tables();
    const std::int32_t tag = t.AddTag(text);
    if (Contains(row->attributes, tag)) return;
    row->attributes.push_back(tag);
    t.Touch(Table::Items, row_);
    store.UpdateUsedBy(t.tags[static_cast<std::size_t>(tag)].usedBy, row_, true);
    t.Touch(Table::Attributes, tag);
}

void Item::RemoveTag(std::u16string_view text) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    ItemRow* row = ItemAt(store.Tables(), row_);
    if (!row) return;
    StoreTables& t = *store.Tables();
    // FindTag, not AddTag, so that removing an unknown text creates no tag row.
    const std::int32_t tag = t.FindTag(text);
    const auto entry = std::find(row->attributes.begin(), row->attributes.end(), tag);
    if (tag == kNoRow || entry == row->attributes.end()) return;
    store.UpdateUsedBy(t.tags[static_cast<std::size_t>(tag)].usedBy, row_, false);
    t.Touch(Table::Attributes, tag);
    row->attributes.erase(entry);
    t.Touch(Table::Items, row_);
}

SharedList<std::u16string> Item::GetTags() const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    const ItemRow* row = ItemAt(store.Tables(), row_);
    std::vector<std::u16string> texts;
    if (row)
        for (const std::int32_t tag : row->attributes)
            texts.push_back(store.Tables()->tags[static_cast<std::size_t>(tag)].value);
    return SharedList<std::u16string>(std::move(texts));
}

ValueRef Item::GetValue(AttributeRef attribute) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    return ValueRef(store.Tables() ? store.Tables()->ItemValue(row_, attribute.Row()) : kNoRow);
}

SharedList<ValueRef> Item::GetValues() const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    const ItemRow* row = ItemAt(store.Tables(), row_);
    std::vector<ValueRef> values;
    if (row)
        for (const std::int32_t valueRow : row->properties)
            values.emplace_back(valueRow);
    return SharedList<ValueRef>(std::move(values));
}

void Item::SetValue(ValueRef value) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    if (!ItemAt(store.Tables(), row_) || !ValidValue(store.Tables(), value)) return;
    store.SetItemValue(row_, value.Row());
}

void Item::SetValue(AttributeRef attribute, const AttributeValue& value) const {
    AttributeStore& store = AttributeStore::Instance();
    // Held across both steps so that no other writer comes between making the value and setting
    // it. The constructor and the other SetValue take the lock again inside.
    Guard guard(store.lock_, kExclusive);
    SetValue(ValueRef(attribute, value));
}

void Item::RemoveKey(AttributeRef attribute) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    ItemRow* row = ItemAt(store.Tables(), row_);
    if (!row) return;
    StoreTables& t = *store.Tables();
    for (auto entry = row->properties.begin(); entry != row->properties.end(); ++entry) {
        if (t.valueRows[static_cast<std::size_t>(*entry)].key != attribute.Row()) continue;
        // The use is taken back first, because erasing the entry loses the value's row number.
        // Only usedBy lists change in this call, so the iterator stays good.
        store.UpdateValueUse(*entry, row_, false);
        row->properties.erase(entry);
        t.Touch(Table::Items, row_);
        // Stops at the first match: SetItemValue keeps one value per key, and the erase has made
        // the iterator unusable.
        return;
    }
}

void Item::RemoveValue(ValueRef value) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    ItemRow* row = ItemAt(store.Tables(), row_);
    if (!row) return;
    const auto entry = std::find(row->properties.begin(), row->properties.end(), value.Row());
    if (entry == row->properties.end()) return;
    store.UpdateValueUse(value.Row(), row_, false);
    row->properties.erase(entry);
    store.Tables()->Touch(Table::Items, row_);
}

// Sets.

SetRef::SetRef(std::u16string_view title) {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    if (store.Tables()) row_ = store.Tables()->AddSet(title);
}

namespace {

SetRow* SetAt(StoreTables* tables, std::int32_t row) {
    if (!tables || row < 0 || static_cast<std::size_t>(row) >= tables->sets.size()) return nullptr;
    return &tables->sets[static_cast<std::size_t>(row)];
}

} // namespace

// Replaces the whole list. Order is kept and repeats are dropped at their later place: {A, B, A}
// becomes A, B. Membership is not entered in the tags' usedBy, which lists items only.
void SetRef::SetMembers(const std::vector<std::u16string>& texts) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    SetRow* set = SetAt(store.Tables(), row_);
    if (!set) return;
    set->members.clear();
    for (const std::u16string& text : texts) {
        const std::int32_t tag = store.Tables()->AddTag(text);
        if (!Contains(set->members, tag)) set->members.push_back(tag);
    }
    store.Tables()->Touch(Table::Sets, row_);
}

void SetRef::AddMember(std::u16string_view text) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    SetRow* set = SetAt(store.Tables(), row_);
    if (!set) return;
    const std::int32_t tag = store.Tables()->AddTag(text);
    // Returns before Touch, so adding a member twice gives the next commit nothing to write.
    if (Contains(set->members, tag)) return;
    set->members.push_back(tag);
    store.Tables()->Touch(Table::Sets, row_);
}

void SetRef::RemoveMember(std::u16string_view text) const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kExclusive);
    SetRow* set = SetAt(store.Tables(), row_);
    if (!set) return;
    const std::int32_t tag = store.Tables()->FindTag(text);
    const auto entry = std::find(set->members.begin(), set->members.end(), tag);
    // An unknown text and a tag outside the set both end here, with the set neither changed nor
    // marked.
    if (tag == kNoRow || entry == set->members.end()) return;
    set->members.erase(entry);
    store.Tables()->Touch(Table::Sets, row_);
}

SharedList<std::u16string> SetRef::GetMembers() const {
    AttributeStore& store = AttributeStore::Instance();
    Guard guard(store.lock_, kShared);
    const SetRow* set = SetAt(store.Tables(), row_);
    std::vector<std::u16string> texts;
    if (set)
        for (const std::int32_t tag : set->members)
            texts.push_back(store.Tables()->tags[static_cast<std::size_t>(tag)].value);
    return SharedList<std::u16string>(std::move(texts));
}

// Built once on first use and kept for the life of the process, so callers may hold on to the
// reference.
const std::vector<std::u16string>& BuiltInPropertyNames() {
    static const std::vector<std::u16string> names{
        u"Name",    u"URL",    u"Vendor",  u"Author",    u"Bank", u"Color",      u"Date Modified", u"Rating",
        u"Comment", u"Inputs", u"Outputs", u"Use Count", u"Flag", u"Components", u"Attributised"};
    return names;
}

// Compares exactly, case included: "Name" is built in, "name" is not.
bool IsBuiltInPropertyName(std::u16string_view name) {
    const auto& names = BuiltInPropertyNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace MV::DB
