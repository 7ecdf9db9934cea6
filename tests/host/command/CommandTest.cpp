// The built command run as a user runs it: the same bytes for any block size, and errors that exit non-zero.

#include "tests/support/PrivateXvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int RunCommand(const std::string& arguments) {
    const std::string line = std::string(TOLVAR_COMMAND) + " " + arguments + " 2>/dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(Command, RendersTheSameBytesForAnyBlockAndFailsLoudly) {
    char pattern[] = "/tmp/tolvar-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string d = pattern;
    ASSERT_EQ(RunCommand("phrase " + d + "/in.wav"), 0);
    const std::string rack = "--add Demon --set 'Demon/Gain=0.7' --set 'Demon/Scoop=1' ";
    ASSERT_EQ(RunCommand("render " + rack + "--save " + d + "/s.vsd " + d + "/in.wav " + d + "/a.wav"), 0);
    ASSERT_EQ(RunCommand("render " + rack + "--block 37 " + d + "/in.wav " + d + "/b.wav"), 0);
    ASSERT_EQ(RunCommand("render --sound " + d + "/s.vsd --block 8192 " + d + "/in.wav " + d + "/c.wav"), 0);
    const std::string a = Bytes(d + "/a.wav");
    EXPECT_EQ(a.size(), Bytes(d + "/in.wav").size()); // stereo float in, stereo float out, the same length
    EXPECT_NE(a, Bytes(d + "/in.wav"));
    EXPECT_EQ(a, Bytes(d + "/b.wav"));
    EXPECT_EQ(a, Bytes(d + "/c.wav"));

    EXPECT_NE(RunCommand("render --add Nothing " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render --set 'Demon/Gain=2' --add Demon " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render " + d + "/missing.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render --block 0 " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render --tempo 0 " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("list Nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists(d + "/x.wav"));
    std::filesystem::remove_all(d);
}

// An interrupt, a termination or a hang-up closes the editor as its window's close does: the sound is saved and the
// command ends well. Each is sent once the command has its handler in place (its caught-signal mask says so).
TEST(Command, EditClosesAndSavesOnAnInterruptATerminationOrAHangUp) {
    const MV::TEST::PrivateXvfb& xvfb = MV::TEST::PrivateXvfb::Get();
    if (!xvfb.ok()) GTEST_SKIP() << xvfb.reason;
    char pattern[] = "/tmp/tolvar-edit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string d = pattern;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string save = d + "/s" + std::to_string(signal) + ".vsd";
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("DISPLAY", xvfb.name.c_str(), 1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            ::execl(TOLVAR_COMMAND, TOLVAR_COMMAND, "edit", "--add", "Demon", "--save", save.c_str(), nullptr);
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        // SigCgt: the signals with a handler, in hexadecimal, bit n - 1 for signal n.
        auto caught = [&] {
            std::ifstream status("/proc/" + std::to_string(child) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigCgt:", 0) == 0)
                    return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u) != 0;
            return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!caught() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(caught()) << "no handler for signal " << signal;
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << signal << ", status " << status;
        EXPECT_FALSE(Bytes(save).empty()) << "signal " << signal;
    }
    std::filesystem::remove_all(d);
}
