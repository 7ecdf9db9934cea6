// Every test process gets configuration, documents and data folders of its own, made fresh before the first test and
// removed at exit: no test reads or writes the user's settings or documents, and what one test stores reaches no
// other. Programs a test starts (the command, a host) inherit them. A test that needs other folders sets its own.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class PrivateHome {
public:
    PrivateHome() {
        char pattern[] = "/tmp/tolvar-test-home-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root_ + "/documents").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1); // the sound database and other content
    }
    ~PrivateHome() {
        // A forked child that exits normally runs this too: only the process that made the folders removes them.
        if (root_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::string root_;
    pid_t owner_ = ::getpid();
};

const PrivateHome gPrivateHome;

} // namespace
