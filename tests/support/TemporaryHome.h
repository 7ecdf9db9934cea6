#pragma once
// The user's folders (home, data, configuration, documents) point into a fresh temporary folder for the object's
// life, so that a sound library or settings made meanwhile are the caller's own; the variables are put back and the
// folder removed after.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace MV::TEST {

class TemporaryHome {
public:
    // `name`: the folder's prefix under the system's temporary folder; the process's number follows it.
    explicit TemporaryHome(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Documents");
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(variable);
            saved.emplace_back(variable, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
    }
    ~TemporaryHome() {
        for (const auto& [variable, value] : saved) {
            if (value)
                ::setenv(variable.c_str(), value->c_str(), 1);
            else
                ::unsetenv(variable.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    std::filesystem::path folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace MV::TEST
