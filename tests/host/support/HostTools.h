#pragma once
// What the tests that drive a real host program share: finding the program, a scratch folder of the test's own, its
// logs for the failure message, and the exit code of a shell script.

#include "host/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace MV::TEST {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitized module does not load into an uninstrumented host.
inline constexpr bool kSanitizedModule = true;
#else
inline constexpr bool kSanitizedModule = false;
#endif

inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The libraries that read the hosts' audio files, started for one test.
struct HostLibraries {
    HostLibraries() = default;
    HostLibraries(const HostLibraries&) = delete;
    HostLibraries& operator=(const HostLibraries&) = delete;
    ~HostLibraries() {
        if (started) HOST::StopLibraries();
    }
    const bool started = HOST::StartLibraries();
};

// A folder under /tmp, removed with everything in it when the test ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& stem) {
        std::string pattern = "/tmp/" + stem + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "no scratch folder under /tmp";
    }
    ~ScratchFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path;
};

// Every *.log file of the folder, each under its name.
inline std::string ReadLogs(const std::string& folder) {
    std::string logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            logs +=
                "--- " + entry.path().filename().string() + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
        }
    return logs;
}

// The exit code of a shell command line, or -1 when it did not exit by itself.
inline int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace MV::TEST
