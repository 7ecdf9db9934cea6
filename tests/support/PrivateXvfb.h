#pragma once
// One Xvfb for a test binary's whole run, on a display number it picks itself (-displayfd), so that test binaries
// running side by side never share a display; DISPLAY points at it once it is up.

#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace MV::TEST {

class PrivateXvfb {
public:
    static PrivateXvfb& Get() {
        static PrivateXvfb server;
        return server;
    }
    [[nodiscard]] bool ok() const { return !name.empty(); }
    // The display's name (":N"), empty when the server did not start; then reason says why.
    std::string name;
    std::string reason;

    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

private:
    // How long the server may take to name its display.
    static constexpr int kStartMilliseconds = 10000;

    PrivateXvfb() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            reason = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            reason = "no pipe for Xvfb";
            return;
        }
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: the server would otherwise reset whenever its last client leaves, and refuse the next
            // connection for a while (an editor closed and opened again in the same test).
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   "-noreset", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, kStartMilliseconds) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (number.empty()) {
            reason = "Xvfb did not start";
            return;
        }
        name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~PrivateXvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = -1;
};

} // namespace MV::TEST
