#pragma once
// The attribute store's file: one SQLite database with a table per stored view, and the lock file beside it. The
// whole working model is read at open; a commit writes the rows changed since the last one in one transaction, so a
// process killed in the middle leaves the last committed store. Only the holder of the lock file's advisory lock
// writes; a second process, a file of a newer schema or a damaged file leave the store read-only, and then nothing
// at all is written, the lock file included. Every statement binds its values: no text reaches the SQL.

#include "presets/store/StoreTables.h"

#include <string>

struct sqlite3;

namespace MV::DB {

enum class OpenState {
    Writable,
    OtherInstance, // another process holds the lock
    NewerVersion,  // the file's schema is newer than this program's
    OwnerMismatch, // the file belongs to another owner (only when asked to check)
    Damaged,       // the file is not a store this program can read
    Unavailable,   // neither the file nor its lock could be opened or created
};

class StoreFile {
public:
    StoreFile() = default;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    ~StoreFile() { Close(); }

    // Opens the database at the UTF-8 path (the lock file is the path with "Lock" appended) and reads it into the
    // tables. A missing file is created with the current schema and the owner's Version row. The tables hold what
    // could be read whatever the outcome; anything but Writable means this object will never write.
    OpenState Open(const std::string& path, const std::u16string& ownerName, bool checkOwnerName, StoreTables& tables);
    [[nodiscard]] bool IsWritable() const { return writable_; }
    // Why the last open or commit failed, for the log and the user's message.
    [[nodiscard]] const std::u16string& GetError() const { return error_; }

    // Writes the changed rows in one transaction. True (and nothing written) when read-only or unchanged; false,
    // with the changes still marked for the next commit, when the database refused them.
    [[nodiscard]] bool Commit(StoreTables& tables);
    // Releases the lock and the database; writes nothing.
    void Close();

private:
    [[nodiscard]] bool CreateSchema(const std::u16string& ownerName);
    [[nodiscard]] bool Load(StoreTables& tables);
    [[nodiscard]] bool WriteChanges(const StoreTables& tables);
    [[nodiscard]] bool Fail(const char* what);
    void ReleaseLock();

    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    bool writable_ = false;
    std::u16string error_;
};

} // namespace MV::DB
