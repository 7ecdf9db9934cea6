#pragma once
// The files of a folder (with recursive, of its sub-folders too) that carry an extension, compared without regard to
// ASCII letter case, in path order. A folder that does not exist or cannot be read has none. Any thread.

#include "gp/files/FilePath.h"

#include <string_view>
#include <vector>

namespace MV::PM::MGR {

[[nodiscard]] std::vector<GP::FilePath> ListFolderFiles(const GP::FilePath& folder, std::u16string_view extension,
                                                        bool recursive = false);
// The library's sound files of a folder, not of its sub-folders: the extension exactly "vsd", in name order.
[[nodiscard]] std::vector<GP::FilePath> ListSoundFiles(const GP::FilePath& folder);

} // namespace MV::PM::MGR
