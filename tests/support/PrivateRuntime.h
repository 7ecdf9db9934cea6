#pragma once
// A runtime folder of the test process's own ($XDG_RUNTIME_DIR), where the device service's sockets and the
// programs' lock files go; made on first use and removed when the process ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace MV::TEST {

class PrivateRuntime {
public:
    PrivateRuntime() {
        char pattern[] = "/tmp/tolvar-runtime-test-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    }
    ~PrivateRuntime() {
        if (root_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;

    [[nodiscard]] const std::string& Root() const { return root_; }

private:
    std::string root_;
    pid_t owner_ = ::getpid();
};

// The process's one runtime folder.
inline const PrivateRuntime& UsePrivateRuntime() {
    static const PrivateRuntime runtime;
    return runtime;
}

} // namespace MV::TEST
