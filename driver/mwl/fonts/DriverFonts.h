#pragma once
// The two typefaces the driver module carries as resources of the UI layer's font type: number 1 is the sans-serif
// face every widget draws with by default (at size 12), number 2 its monospaced companion. The driver's module
// puts these entries into its resource table; tests and tools that host widgets do the same.

#include "gp/storage/ResourceStorage.h"

#include <span>

namespace MV::MWL {

constexpr int kSansFontResource = 1;
constexpr int kMonoFontResource = 2;

[[nodiscard]] std::span<const GP::ResourceEntry> GetDriverFontResources();
// A table holding only the two fonts.
[[nodiscard]] const GP::ResourceTable& GetDriverFontTable();

} // namespace MV::MWL
