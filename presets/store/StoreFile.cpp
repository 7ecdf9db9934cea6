/*
 * Keeps an in-memory StoreTables model and one SQLite file in step. Open takes the lock file
 * first, opens the database with rights that depend on that lock, creates the schema in an empty
 * file, has Load read the tables, and then judges version and owner. Commit sends the rows marked
 * as changed through WriteChanges inside one transaction and clears the marks after it has
 * succeeded. Statement turns texts, row lists and times into little-endian blobs and back, so its
 * writing and reading methods must change in pairs. The flag writable_, set at the very end of
 * Open, decides whether Commit touches the file.
 */
#include "presets/store/StoreFile.h"

#include "gp/text/Convert.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace MV::DB {

namespace {

// Waited for while another process commits to the file this one reads.
constexpr int kBusyTimeoutMs = 2000;

// One table per view; subviews are little-endian int32 lists and texts UTF-16LE code units, both as blobs.
constexpr const char* kSchema = R"sql(
CREATE TABLE Version(Row INTEGER PRIMARY KEY, Value INTEGER NOT NULL, Name BLOB NOT NULL, Debug TEXT NOT NULL);
CREATE TABLE Items(Row INTEGER PRIMARY KEY, Identifier INTEGER NOT NULL, Properties BLOB NOT NULL,
                   Attributes BLOB NOT NULL);
CREATE TABLE Attributes(Row INTEGER PRIMARY KEY, Value BLOB NOT NULL, UpperCase BLOB NOT NULL, Debug TEXT NOT NULL,
                        UsedBy BLOB NOT NULL);
CREATE TABLE PropertyMap(Row INTEGER PRIMARY KEY, Key INTEGER NOT NULL, Type INTEGER NOT NULL,
                         Value INTEGER NOT NULL, UsedBy BLOB NOT NULL);
CREATE TABLE PropertyCategories(Row INTEGER PRIMARY KEY, Parent INTEGER NOT NULL, Name BLOB NOT NULL);
CREATE TABLE PropertyKeys(Row INTEGER PRIMARY KEY, Key BLOB NOT NULL, Category INTEGER NOT NULL,
                          UsedBy BLOB NOT NULL);
CREATE TABLE PropertyStrings(Row INTEGER PRIMARY KEY, Value BLOB NOT NULL, UpperCase BLOB NOT NULL,
                             Debug TEXT NOT NULL, UsedBy BLOB NOT NULL);
CREATE TABLE PropertyIntegers(Row INTEGER PRIMARY KEY, Value INTEGER NOT NULL, UsedBy BLOB NOT NULL);
CREATE TABLE PropertyDateTimes(Row INTEGER PRIMARY KEY, Value BLOB NOT NULL, UsedBy BLOB NOT NULL);
CREATE TABLE PropertyStringLists(Row INTEGER PRIMARY KEY, "Values" BLOB NOT NULL, UsedBy BLOB NOT NULL);
CREATE TABLE ListValueMap(Row INTEGER PRIMARY KEY, Key INTEGER NOT NULL, Value INTEGER NOT NULL,
                          UsedBy BLOB NOT NULL);
CREATE TABLE Sets(Row INTEGER PRIMARY KEY, Title BLOB NOT NULL, Debug TEXT NOT NULL, Members BLOB NOT NULL);
CREATE TABLE DeadItems(Row INTEGER PRIMARY KEY, "Index" INTEGER NOT NULL);
)sql";

// Owns one prepared statement from construction to destruction. As in SQLite itself, bound
// parameters count from 1 and result columns from 0, so the same field has different numbers in an
// insert and in a select.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // On a failed prepare statement_ stays null, which sqlite3_finalize accepts as a no-op;
        // callers ask Ok() before they step.
        ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK;
    }
    // A copy would finalize the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }

    [[nodiscard]] bool Ok() const { return ok_; }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return sqlite3_step(statement_); }
    // Runs a bound write and readies the statement for the next row.
    [[nodiscard]] bool Run() {
        // The result is taken before the reset. Clearing the bindings makes a parameter that the
        // next row forgets to bind NULL, which the NOT NULL columns refuse, instead of silently
        // repeating the previous row's value.
        const bool done = sqlite3_step(statement_) == SQLITE_DONE;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        return done;
    }

    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // An empty view may carry a null data pointer, and SQLite would bind that as NULL against a
    // NOT NULL column; the literal gives a blob of zero length instead. SQLITE_TRANSIENT has
    // SQLite copy the bytes, so the text need not outlive the call.
    void Bind(int index, std::u16string_view text) {
        // UTF-16LE on every platform this builds for; the blob is the code units without terminator.
        sqlite3_bind_blob(statement_, index, text.empty() ? "" : static_cast<const void*>(text.data()),
                          static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    }
    // Fills the Debug columns, a readable copy of the UTF-16 blob for someone browsing the file.
    // Load never selects them.
    void BindUtf8(int index, std::u16string_view text) {
        const std::string utf8 = GP::WStringToUtf8(text);
        sqlite3_bind_text(statement_, index, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    // Four bytes per entry, lowest first: the list 1, -1 becomes 01 00 00 00 FF FF FF FF. An empty
    // list gives a zero-length blob, not NULL, because the string's data pointer is never null.
    void Bind(int index, const RowList& list) {
        std::string bytes(list.size() * 4, '\0');
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto v = static_cast<std::uint32_t>(list[i]);
            for (int b = 0; b < 4; ++b)
                bytes[i * 4 + static_cast<std::size_t>(b)] = static_cast<char>((v >> (8 * b)) & 0xFF);
        }
        sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    // Stores all 64 bits as exactly eight bytes, lowest first; DateTimeBytes refuses a blob of
    // another length.
    void BindDateTime(int index, std::int64_t value) {
        unsigned char bytes[8];
        for (int b = 0; b < 8; ++b)
            bytes[b] = static_cast<unsigned char>((static_cast<std::uint64_t>(value) >> (8 * b)) & 0xFF);
        sqlite3_bind_blob(statement_, index, bytes, 8, SQLITE_TRANSIENT);
    }

    [[nodiscard]] std::int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
    // The 32-bit columns: false when the stored number does not fit.
    [[nodiscard]] bool Int32(int column, std::int32_t& out) {
        // Without the type check SQLite would convert, and a NULL or a text without digits would
        // pass as 0. The range check refuses 3000000000 instead of letting it wrap to a negative
        // row number.
        if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) return false;
        const std::int64_t value = Integer(column);
        if (value < INT32_MIN || value > INT32_MAX) return false;
        out = static_cast<std::int32_t>(value);
        return true;
    }
    // Joins byte pairs, low byte first: 41 00 E9 00 gives the two code units 0x0041 and 0x00E9. An
    // odd byte count cannot be whole code units and fails; an empty blob is an empty text.
    [[nodiscard]] bool Text(int column, std::u16string& out) {
        const auto [bytes, size] = Blob(column);
        if (size % 2 != 0) return false;
        out.resize(size / 2);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return true;
    }
    // The reverse of binding a RowList. The bytes are gathered in an unsigned value, so FF FF FF
    // FF comes back as -1; a length that is not a multiple of four fails.
    [[nodiscard]] bool List(int column, RowList& out) {
        const auto [bytes, size] = Blob(column);
        if (size % 4 != 0) return false;
        out.resize(size / 4); // bounded by the bytes that are there
        for (std::size_t i = 0; i < out.size(); ++i) {
            std::uint32_t v = 0;
            for (int b = 0; b < 4; ++b)
                v |= static_cast<std::uint32_t>(bytes[4 * i + static_cast<std::size_t>(b)]) << (8 * b);
            out[i] = static_cast<std::int32_t>(v);
        }
        return true;
    }
    [[nodiscard]] bool DateTimeBytes(int column, std::int64_t& out) {
        const auto [bytes, size] = Blob(column);
        if (size != 8) return false;
        std::uint64_t v = 0;
        for (int b = 0; b < 8; ++b)
            v |= static_cast<std::uint64_t>(bytes[b]) << (8 * b);
        out = static_cast<std::int64_t>(v);
        return true;
    }

private:
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, and both read as
    // size 0 here. The pointer belongs to the statement and is good only until the next step,
    // reset or finalize, so the callers copy the bytes out at once.
    std::pair<const unsigned char*, std::size_t> Blob(int column) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
        const int size = sqlite3_column_bytes(statement_, column);
        return {bytes, bytes ? static_cast<std::size_t>(size) : 0};
    }

    sqlite3_stmt* statement_ = nullptr;
    bool ok_ = false;
};

// Reads every row of a table in row order; the row numbers must run 0, 1, 2 ... as they were written.
template <typename ReadRow>
bool ReadTable(sqlite3* db, const char* sql, ReadRow readRow) {
    // The select must have Row as its first column. The readers append one entry per call, so the
    // check makes a row's number equal its index in the vector, which is how other rows refer to
    // it. Rows 0, 1, 3 fail at the third, where 2 was expected.
    Statement select(db, sql);
    if (!select.Ok()) return false;
    std::int64_t expected = 0;
    int step;
    while ((step = select.Step()) == SQLITE_ROW) {
        // The increment comes before the second test, so the row count itself also stays within an
        // int32.
        if (select.Integer(0) != expected++ || expected > INT32_MAX) return false;
        if (!readRow(select)) return false;
    }
    // The loop ends on an error too, such as a busy or corrupt file; only SQLITE_DONE proves that
    // the whole table was read.
    return step == SQLITE_DONE;
}

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

// Returns false so that a caller can fail in one statement. sqlite3_errmsg describes the
// connection's latest call, so this has to run before a ROLLBACK or Close replaces or drops the
// message.
bool StoreFile::Fail(const char* what) {
    error_ = GP::Utf8ToWString(what);
    if (db_) {
        error_ += u": ";
        error_ += GP::Utf8ToWString(sqlite3_errmsg(db_));
    }
    return false;
}

// The tables are reset before the first step that can fail, so an early exit leaves a usable empty
// model under the given owner name. The exits after a successful Load keep the rows that were
// read, even though the file is closed.
OpenState StoreFile::Open(const std::string& path, const std::u16string& ownerName, bool checkOwnerName,
                          StoreTables& tables) {
    // Drops a lock still held from an earlier Open. A flock belongs to the opened descriptor, so a
    // second descriptor would be refused even within the same process.
    Close();
    error_.clear();
    tables = StoreTables{};
    tables.ownerName = ownerName;
    tables.RebuildIndexes();

    const std::string lockPath = path + "Lock";
    // The file is not truncated here, since it may hold another process's id. O_CLOEXEC keeps a
    // program started from this process from inheriting the descriptor and with it the lock.
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        error_ = GP::Utf8ToWString(std::string("the lock file could not be opened: ") + std::strerror(errno));
        return OpenState::Unavailable;
    }
    // LOCK_NB returns at once instead of waiting until the other process ends.
    const bool locked = flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    if (!locked) ReleaseLock();

    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (!locked && !exists) return OpenState::OtherInstance; // nothing to read yet: an empty store in memory

    // Only the lock holder may create or change the file. SQLITE_OPEN_NOMUTEX leaves the
    // connection without its own mutex, so callers must not use this object from two threads at
    // once.
    const int flags = locked ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // SQLite usually hands out a handle even when opening fails. Fail reads the message from it,
    // and Close must still release it.
    if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        (void)Fail("the database could not be opened");
        Close();
        return locked ? OpenState::Unavailable : OpenState::OtherInstance;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // A file without any table is new (or was left empty by a first start that failed): give it the schema.
    std::int64_t tableCount = -1;
    {
        // SQLite reads the file only with the first statement, so a file that is no database shows
        // up here and not at the open above; the count then stays -1. The block finalizes the
        // statement before the schema is created or the connection closed.
        Statement count(db_, "SELECT count(*) FROM sqlite_master");
        if (count.Ok() && count.Step() == SQLITE_ROW) tableCount = count.Integer(0);
    }
    if (tableCount < 0) {
        (void)Fail("the file is not a sound database");
        Close();
        return OpenState::Damaged;
    }
    // A process without the lock never creates the schema, even in an empty file.
    if (tableCount == 0 && locked && !CreateSchema(ownerName)) {
        Close();
        return OpenState::Unavailable;
    }
    // Skipped only for an empty file seen without the lock: it has no tables to select from, and
    // Load would report it as damaged. A schema created just now is loaded like an old one, so
    // version and owner name come from the file in both cases.
    if (tableCount != 0 || locked) {
        if (!Load(tables)) {
            // Load appends as it reads and may have stopped halfway, so the partial model is
            // thrown away. Close leaves error_ alone, and the reason survives.
            tables = StoreTables{};
            tables.ownerName = ownerName;
            tables.RebuildIndexes();
            Close();
            return OpenState::Damaged;
        }
    }
    // The model is now a snapshot: with the connection closed, later commits of the other process
    // do not reach it.
    if (!locked) {
        Close();
        return OpenState::OtherInstance;
    }
    if (tables.version > kSchemaVersion) {
        Close();
        return OpenState::NewerVersion;
    }
    // There is no conversion from an older schema, so from here on only an equal version
    // continues.
    if (tables.version < kSchemaVersion) {
        error_ = u"the file has a schema this program does not read";
        Close();
        return OpenState::Damaged;
    }
    // The names are compared exactly, letter case included. With the check on, a file without an
    // owner name passes only if the given name is empty as well.
    if (checkOwnerName && tables.ownerName != ownerName) {
        Close();
        return OpenState::OwnerMismatch;
    }
    // Reached with an empty stored name when no check was asked for. The name is adopted in memory
    // and marked, and the next Commit writes it.
    if (tables.ownerName.empty()) {
        tables.ownerName = ownerName;
        tables.TouchVersion();
    }
    // Who holds the lock, for a person looking at the folder; the lock itself is the flock.
    const std::string holder = std::to_string(getpid()) + "\n";
    // Truncating first removes the rest of a longer id: 678 written over 12345 would leave a stray
    // line with 5. The freshly opened descriptor still stands at offset 0. A failed write is
    // ignored, as nothing depends on the text.
    if (ftruncate(lockFd_, 0) == 0) (void)!write(lockFd_, holder.data(), holder.size());
    // The only place that sets it, so every earlier exit leaves Commit without effect.
    writable_ = true;
    return OpenState::Writable;
}

// Schema and Version row go into one transaction. A process killed in between leaves a file
// without tables, which the next Open fills again; a schema without its Version row would be
// refused by Load.
bool StoreFile::CreateSchema(const std::u16string& ownerName) {
    if (!Execute(db_, "BEGIN IMMEDIATE")) return Fail("the database could not be created");
    bool ok = Execute(db_, kSchema);
    if (ok) {
        // Row is the constant 0 because ReadTable expects numbering from 0 and Load accepts just
        // one row.
        Statement version(db_, "INSERT INTO Version(Row, Value, Name, Debug) VALUES(0, ?, ?, ?)");
        ok = version.Ok();
        if (ok) {
            version.Bind(1, std::int64_t{kSchemaVersion});
            version.Bind(2, ownerName);
            version.BindUtf8(3, ownerName);
            ok = version.Run();
        }
    }
    // A failed COMMIT can leave the transaction open, so that case also goes on to the ROLLBACK.
    if (ok && Execute(db_, "COMMIT")) return true;
    (void)Fail("the database could not be created");
    (void)Execute(db_, "ROLLBACK");
    return false;
}

// The chain stops at the first table that fails. In each reader the column numbers follow its own
// select list, where column 0 is the Row that ReadTable has already checked; adding a column means
// changing the select, the reader, the schema and WriteChanges together.
bool StoreFile::Load(StoreTables& t) {
    bool versionSeen = false;
    const bool ok =
        ReadTable(db_, "SELECT Row, Value, Name FROM Version ORDER BY Row",
                  [&](Statement& s) {
                      if (versionSeen) return false; // exactly one row
                      versionSeen = true;
                      return s.Int32(1, t.version) && s.Text(2, t.ownerName);
                  }) &&
        ReadTable(db_, "SELECT Row, Identifier, Properties, Attributes FROM Items ORDER BY Row",
                  [&](Statement& s) {
                      // The reference is used only within this call, because the next row's
                      // emplace_back may move the vector.
                      ItemRow& row = t.items.emplace_back();
                      return s.Int32(1, row.identifier) && s.List(2, row.properties) && s.List(3, row.attributes);
                  }) &&
        ReadTable(db_, "SELECT Row, Value, UpperCase, UsedBy FROM Attributes ORDER BY Row",
                  [&](Statement& s) {
                      TagRow& row = t.tags.emplace_back();
                      return s.Text(1, row.value) && s.Text(2, row.upperCase) && s.List(3, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, Key, Type, Value, UsedBy FROM PropertyMap ORDER BY Row",
                  [&](Statement& s) {
                      ValueRow& row = t.valueRows.emplace_back();
                      std::int32_t type = 0;
                      const bool read =
                          s.Int32(1, row.key) && s.Int32(2, type) && s.Int32(3, row.value) && s.List(4, row.usedBy);
                      // The file holds the enumerator's plain number, so renumbering PropertyType
                      // would change the meaning of existing files.
                      row.type = static_cast<PropertyType>(type);
                      return read;
                  }) &&
        ReadTable(db_, "SELECT Row, Parent, Name FROM PropertyCategories ORDER BY Row",
                  [&](Statement& s) {
                      CategoryRow& row = t.categories.emplace_back();
                      return s.Int32(1, row.parent) && s.Text(2, row.name);
                  }) &&
        ReadTable(db_, "SELECT Row, Key, Category, UsedBy FROM PropertyKeys ORDER BY Row",
                  [&](Statement& s) {
                      KeyRow& row = t.keys.emplace_back();
                      return s.Text(1, row.key) && s.Int32(2, row.category) && s.List(3, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, Value, UpperCase, UsedBy FROM PropertyStrings ORDER BY Row",
                  [&](Statement& s) {
                      StringRow& row = t.strings.emplace_back();
                      return s.Text(1, row.value) && s.Text(2, row.upperCase) && s.List(3, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, Value, UsedBy FROM PropertyIntegers ORDER BY Row",
                  [&](Statement& s) {
                      IntegerRow& row = t.integers.emplace_back();
                      return s.Int32(1, row.value) && s.List(2, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, Value, UsedBy FROM PropertyDateTimes ORDER BY Row",
                  [&](Statement& s) {
                      DateTimeRow& row = t.dateTimes.emplace_back();
                      return s.DateTimeBytes(1, row.value) && s.List(2, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, \"Values\", UsedBy FROM PropertyStringLists ORDER BY Row",
                  [&](Statement& s) {
                      StringListRow& row = t.stringLists.emplace_back();
                      return s.List(1, row.values) && s.List(2, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, Key, Value, UsedBy FROM ListValueMap ORDER BY Row",
                  [&](Statement& s) {
                      ListValueRow& row = t.listValues.emplace_back();
                      return s.Int32(1, row.key) && s.Int32(2, row.value) && s.List(3, row.usedBy);
                  }) &&
        ReadTable(db_, "SELECT Row, Title, Members FROM Sets ORDER BY Row",
                  [&](Statement& s) {
                      SetRow& row = t.sets.emplace_back();
                      return s.Text(1, row.title) && s.List(2, row.members);
                  }) &&
        ReadTable(db_, "SELECT Row, \"Index\" FROM DeadItems ORDER BY Row", [&](Statement& s) {
            // Index and Values are SQL keywords, which is why these two column names are quoted in
            // the schema and in each statement.
            std::int32_t index = 0;
            if (!s.Int32(1, index)) return false;
            t.deadItems.push_back(index);
            return true;
        });
    // Also reached when a reader refused a row; the SQLite text that Fail appends then need not
    // describe the cause.
    if (!ok) return Fail("the database could not be read");
    if (!versionSeen) {
        error_ = u"the database has no version";
        return false;
    }
    if (t.version <= kSchemaVersion) {
        // A newer schema may mean other things by its rows; it is read as it stands and never written.
        if (std::u16string problem = t.Validate(); !problem.empty()) {
            error_ = u"the database is inconsistent: " + problem;
            return false;
        }
    }
    // Runs after the validation, since the indexes are derived from the rows. When Load fails,
    // Open rebuilds them for the emptied tables instead.
    t.RebuildIndexes();
    return true;
}

// The change marks are cleared only once COMMIT has succeeded. Clearing them earlier would lose
// the changes if the database refused them, as the next Commit would not know which rows to write.
bool StoreFile::Commit(StoreTables& tables) {
    // Read-only counts as success, so a true result does not prove that anything reached the file;
    // the marks then stay set. This test also keeps Execute away from the null handle after Close.
    if (!writable_ || !tables.HasChanges()) return true;
    // IMMEDIATE takes the write lock at the start, so a competing writer is noticed here and not
    // halfway through the rows.
    if (!Execute(db_, "BEGIN IMMEDIATE")) return Fail("the database could not be saved");
    // If either half fails, the ROLLBACK below must end the transaction, or the next BEGIN would
    // be refused for nesting.
    if (WriteChanges(tables) && Execute(db_, "COMMIT")) {
        tables.ForgetChanges();
        return true;
    }
    (void)Fail("the database could not be saved");
    (void)Execute(db_, "ROLLBACK");
    return false;
}

// Expects the transaction that Commit has opened. Rows are written whole, not by column, and a
// false result leaves earlier statements in effect until the caller rolls back.
bool StoreFile::WriteChanges(const StoreTables& t) {
    // Prepares the insert once and runs it for each changed row: with rows 3 and 7 marked, it runs
    // twice. The row number is bound as parameter 1 here, so the callbacks start at 2.
    auto each = [&](Table table, const char* sql, auto bind) {
        const RowList& rows = t.Changed(table);
        if (rows.empty()) return true;
        Statement insert(db_, sql);
        if (!insert.Ok()) return false;
        for (const std::int32_t row : rows) {
            insert.Bind(1, std::int64_t{row});
            bind(insert, static_cast<std::size_t>(row));
            if (!insert.Run()) return false;
        }
        return true;
    };
    bool ok = true;
    if (t.VersionChanged()) {
        // OR REPLACE covers both an existing row and one added since the last commit. Added rows
        // must all be marked as changed: if 5 is missing and 6 is written, ReadTable finds a gap
        // and the next Open reports damage.
        Statement version(db_, "INSERT OR REPLACE INTO Version(Row, Value, Name, Debug) VALUES(0, ?, ?, ?)");
        ok = version.Ok();
        if (ok) {
            version.Bind(1, std::int64_t{t.version});
            version.Bind(2, t.ownerName);
            version.BindUtf8(3, t.ownerName);
            ok = version.Run();
        }
    }
    ok = ok &&
         each(Table::Items, "INSERT OR REPLACE INTO Items(Row, Identifier, Properties, Attributes) VALUES(?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, std::int64_t{t.items[i].identifier});
                  s.Bind(3, t.items[i].properties);
                  s.Bind(4, t.items[i].attributes);
              }) &&
         each(Table::Attributes,
              "INSERT OR REPLACE INTO Attributes(Row, Value, UpperCase, Debug, UsedBy) VALUES(?,?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, t.tags[i].value);
                  s.Bind(3, t.tags[i].upperCase);
                  s.BindUtf8(4, t.tags[i].value);
                  s.Bind(5, t.tags[i].usedBy);
              }) &&
         each(Table::PropertyMap, "INSERT OR REPLACE INTO PropertyMap(Row, Key, Type, Value, UsedBy) VALUES(?,?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, std::int64_t{t.valueRows[i].key});
                  s.Bind(3, static_cast<std::int64_t>(t.valueRows[i].type));
                  s.Bind(4, std::int64_t{t.valueRows[i].value});
                  s.Bind(5, t.valueRows[i].usedBy);
              }) &&
         each(Table::PropertyCategories, "INSERT OR REPLACE INTO PropertyCategories(Row, Parent, Name) VALUES(?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, std::int64_t{t.categories[i].parent});
                  s.Bind(3, t.categories[i].name);
              }) &&
         each(Table::PropertyKeys, "INSERT OR REPLACE INTO PropertyKeys(Row, Key, Category, UsedBy) VALUES(?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, t.keys[i].key);
                  s.Bind(3, std::int64_t{t.keys[i].category});
                  s.Bind(4, t.keys[i].usedBy);
              }) &&
         each(Table::PropertyStrings,
              "INSERT OR REPLACE INTO PropertyStrings(Row, Value, UpperCase, Debug, UsedBy) VALUES(?,?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, t.strings[i].value);
                  s.Bind(3, t.strings[i].upperCase);
                  s.BindUtf8(4, t.strings[i].value);
                  s.Bind(5, t.strings[i].usedBy);
              }) &&
         each(Table::PropertyIntegers, "INSERT OR REPLACE INTO PropertyIntegers(Row, Value, UsedBy) VALUES(?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, std::int64_t{t.integers[i].value});
                  s.Bind(3, t.integers[i].usedBy);
              }) &&
         each(Table::PropertyDateTimes, "INSERT OR REPLACE INTO PropertyDateTimes(Row, Value, UsedBy) VALUES(?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.BindDateTime(2, t.dateTimes[i].value);
                  s.Bind(3, t.dateTimes[i].usedBy);
              }) &&
         each(Table::PropertyStringLists,
              "INSERT OR REPLACE INTO PropertyStringLists(Row, \"Values\", UsedBy) VALUES(?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, t.stringLists[i].values);
                  s.Bind(3, t.stringLists[i].usedBy);
              }) &&
         each(Table::ListValueMap, "INSERT OR REPLACE INTO ListValueMap(Row, Key, Value, UsedBy) VALUES(?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, std::int64_t{t.listValues[i].key});
                  s.Bind(3, std::int64_t{t.listValues[i].value});
                  s.Bind(4, t.listValues[i].usedBy);
              }) &&
         each(Table::Sets, "INSERT OR REPLACE INTO Sets(Row, Title, Debug, Members) VALUES(?,?,?,?)",
              [&](Statement& s, std::size_t i) {
                  s.Bind(2, t.sets[i].title);
                  s.BindUtf8(3, t.sets[i].title);
                  s.Bind(4, t.sets[i].members);
              });
    // This list is rewritten in full because it can shrink. Going from 4, 9, 12 to 9 by replacing
    // rows alone would leave the old rows 1 and 2 in place. Numbering restarts at 0, as ReadTable
    // demands.
    if (ok && t.DeadItemsChanged()) {
        ok = Execute(db_, "DELETE FROM DeadItems");
        Statement insert(db_, "INSERT INTO DeadItems(Row, \"Index\") VALUES(?, ?)");
        ok = ok && insert.Ok();
        for (std::size_t i = 0; ok && i < t.deadItems.size(); ++i) {
            insert.Bind(1, static_cast<std::int64_t>(i));
            insert.Bind(2, std::int64_t{t.deadItems[i]});
            ok = insert.Run();
        }
    }
    return ok;
}

// Can be called repeatedly: with -1 stored, a second call cannot close a descriptor number that
// has since been reused. The lock file stays on disk, since removing it could let two processes
// lock different files of the same name.
void StoreFile::ReleaseLock() {
    if (lockFd_ < 0) return;
    ::close(lockFd_); // closing the descriptor drops the flock
    lockFd_ = -1;
}

// The database is closed before the lock is released, so the next holder does not start while this
// connection is open. Changes not yet committed remain only in the caller's tables. It may be
// called at any stage of Open and more than once.
void StoreFile::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    writable_ = false;
    ReleaseLock();
}

} // namespace MV::DB
