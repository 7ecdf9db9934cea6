#include "gp/system/CrashReport.h"

#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

using namespace MV::GP;
namespace fs = std::filesystem;

namespace {

class CrashReportTest : public testing::Test {
protected:
    void SetUp() override {
        documents_ = fs::temp_directory_path() / ("crash-test-" + std::to_string(::getpid()));
        fs::create_directories(documents_);
        ::setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
    }
    void TearDown() override {
        DisableCrashReports();
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(documents_);
    }

    // Runs body in a child process and returns its wait status.
    template <typename Body>
    static int InChild(Body body) {
        const pid_t child = ::fork();
        if (child == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    // The report a child wrote, found by its suffix: its name carries the time of the crash to the second, which
    // the parent cannot make again.
    std::string ReadReport(std::string_view suffix) const {
        for (const auto& entry : fs::recursive_directory_iterator(documents_)) {
            if (!entry.is_regular_file() || !entry.path().string().ends_with(suffix)) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        return {};
    }

    fs::path documents_;
};

int gHostSignal = 0;
void HostHandler(int signal) {
    gHostSignal = signal;
    ::_exit(40 + signal);
}

} // namespace

TEST_F(CrashReportTest, PreparesNamesOnceUntilDisabled) {
    EXPECT_TRUE(EnableCrashReports(u"Tolvar: 4/x", kMiniCrashReport));
    const CrashReportNames first = GetCrashReportNames();
    // The folder keeps the name; the file name has '_' for characters that a file name must not hold.
    EXPECT_EQ(first.folder.GetFullPath(), Utf8ToWString((documents_ / "Morvane/Tolvar: 4/x/Crashlogs/").string()));
    EXPECT_TRUE(fs::is_empty(documents_)); // made only when a report is written
    const std::u16string file = first.miniReportPath.GetFullPath().substr(first.folder.GetFullPath().size());
    EXPECT_TRUE(file.ends_with(u" - Tolvar_ 4_x-mini.mvcrash")) << WStringToUtf8(file);
    EXPECT_EQ(file.find(u'/'), std::u16string::npos);
    EXPECT_NE(first.message.find(first.miniReportPath.GetFullPath()), std::u16string::npos);

    EXPECT_TRUE(EnableCrashReports(u"Other", kFullCrashReport));
    EXPECT_EQ(GetCrashReportNames().miniReportPath.GetFullPath(), first.miniReportPath.GetFullPath());
    EXPECT_EQ(GetCrashReportState(), CrashReportState::Armed);

    DisableCrashReports();
    EXPECT_EQ(GetCrashReportState(), CrashReportState::Off);
    EXPECT_TRUE(EnableCrashReports(u"Other", kFullCrashReport));
    const CrashReportNames second = GetCrashReportNames();
    EXPECT_NE(second.folder.GetFullPath(), first.folder.GetFullPath());
    // With only the full report asked for, the message names that one.
    EXPECT_NE(second.message.find(second.fullReportPath.GetFullPath()), std::u16string::npos);
}

TEST_F(CrashReportTest, BaseNameReplacesForbiddenCharacters) {
    EXPECT_EQ(MakeCrashReportBaseName("12/21/2026 14:03:05", "A\\B*C?\"<>|"), "12_21_2026 14_03_05 - A_B_C_____");
}

TEST_F(CrashReportTest, CrashWritesReportWithBacktraceAndChainsToHostHandler) {
    const int status = InChild([] {
        std::signal(SIGSEGV, HostHandler);
        (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport | kFullCrashReport);
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 40 + SIGSEGV); // the host's handler ran after the report

    const std::string mini = ReadReport("-mini.mvcrash");
    EXPECT_NE(mini.find("Tolvar 4 crash report"), std::string::npos);
    EXPECT_NE(mini.find("Signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_NE(mini.find("Backtrace:\n"), std::string::npos);
    EXPECT_GT(std::count(mini.begin(), mini.end(), '\n'), 8); // several frames
    const std::string full = ReadReport("-full.mvcrash");
    EXPECT_NE(full.find("Memory map:\n"), std::string::npos);
}

TEST_F(CrashReportTest, OnlyTheFirstCrashIsReportedAndDefaultActionFollows) {
    const int status = InChild([] {
        std::signal(SIGFPE, SIG_DFL);
        (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport);
        std::signal(SIGUSR1, SIG_DFL);
        ::raise(SIGFPE);
    });
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(ReadReport("-mini.mvcrash").find("SIGFPE"), std::string::npos);
}

int gHostCalls = 0;
void CountingHostHandler(int) {
    ++gHostCalls;
}

TEST_F(CrashReportTest, OnlyTheFirstCrashOfAProcessIsReported) {
    const int status = InChild([] {
        std::signal(SIGILL, CountingHostHandler);
        (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport);
        const std::string path = WStringToUtf8(GetCrashReportNames().miniReportPath.GetFullPath());
        ::raise(SIGILL);
        const bool first = ::access(path.c_str(), F_OK) == 0;
        ::unlink(path.c_str());
        ::raise(SIGILL);
        const bool second = ::access(path.c_str(), F_OK) == 0;
        ::_exit(first && !second && gHostCalls == 2 && GetCrashReportState() == CrashReportState::Reported ? 7 : 8);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(CrashReportTest, DisableRestoresTheHostsHandlers) {
    std::signal(SIGBUS, HostHandler);
    (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport);
    struct sigaction current {};
    ::sigaction(SIGBUS, nullptr, &current);
    EXPECT_NE(current.sa_flags & SA_SIGINFO, 0);
    DisableCrashReports();
    ::sigaction(SIGBUS, nullptr, &current);
    EXPECT_EQ(current.sa_handler, HostHandler);
    std::signal(SIGBUS, SIG_DFL);
}

TEST_F(CrashReportTest, DocumentsFolderComesFromTheUserDirectories) {
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("HOME", documents_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    fs::create_directories(documents_ / ".config");
    std::ofstream(documents_ / ".config/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";

    (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport);
    EXPECT_EQ(GetCrashReportNames().folder.GetFullPath(),
              Utf8ToWString((documents_ / "Dokumente/Morvane/Tolvar 4/Crashlogs/").string()));

    // Without a home there is no documents folder, and no report: nothing below the working folder.
    DisableCrashReports();
    ::unsetenv("HOME");
    const fs::path before = fs::current_path();
    const fs::path work = documents_ / "work";
    fs::create_directories(work);
    fs::current_path(work);
    const int status = InChild([] {
        std::signal(SIGSEGV, HostHandler);
        (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport);
        ::raise(SIGSEGV);
    });
    fs::current_path(before);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 40 + SIGSEGV);
    EXPECT_TRUE(fs::is_empty(work));

    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig != nullptr) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST_F(CrashReportTest, FailedFullReportSkipsTheShortOneButStillTellsTheUser) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int status = InChild([&] {
        ::dup2(pipeFds[1], STDERR_FILENO);
        std::signal(SIGSEGV, HostHandler);
        (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport | kFullCrashReport);
        fs::create_directories(
            WStringToUtf8(GetCrashReportNames().fullReportPath.GetFullPath())); // cannot be opened as a file
        ::raise(SIGSEGV);
    });
    ::close(pipeFds[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0;)
        told.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 40 + SIGSEGV);

    // The names carry the time of the crash to the second, so the parent compares folders and suffixes only.
    (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport | kFullCrashReport);
    const std::string mini = WStringToUtf8(GetCrashReportNames().miniReportPath.GetFullPath());
    const std::string folder = mini.substr(0, mini.rfind('/') + 1);
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_FALSE(entry.path().string().ends_with("-mini.mvcrash")) << entry.path();
    }
    EXPECT_NE(told.find("Tolvar 4 has encountered a major problem"), std::string::npos);
    EXPECT_NE(told.find(folder), std::string::npos);
    EXPECT_NE(told.find("-mini.mvcrash"), std::string::npos);
}

// Scoped to the module (as the plug-in arms them), a crash on a stack with none of the module's frames (a thread
// that is the C library's from its start to its abort) is not reported and goes straight on to the host's handler;
// one that the module's code raises still is.
TEST_F(CrashReportTest, ScopedToTheModuleACrashOutsideItIsLeftToTheHost) {
    for (const bool ours : {false, true}) {
        const int status = InChild([ours] {
            std::signal(SIGABRT, HostHandler);
            (void)EnableCrashReports(u"Tolvar 4", kMiniCrashReport, CrashScope::Module);
            if (ours) {
                ::raise(SIGABRT);
            } else {
                pthread_t thread;
                (void)pthread_create(&thread, nullptr, reinterpret_cast<void* (*)(void*)>(&std::abort), nullptr);
                pthread_join(thread, nullptr);
            }
        });
        ASSERT_TRUE(WIFEXITED(status)) << ours;
        EXPECT_EQ(WEXITSTATUS(status), 40 + SIGABRT) << ours; // the host's handler ran either way
        EXPECT_EQ(fs::exists(documents_ / "Morvane"), ours) << ours;
        fs::remove_all(documents_ / "Morvane");
    }
}
