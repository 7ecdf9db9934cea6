#pragma once
// Writes compiled resources as one blob and a C++ source that embeds it and lists every resource by type and id in
// the module's resource table (MV::RESOURCES::ModuleResources).

#include "tools/formc/src/FormCompiler.h"

#include <string>
#include <vector>

namespace MV::TOOLS {

// A type and id given twice is an error; nothing is written then.
void WriteResourceTable(const std::vector<CompiledResource>& resources, const std::string& sourcePath,
                        const std::string& blobPath);

} // namespace MV::TOOLS
