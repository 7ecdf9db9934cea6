#pragma once
// The sound database's life in the process: start-up records where the database and the definition files live,
// registers their file types, prepares the vocabularies and opens the store; exit closes it. The application hooks
// wrap them for the plug-in module's first open and last close, and every instrument's end commits the store.

#include "gp/files/FilePath.h"

#include <string_view>

namespace MV::GP {
class FileType;
}

namespace MV::DB {

// The owner of the database: the product name written into its Version row and named in the store's messages.
inline constexpr std::u16string_view kSoundDatabaseOwner = u"Tolvar 4";

struct SoundDatabaseStart {
    bool databaseWasMissing = false;
    bool hasMessage = false;
};

[[nodiscard]] SoundDatabaseStart InitSoundDatabase(std::u16string_view ownerName, const GP::FilePath& databasePath,
                                                   const GP::FilePath& defaultDefinitionsFolder,
                                                   const GP::FilePath& userDefinitionsFolder, bool checkOwnerName);
void ExitSoundDatabase();

// The four database file types in one batch; removed again at exit.
void RegisterDatabaseFileTypes();
// Null while the database is not started.
[[nodiscard]] const GP::FileType* GetAttributeDefinitionFileType();

// The application's start: the database folder in the user's content, created when missing, the store opened
// there with its definitions and the tag tree's level sets; a message from opening goes to the user's queue.
void InitSoundDatabaseForApp();
// The application's exit: User.vad written, the store closed.
void ExitSoundDatabaseForApp();
// The end of an instrument: the store and changed user sets are written.
void CommitSoundDatabase();

} // namespace MV::DB
