/*
 * Tries a short list of folders in order and returns the first that holds the bundle's manifest.
 */
#include "host/command/CommandBundle.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace MV::HOST {

namespace {
constexpr const char* kBundleName = "tolvar.lv2";
constexpr const char* kBundleMark = "manifest.ttl";
} // namespace

std::string FindCommandBundle() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> candidates;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/x/bin/tolvar the prefix is /opt/x: one step up drops the program, the next its
        // folder.
        const fs::path prefix = program.parent_path().parent_path();
        candidates.push_back(prefix / "lv2" / kBundleName);
        candidates.push_back(prefix / "lib" / "lv2" / kBundleName);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
        candidates.push_back(fs::path(home) / ".lv2" / kBundleName);
    // With the error code, a place that cannot be examined counts as absent and does not throw.
    for (const fs::path& bundle : candidates)
        if (fs::exists(bundle / kBundleMark, ec)) return bundle.string();
    return {};
}

} // namespace MV::HOST
