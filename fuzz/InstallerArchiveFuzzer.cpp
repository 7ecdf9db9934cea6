// Extracts the input as the installer action's archive into a private destination, with the progress function
// alternately letting files through and stopping them. Whatever the bytes, nothing may appear outside the
// destination, and the walk must end.
//
// The archive library sizes its read-ahead buffer from a header's 32-bit name and link lengths before it knows that
// the bytes are there, so a few damaged bytes make it ask for up to 4 GiB (which overcommit grants and the truncated
// read then refuses). That request is the library's own; the fuzzer allows single allocations of that size, while the
// resident memory stays held to fuzz/run's limit.
#include "installer/ArchiveExtractor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Folders {
    Folders() {
        char pattern[] = "/tmp/tolvar-fuzz-archive-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        root = pattern;
        destination = root / "dest";
        fs::create_directories(destination);
    }
    fs::path root, destination;
};

const Folders& TheFolders() {
    static const Folders folders;
    return folders;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char mallocLimit[] = "-malloc_limit_mb=4200";
    arguments.insert(arguments.begin() + 1, mallocLimit);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folders& folders = TheFolders();
    const fs::path archive = folders.root / "input.cpio.gz";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MV::INSTALLER::ExtractionSettings settings;
    settings.archive = archive.string();
    settings.destination = folders.destination.string() + "/";
    settings.crop = size > 0 ? data[0] % 3 : 0;
    settings.status = "%FILE%";
    int calls = 0;
    (void)MV::INSTALLER::ExtractArchive(settings, [&](std::int32_t percent, const std::string&) {
        if (percent < 0 || percent > 100) std::abort();
        return ++calls % 3 != 0;
    });
    // Only the input and the destination may be in the private folder.
    for (const fs::directory_entry& e : fs::directory_iterator(folders.root))
        if (e.path() != archive && e.path() != folders.destination) std::abort();
    for (const fs::directory_entry& e : fs::directory_iterator(folders.destination))
        fs::remove_all(e.path());
    return 0;
}
