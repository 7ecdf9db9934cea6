#pragma once
// Extracts a gzip-compressed cpio archive into a destination folder, with progress before every block of data. Only
// names and contents are taken from the archive; modes, owners, link targets and times are not applied, so a link or
// device entry becomes an ordinary file holding the entry's data.
//
// Nothing is ever written outside the destination: a name that is absolute or has a ".." component (split at "/" or
// "\") refuses the archive, and no symbolic link inside the destination is followed or replaced. The whole archive
// is walked once before anything is written, so that a damaged, truncated or refused archive leaves the destination
// as it was. Each file is written to a temporary name beside its target and renamed over it when complete, so a
// cancelled or failed file leaves the old one in place.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace MV::INSTALLER {

// Called before each block of a file (at least once per file): the percent of the archive file read so far and the
// status text. False stops the current file, which is then not written; the walk goes on with the next entry.
using ProgressFunction = std::function<bool(std::int32_t percent, const std::string& status)>;

struct ExtractionSettings {
    std::string archive;     // a file path, UTF-8
    std::string destination; // a directory path ending in "/", UTF-8
    std::uint32_t crop = 0;  // leading components dropped from every entry name
    std::string status;      // the status template; kFileKey stands for the file's name
};

// The block through which every file's data passes, and thus the most data between two progress calls.
inline constexpr std::size_t kTransferBlockBytes = 5u << 20;

// True when the end of the archive was reached and every entry was extracted; each failure has shown its message.
// A file stopped by the progress function makes the result false without a message. Runs on the calling thread; one
// extraction at a time (the transfer block is shared).
[[nodiscard]] bool ExtractArchive(const ExtractionSettings& settings, const ProgressFunction& progress);

// What an entry name asks for after cleaning and cropping: nothing, a refused name, or a folder or a file below the
// destination (components in order, the file's own name last).
struct EntryTarget {
    enum class Kind { Skip, Unsafe, Directory, File } kind = Kind::Skip;
    std::vector<std::string> folders;
    std::string name;
};
[[nodiscard]] EntryTarget ResolveEntryName(std::string_view name, bool isDirectory, std::uint32_t crop);

} // namespace MV::INSTALLER
