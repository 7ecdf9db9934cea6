#include "uia/platform/WindowSystem.h"

#include "uia/dialogs/MessageBoxPresenter.h"
#include "uia/x11/X11WindowSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace MV::UIA {

namespace {
std::unique_ptr<WindowSystem> gOwned;
std::atomic<WindowSystem*> gSystem{nullptr};
// A failed connection is tried again, but not more than once a retry period: the editor asks for the window system
// on every open, and a display that refused once (a server starting, a full client table) may take the next one.
constexpr std::chrono::milliseconds kConnectRetryPeriod{1000};
bool gConnectFailed = false;
std::chrono::steady_clock::time_point gLastConnectAttempt;
} // namespace

WindowSystem* PeekWindowSystem() {
    return gSystem.load(std::memory_order_acquire);
}

WindowSystem* GetWindowSystem() {
    if (WindowSystem* ws = PeekWindowSystem()) return ws;
    const auto now = std::chrono::steady_clock::now();
    if (gConnectFailed && now - gLastConnectAttempt < kConnectRetryPeriod) return nullptr;
    gLastConnectAttempt = now;
    if (auto x11 = CreateX11WindowSystem()) InstallWindowSystem(std::move(x11));
    gConnectFailed = PeekWindowSystem() == nullptr;
    return PeekWindowSystem();
}

void InstallWindowSystem(std::unique_ptr<WindowSystem> system) {
    gSystem.store(nullptr, std::memory_order_release);
    gOwned = std::move(system);
    gSystem.store(gOwned.get(), std::memory_order_release);
    gConnectFailed = false;
    if (gOwned)
        InstallLayerMessageBox();
    else
        RemoveLayerMessageBox();
}

void ReleaseWindowSystem() {
    RemoveLayerMessageBox();
    gSystem.store(nullptr, std::memory_order_release);
    gOwned.reset();
    gConnectFailed = false;
}

bool SpawnDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return false;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Double fork: the opener is reparented to init, so no zombie is left in the host's process.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = 0;
        const int rc = posix_spawnp(&grandchild, argv[0], nullptr, nullptr, argv.data(), environ);
        _exit(rc == 0 ? 0 : 127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace MV::UIA
