/*
 * Puts the test process into private folders, describes the simulated devices, sends them requests
 * and runs other programs. A static object makes the folders and sets the environment before main,
 * so child processes inherit it and meet the tests in the same sockets and settings.
 * ServiceProcess and RunProgram both fork and run a program with its output on a pipe. The first
 * waits only for a sign of readiness and leaves the child running until Kill or End; the second
 * reads until the pipe closes or the time is up, then reports output and exit code.
 */
#include "tests/driver/asio/DriverTestSupport.h"

#include "driver/device/DeviceSocket.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace MV::ASIO::TEST {

namespace {

// The devices' sockets and the machine's settings live in folders of this test process.
class PrivateRuntime {
public:
    // When no folder can be made, root_ stays empty, the environment is left as it was and the
    // destructor does nothing. XDG_CONFIG_HOME is not touched here.
    PrivateRuntime() {
        char pattern[] = "/tmp/tolvar-driver-test-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/run");
        std::filesystem::create_directories(root_ + "/system");
        // The XDG rules ask for a runtime folder that only its owner can enter.
        std::filesystem::permissions(root_ + "/run", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ + "/system").c_str(), 1);
    }
    ~PrivateRuntime() {
        // A forked child that left through exit would run this destructor too and delete the
        // folders under the parent; the process id tells them apart.
        if (root_.empty() || ::getpid() != owner_) return;
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::string root_;
    pid_t owner_ = ::getpid();
};

const PrivateRuntime gRuntime;

} // namespace

DEVICE::DeviceConfig StompelDevice(DEVICE::ClockMode clock) {
    DEVICE::DeviceConfig config;
    config.interfaceText = std::string(DEVICE::kStompelInterface);
    config.clock = clock;
    return config;
}

DEVICE::DeviceConfig BrindleDevice(DEVICE::ClockMode clock) {
    // Starts from the other configuration, so a change to the common settings there reaches both
    // devices.
    DEVICE::DeviceConfig config = StompelDevice(clock);
    config.interfaceText = std::string(DEVICE::kBrindleInterface);
    config.productId = 0x0200;
    return config;
}

// A failed open is not reported here; callers learn of it through IsOpen or a request's result.
DeviceClient::DeviceClient(std::string_view interfaceText) {
    (void)connection_.Open(interfaceText);
}

std::uint32_t DeviceClient::Step(std::uint32_t switches) {
    std::uint8_t input[4];
    DEVICE::PutU32(input, 0, switches);
    return connection_.Send(DEVICE::Request::StepClock, input);
}

std::uint32_t DeviceClient::Simulate(DEVICE::DeviceEvent::Kind kind, std::uint32_t value) {
    std::uint8_t input[DEVICE::DeviceEvent::kBytes];
    DEVICE::DeviceEvent{kind, value}.Write(input);
    return connection_.Send(DEVICE::Request::SimulateEvent, input);
}

std::optional<DEVICE::DeviceStatistics> DeviceClient::Statistics() {
    std::uint8_t output[DEVICE::DeviceStatistics::kBytes];
    std::size_t length = 0;
    if (connection_.Send(DEVICE::Request::GetStatistics, {}, output, length) != 0) return std::nullopt;
    // Passes on only the bytes that arrived, not the whole buffer.
    return DEVICE::DeviceStatistics::Read({output, length});
}

ServiceProcess::ServiceProcess(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TOLVAR_DEVICE_SERVICE);
    int out[2];
    // Without a pipe pid_ stays -1, so IsReady is false and the destructor has nothing to end.
    // O_CLOEXEC closes both pipe ends in the new program, while the copy dup2 makes on standard
    // output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Ready once it says so, within a bound.
    pollfd wait{out[0], POLLIN, 0};
    char text[16] = {};
    // The first bytes count as ready, whatever they say. If the program ends at once, poll wakes
    // for the closed pipe, read returns 0 and ready_ stays false without the full 5 s wait.
    if (pid_ > 0 && ::poll(&wait, 1, 5000) == 1) ready_ = ::read(out[0], text, sizeof(text) - 1) > 0;
    ::close(out[0]);
}

ServiceProcess::~ServiceProcess() {
    End();
}

void ServiceProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Once the child is reaped its id may be given to another process; -1 keeps a later End or the
    // destructor from signalling it.
    pid_ = -1;
}

void ServiceProcess::End() {
    // The wait after SIGTERM has no bound, so the service must end on that signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::seconds bound) {
    ProgramResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Worked out anew each round, so all reads share one bound: a program that keeps printing
        // cannot extend it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd wait{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the check above, which decides whether
        // time is up.
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof(buffer));
        // The end of the pipe comes when every copy of its write end is closed, including those
        // inherited by programs the child started.
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    // A program killed at the bound did not exit by itself, so its code stays -1; 127 means it
    // could not be started.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace MV::ASIO::TEST
