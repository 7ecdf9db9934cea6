#pragma once
// Where the sound database lives: the "Db" folder of the product's content folder in the user's data folder, with
// the database file, its lock and the attribute definition files side by side. Every name that becomes part of a
// path in that folder passes the one safe-name check first.

#include "gp/files/FilePath.h"

#include <string_view>

namespace MV::DB {

// The database file's name in its folder; the lock file is this name with "Lock" appended.
constexpr std::u16string_view kDatabaseFileName = u"tv4db";

// The one check of every name that becomes a file name (a preset, a bank, a tag, a definition file): not empty,
// not "." or "..", no separator ('/' or '\\'), no control character, at most 255 bytes as UTF-8.
[[nodiscard]] bool IsSafeFileName(std::u16string_view name);
// The file in the folder; false (out untouched) for an unsafe name.
[[nodiscard]] bool MakeFilePathIn(const GP::FilePath& folder, std::u16string_view name, GP::FilePath& out);

// The database folder as a directory path; false when the user's data folder is not known.
[[nodiscard]] bool GetSoundDatabaseFolder(GP::FilePath& out);
// The rack presets' sounds folder beside the database folder, as a directory path; false when the user's data
// folder is not known.
[[nodiscard]] bool GetSoundsFolder(GP::FilePath& out);
// The database file of the user's content; empty when the data folder is not known.
[[nodiscard]] GP::FilePath MakeDatabaseFilePath();

} // namespace MV::DB
