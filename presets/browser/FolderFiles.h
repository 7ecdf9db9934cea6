#pragma once
// The files of one folder, not its sub-folders, that carry an extension (compared without regard to ASCII letter
// case), in name order. A folder that does not exist or cannot be read has none. Any thread.

#include "gp/files/FilePath.h"

#include <string_view>
#include <vector>

namespace MV::PM::MGR {

[[nodiscard]] std::vector<GP::FilePath> ListFolderFiles(const GP::FilePath& folder, std::u16string_view extension);

} // namespace MV::PM::MGR
