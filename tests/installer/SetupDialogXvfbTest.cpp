// The settings dialog as the author meets it: the runner opens it on a private X server, xdotool types into its
// fields and presses OK, and the runner prints the list the dialog returned. The screen is kept as
// installer-settings-x11.png in the build folder for a person to look at.
#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/support/PrivateXvfb.h"

#include "uia/picture/Picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace MV::INSTALLER {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long the dialog may take to appear, and the runner to end after OK.
constexpr auto kWindowWait = 10s;
constexpr auto kExitWait = 10s;

pid_t Start(const std::vector<std::string>& args, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process, killing it after the bound; its exit status, or -1.
int Finish(pid_t pid, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct XvfbDialog : ::testing::Test {
    void SetUp() override {
        const TEST::PrivateXvfb& server = TEST::PrivateXvfb::Get();
        if (!server.ok()) GTEST_SKIP() << server.reason;
        char pattern[] = "/tmp/tolvar-installer-x11-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }
    bool Xdo(const std::vector<std::string>& arguments, std::string* out = nullptr) {
        std::vector<std::string> all{"xdotool"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const pid_t pid = Start(all, folder / "xdotool.out");
        const bool ok = pid > 0 && Finish(pid, 5000ms) == 0;
        if (out != nullptr) *out = ReadAll(folder / "xdotool.out");
        return ok;
    }
    // The dialog's window, once it is on the screen; empty when it did not come.
    std::string WaitForDialog() {
        const auto end = std::chrono::steady_clock::now() + kWindowWait;
        std::string id;
        while (std::chrono::steady_clock::now() < end) {
            if (Xdo({"search", "--onlyvisible", "--name", "MV InstallAware Plugin"}, &id) && !id.empty())
                return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // Double-clicks a field at a point of the dialog, types the text over its selection and commits it.
    void TypeInto(const std::string& window, int x, int y, const std::string& text) {
        EXPECT_TRUE(Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat",
                         "2", "--delay", "60", "1"}));
        EXPECT_TRUE(Xdo({"type", "--delay", "15", text}));
        EXPECT_TRUE(Xdo({"key", "Return"}));
    }
    void Screenshot(const fs::path& path) {
        ::Display* x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        const int screen = DefaultScreen(x);
        const int kWidth = DisplayWidth(x, screen), kHeight = DisplayHeight(x, screen);
        XImage* image = XGetImage(x, RootWindow(x, screen), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(kWidth, kHeight));
        for (int yy = 0; yy < kHeight; ++yy)
            for (int xx = 0; xx < kWidth; ++xx)
                picture.GetRow(yy)[xx] = 0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, xx, yy));
        XDestroyImage(image);
        XCloseDisplay(x);
        EXPECT_TRUE(TAV::GUI::TEST::SkinFormFixture::WritePng(picture, path.c_str()));
    }

    fs::path folder;
};

TEST_F(XvfbDialog, TheAuthorTypesTheSettingsAndPressesOk) {
    const pid_t runner =
        Start({TOLVAR_INSTALL_RUNNER, TOLVAR_INSTALL_ACTION, "edit", "MV_IA_VAR_EPAX_FOLDERCROP,1,z,kept"},
              folder / "runner.out");
    ASSERT_GT(runner, 0);
    const std::string window = WaitForDialog();
    if (window.empty()) {
        kill(runner, SIGKILL);
        Finish(runner, 1000ms);
        FAIL() << "the dialog did not appear";
    }
    // The field centres of the form, in the dialog's client coordinates.
    TypeInto(window, 376, 83, "/media/setup/data.pax");
    TypeInto(window, 376, 123, "/opt/tolvar/");
    TypeInto(window, 218, 163, "3");
    TypeInto(window, 376, 203, "Unpacking %FILE%");
    // Only for looking at: the last keys' repaint may lag a frame behind, which nothing asserts on.
    std::this_thread::sleep_for(200ms);
    Screenshot(fs::path(TOLVAR_BUILD_DIR) / "installer-settings-x11.png");
    EXPECT_TRUE(Xdo({"mousemove", "--window", window, "550", "369", "click", "1"}));
    EXPECT_EQ(Finish(runner, kExitWait), 0);
    EXPECT_EQ(ReadAll(folder / "runner.out"),
              "MV_IA_VAR_EPAX_DESTINATION,/opt/tolvar/,MV_IA_VAR_EPAX_FOLDERCROP,3,"
              "MV_IA_VAR_EPAX_SOURCE,/media/setup/data.pax,MV_IA_VAR_EPAX_STATUS,\"Unpacking %FILE%\",z,kept\n");
}

} // namespace
} // namespace MV::INSTALLER
