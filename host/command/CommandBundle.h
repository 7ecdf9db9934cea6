#pragma once
// The LV2 bundle that came with the command: beside the program in the build folder (bin/../lv2), under the prefix
// it was installed to (bin/../lib/lv2), or in the user's ~/.lv2, where an install without a prefix puts it.

#include <string>

namespace MV::HOST {

// The bundle's folder, or empty when none of those places holds one.
[[nodiscard]] std::string FindCommandBundle();

} // namespace MV::HOST
