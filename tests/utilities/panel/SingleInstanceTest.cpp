// One control panel per user: a second claim finds the lock taken and asks the first to show itself; the programs
// themselves do the same, the second start ending with 1.

#include "utilities/panel/SingleInstance.h"

#include "tests/support/PrivateXvfb.h"
#include "tests/utilities/ServedDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Programs started here are given this process's environment through environ, which POSIX leaves
// to the program to declare. They therefore share the private runtime directory and meet at the
// same lock. The first test makes its claims with objects inside the process, while the second
// starts the panel program twice with Spawn and reads the exit code with WaitExit.
extern char** environ;

namespace MV::PANEL {
namespace {

TEST(SingleInstanceTest, ASecondClaimAsksTheFirstToShowItselfThreads) {
    (void)TEST::UsePrivateRuntime();
    std::atomic<int> shows = 0;
    {
        // The inner block releases both claims at its end, so the later claim meets no holder.
        // shows lies outside because the listener adds to it.
        SingleInstance first;
        ASSERT_EQ(first.Claim("panel-test"), SingleInstance::Outcome::First);
        ASSERT_TRUE(first.Listen([&shows] { ++shows; }));
        SingleInstance second;
        EXPECT_EQ(second.Claim("panel-test"), SingleInstance::Outcome::AskedFirst);
        EXPECT_TRUE(TEST::WaitFor([&] { return shows.load() == 1; }));
        EXPECT_FALSE(second.Listen([] {})) << "only the holder listens";
    }
    SingleInstance later;
    EXPECT_EQ(later.Claim("panel-test"), SingleInstance::Outcome::First) << "the lock went with its holder";
}

// Returns -1 when the start fails. argv only points into the strings of arguments, which have to
// live until the call returns, and it must end with a null pointer. The program is given by its
// path; PATH is not searched.
pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The exit code, or a negative value that no exit code can be: -1 when the program still runs
// after the time, -2 when a signal ended it. waitpid is polled with WNOHANG, since a blocking wait
// could not keep the bound.
int WaitExit(pid_t pid, int milliseconds) {
    int status = 0;
    const bool ended =
        TEST::WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(milliseconds));
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(SingleInstanceTest, ASecondPanelProgramEndsWithOne) {
    (void)TEST::UsePrivateRuntime();
    const TEST::PrivateXvfb& x = TEST::PrivateXvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason;
    const pid_t first = Spawn({TOLVAR_PANEL, "--display", x.name});
    ASSERT_GT(first, 0);
    // The first one holds the lock once its socket is there.
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tolvar-panel/show";
    // Without this wait the second program could claim the lock first, and the exit code 1 would
    // then come from the wrong one.
    EXPECT_TRUE(TEST::WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0; }, std::chrono::seconds(10)));
    const pid_t second = Spawn({TOLVAR_PANEL, "--display", x.name});
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, 10000), 1);
    ::kill(first, SIGTERM);
    (void)WaitExit(first, 10000);
}

} // namespace
} // namespace MV::PANEL
