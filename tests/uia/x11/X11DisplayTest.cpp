// The X11 back end on a private Xvfb server, driven by xdotool and xclip like a user and another program would.

#include "uia/app/AppModule.h"
#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/clipboard/Clipboard.h"
#include "uia/dialogs/Dialog.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"
#include "uia/menus/HMenu.h"
#include "uia/windows/HostWindows.h"
#include "uia/x11/X11WindowSystem.h"

#include "gp/system/MessageBox.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace MV::UIA {
namespace {

// The shell's `command -v` exits with 0 only when it finds the tool, so a comparison with 0 turns
// the exit status into the answer.
bool OnPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Reads until end of file, so the call blocks until the command and whatever inherited its output
// have closed the pipe. When `popen` fails the result is an empty string, the same as for a
// command that printed nothing.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// One Xvfb for the whole suite, on the first free display number.
class Xvfb {
public:
    // Built on the first call and destroyed at program exit. A failed start is kept as well: later
    // calls get the same object with the same `reason()`, and no second server is tried.
    static Xvfb& Get() {
        static Xvfb server;
        return server;
    }
    bool ok() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    Display* host() const { return display_; } // "another program" on the same server

private:
    Xvfb() {
        if (!OnPath("Xvfb")) {
            reason_ = "Xvfb is not installed";
            return;
        }
        if (!OnPath("xdotool") || !OnPath("xclip")) {
            reason_ = "xdotool or xclip is not installed";
            return;
        }
        // The server picks a free display number itself and tells it through a pipe, so that test processes
        // running side by side never meet on one number.
        int pipeFds[2];
        // The descriptors are made without close-on-exec, which lets the write end survive
        // `execlp` and be named to the server by its number.
        if (pipe(pipeFds) != 0) {
            reason_ = "no pipe for Xvfb";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // the server goes with the tests, even when they crash
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
            // Reached only when `execlp` fails. `_exit` leaves without running the parent's exit
            // handlers or flushing its copied stdio buffers a second time.
            _exit(127);
        }
        // The parent has to give up its own write end: otherwise a server that dies early would
        // never produce end of file, and the read below would sit out its full timeout.
        close(pipeFds[1]);
        std::string number;
        pollfd wait{pipeFds[0], POLLIN, 0};
        char c = 0;
        // Each character may take up to ten seconds. The loop ends at the newline, at a timeout,
        // or at end of file, when `read` returns 0. For "5\n" the number is "5" and the display
        // name becomes ":5".
        while (poll(&wait, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(pipeFds[0]);
        if (!number.empty()) {
            name_ = ":" + number;
            display_ = XOpenDisplay(name_.c_str());
        }
        if (display_ == nullptr) reason_ = "Xvfb did not start";
        // The tools are started without a display argument and find the server through this
        // variable, which they inherit from the test process.
        setenv("DISPLAY", name_.c_str(), 1);
    }
    ~Xvfb() {
        if (display_) XCloseDisplay(display_);
        // `pid_` is -1 when no server was started or `fork` failed, and `kill` with -1 would
        // signal every process it is allowed to reach. `waitpid` then collects the ended child so
        // that no zombie stays behind.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid_ = -1;
    Display* display_ = nullptr;
    std::string name_;
    std::string reason_;
};

class TestModule final : public AppModule {
public:
    int Init() override { return 1; }
    void Exit(int) override {}
};

// Counts what only the application hears: that the program became active or inactive.
class CountingApplication final : public Application {
public:
    // Counts and then passes the event on, so the base class still does its own work for
    // activation and deactivation.
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == Event::ApplicationActivated) ++activations;
        if (code == Event::ApplicationDeactivated) ++deactivations;
        return Application::HandleEvent(code, data);
    }
    int activations = 0, deactivations = 0;
};

// A child window that paints one flat colour and logs what reaches it, so that a test can pump the
// loop and then compare the log. Codes it does not list return false as unhandled.
class Recorder : public ChildWindow {
public:
    bool HandleEvent(std::uint32_t code, void* data) override {
        switch (code) {
        case Event::Paint: {
            auto* dc = static_cast<DeviceContext*>(data);
            dc->GetTarget()->FillRectangle(dc->GetPaintRect(), colour);
            ++paints;
            return true;
        }
        case Event::MouseButton: {
            auto* b = static_cast<MouseButtonEventData*>(data);
            buttons.push_back(b->action);
            // The callback runs inside the event handler, so the handler does not return before
            // the callback does; the drag test starts a whole drag from here. A `DoubleClick`
            // action is logged but does not call it.
            if (b->action == ButtonAction::Pressed && onPress) onPress();
            return true;
        }
        case Event::MouseWheel:
            // Deltas are summed with their sign, so notches in opposite directions cancel out.
            wheel += static_cast<WheelEventData*>(data)->delta;
            return true;
        case Event::MouseEnter:
            ++enters;
            return true;
        case Event::MouseLeave:
            ++leaves;
            return true;
        case Event::MouseMove:
            ++moves;
            return true;
        case Event::KeyDown: {
            auto* k = static_cast<KeyEventData*>(data);
            if ((k->key & Key::KeyMask) == Key::Shift) return true; // the modifier keys themselves
            // `keys` and `physical` grow together: the same index in both describes one key press.
            keys.push_back(k->key);
            physical.push_back(k->physicalKey);
            return true;
        }
        case Event::Character:
            text += *static_cast<TextInputEventData*>(data);
            return true;
        case Event::Sized:
            ++sizes;
            return true;
        case Event::DragOver:
            // Offers only a copy, and reports the event as handled only if that effect was
            // accepted.
            return static_cast<DragDropRequestEventData*>(data)->AcceptEffect(this, DropEffect::Copy) != 0;
        case Event::Drop:
            ++drops;
            return true;
        default:
            return false;
        }
    }
    std::uint32_t colour = 0xFF2080C0;
    int paints = 0, wheel = 0, enters = 0, leaves = 0, moves = 0, sizes = 0, drops = 0;
    std::vector<std::int32_t> buttons;
    std::vector<std::uint32_t> keys;
    std::vector<std::int32_t> physical;
    std::u16string text;
    std::function<void()> onPress;
};

// Runs the UI loop on the calling thread until the condition holds or the time is up. The
// condition is tested before the clock, so one that came true during the last wait still counts. A
// condition that is always false makes this a plain "pump for so long".
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpUI();
        // The short wait bounds the delay for conditions that another thread changes without
        // waking the loop: they are looked at again after about 10 ms.
        if (WindowSystem* ws = PeekWindowSystem()) ws->Wait(10);
    }
    return true;
}

// Blocks until the tool has ended, so tests call it from a second thread while their own thread
// pumps the events it causes. The exit status is dropped: input that did not arrive shows up as a
// `PumpUntil` that runs out of time.
void Xdotool(const std::string& args) {
    const std::string command = "xdotool " + args + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

// Gives each test a fresh window system, a running application and a foreign host window for child
// windows. `SetUp` builds them in that order and `TearDown` takes our side down first, so the host
// window outlives everything attached to it.
struct X11Fixture : ::testing::Test {
    void SetUp() override {
        Xvfb& x = Xvfb::Get();
        if (!x.ok()) GTEST_SKIP() << x.reason();
        auto system = CreateX11WindowSystem(x.name().c_str());
        ASSERT_TRUE(system);
        InstallWindowSystem(std::move(system));
        ASSERT_TRUE(module.StartApplication(app));
        // The host: a plain window of another client.
        Display* d = x.host();
        hostWindow = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400, 300, 0, 0, 0x404040);
        XMapWindow(d, hostWindow);
        // The host and the window system use separate connections, whose requests the server may
        // take in either order. The sync makes sure the window exists on the server before
        // `Attach` names it from the other connection.
        XSync(d, False);
        ASSERT_TRUE(attached.Attach(hostWindow));
    }
    void TearDown() override {
        attached.Detach();
        module.DestroyApplication();
        ReleaseWindowSystem();
        // GoogleTest runs `TearDown` even after a skip in `SetUp`. The window is then still 0 and
        // the host connection may be null, so neither may be used.
        if (hostWindow) {
            XDestroyWindow(Xvfb::Get().host(), hostWindow);
            XSync(Xvfb::Get().host(), False);
        }
    }
    // The rectangle holds left, top, right and bottom, relative to the host window: {20, 30, 220,
    // 130} is a child of 200 by 100 pixels. The parent is the fixture's own `attached`, so the
    // result must not outlive the fixture.
    WindowParams ChildParams(GP::Rect r, std::uint32_t options = 0) {
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::PositionGiven | WindowParams::ParentGiven;
        p.rect = r;
        p.parent = &attached;
        p.options = options;
        return p;
    }
    // The pixel of the screen as the server shows it, read by the host's connection.
    std::uint32_t ScreenPixel(::Window w, int x, int y) {
        Display* d = Xvfb::Get().host();
        XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read gives 0, which a caller cannot tell from a black pixel; the colours
        // compared in these tests are therefore not black.
        if (!image) return 0;
        // Only the 24 colour bits are kept, so a window painted with 0xFF2080C0 compares equal to
        // 0x2080C0.
        const std::uint32_t p = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }
    // An aid for looking at a result by eye. The path comes back even if `xwd` or `convert` failed
    // or is absent, and no test depends on the picture.
    std::string Screenshot(const char* name) {
        const std::string path = std::string("/tmp/") + name + ".png";
        Capture("xwd -root -display " + Xvfb::Get().name() + " 2>/dev/null | convert xwd:- png:" + path +
                " 2>/dev/null");
        return path;
    }

    TestModule module;
    // Handed to `module` in `SetUp` and not deleted by the fixture; the tests keep using this
    // pointer to read the counters.
    CountingApplication* app = new CountingApplication();
    ::Window hostWindow = 0;
    AttachedWindow attached;
};

TEST_F(X11Fixture, EmbeddedWindowPaintsResizesAndTakesMouseWheelAndKeys) {
    Recorder child;
    child.AutoCapture = true;
    ASSERT_TRUE(child.Create(ChildParams({20, 30, 220, 130})));
    ASSERT_TRUE(PumpUntil([&] { return child.paints > 0; }));
    // The child is 200 by 100, so (199, 99) is its last pixel: the fill must have reached the far
    // corner.
    EXPECT_EQ(ScreenPixel(static_cast<::Window>(child.GetHandle()), 199, 99), 0x2080C0u);
    EXPECT_EQ(ScreenPixel(hostWindow, 10, 10), 0x404040u); // the host's own part is left alone

    // The host resizes the editor's window: a size event and a repaint at the new size.
    XResizeWindow(Xvfb::Get().host(), static_cast<::Window>(child.GetHandle()), 300, 200);
    XSync(Xvfb::Get().host(), False);
    // Taken before the loop is pumped again, so the repaint that follows the resize is counted as
    // a new one.
    const int paintsBefore = child.paints;
    ASSERT_TRUE(PumpUntil([&] { return child.sizes > 0 && child.paints > paintsBefore; }));
    EXPECT_EQ(child.GetSize(true), (Size{300, 200}));
    // This point lies outside the old 200 by 100 area, so its colour proves that the newly gained
    // part was painted too.
    EXPECT_EQ(ScreenPixel(static_cast<::Window>(child.GetHandle()), 290, 190), 0x2080C0u);

    const std::string w = std::to_string(hostWindow);
    // The input comes from a second thread because this one has to keep pumping. The recorder's
    // fields are changed only by the pumping thread.
    std::thread user([&] {
        Xdotool("mousemove --window " + w + " 60 60");
        Xdotool("mousemove --window " + w + " 70 65");
        Xdotool("click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // long enough not to make a double click
        Xdotool("click --repeat 2 --delay 60 1");
        Xdotool("click 4");
        Xdotool("click 4");
        Xdotool("click 5");
    });
    // Two notches up and one down leave 120 + 120 - 120 = 120. One single and one double click
    // make six button entries, since the second press of the double click arrives as `DoubleClick`
    // in place of `Pressed`.
    ASSERT_TRUE(PumpUntil([&] { return child.wheel == 120 && child.buttons.size() >= 6; }));
    user.join();
    EXPECT_GE(child.enters, 1);
    EXPECT_GE(child.moves, 1);
    EXPECT_EQ(child.buttons,
              (std::vector<std::int32_t>{ButtonAction::Pressed, ButtonAction::Released, ButtonAction::Pressed,
                                         ButtonAction::Released, ButtonAction::DoubleClick, ButtonAction::Released}));

    // No window manager is started on this server, so nothing else would give the child the
    // keyboard focus that `xdotool key` needs.
    child.SetFocus();
    PumpUI();
    // The dead key is not on the server's map: xdotool maps it for the press, so the new map must be followed too.
    std::thread typist([&] { Xdotool("key a shift+b F5 KP_Enter dead_circumflex"); });
    // Five entries, although shift+b presses two keys: the recorder leaves the Shift key itself
    // out of the list.
    ASSERT_TRUE(PumpUntil([&] { return child.keys.size() >= 5; }));
    typist.join();
    // Key codes name the key and not the character, so a plain "a" is reported as 'A' without a
    // modifier and "shift+b" as 'B' with `Shift`. The typed characters with their case are in
    // `text`.
    EXPECT_EQ(child.keys[0], static_cast<std::uint32_t>('A'));
    EXPECT_EQ(child.physical[0], 'A');
    EXPECT_EQ(child.keys[1], Modifier::Shift | 'B');
    EXPECT_EQ(child.keys[2] & Key::KeyMask, 0x10005u);
    EXPECT_EQ(child.keys[3], Key::Enter | Key::KeypadBit);
    EXPECT_EQ(child.keys[4], static_cast<std::uint32_t>('^'));
    EXPECT_EQ(child.text.substr(0, 2), u"aB");

    // The host covers 400 by 300 pixels from the screen's origin, so this point near the far
    // corner of the 800 by 600 screen is outside both the host and the child.
    std::thread away([&] { Xdotool("mousemove 790 590"); });
    ASSERT_TRUE(PumpUntil([&] { return child.leaves >= 1; }));
    away.join();
}

// A round of the loop that found nothing skips reading the connection and the wake pipe in its next pump: what
// comes after such a round (an event, a wake from another thread) must still end the next wait and be taken.
TEST_F(X11Fixture, WhatComesAfterAQuietWaitEndsTheNextWaitAndIsTaken) {
    using Clock = std::chrono::steady_clock;
    WindowSystem& ws = *PeekWindowSystem();
    Recorder child;
    ASSERT_TRUE(child.Create(ChildParams({20, 30, 220, 130})));
    ASSERT_TRUE(PumpUntil([&] { return child.paints > 0; }));
    // Several short rounds let events still under way from the creation and the first paint drain.
    // The last pump follows a wait that found nothing, which is the state the test wants to start
    // from.
    const auto quietRound = [&] {
        for (int i = 0; i < 3; ++i) {
            PumpUI();
            ws.Wait(20);
        }
        PumpUI();
    };
    constexpr int kLongWait = 5000;

    quietRound();
    std::thread waker([&] {
        // The delay lets the main thread enter its wait first, so the wake has to end a wait that
        // is already running.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ws.Wake();
    });
    auto start = Clock::now();
    ws.Wait(kLongWait);
    waker.join();
    // An unnoticed wake would cost the full 5000 ms; the limit of 2500 ms separates the two cases
    // and still leaves room for a slow machine.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongWait / 2));
    // The pump takes the wake: the wait after it runs its time again.
    PumpUI();
    start = Clock::now();
    ws.Wait(100);
    // A wake left behind in the pipe would end this wait at once. The limit is 90 and not 100 ms
    // to leave some room for timer rounding.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));

    quietRound();
    XResizeWindow(Xvfb::Get().host(), static_cast<::Window>(child.GetHandle()), 300, 200);
    // After the sync the server has carried out the resize, so its event does not depend on
    // anything this thread still has to do before it waits.
    XSync(Xvfb::Get().host(), False);
    start = Clock::now();
    ws.Wait(kLongWait);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongWait / 2));
    PumpUI();
    EXPECT_GE(child.sizes, 1);
}

// Focus moving between two windows of ours activates one after the other and leaves the application active; the
// focus going to another program's window deactivates both.
TEST_F(X11Fixture, FocusActivatesWindowsAndTheApplication) {
    // Logs only the two activation events, in order, so that a repeated or missing one breaks the
    // exact comparisons below. Paint is reported as handled without drawing anything.
    struct Top : Window {
        bool HandleEvent(std::uint32_t code, void* data) override {
            if (code == Event::Activated || code == Event::Deactivated) seen.push_back(code);
            return code == Event::Paint || Window::HandleEvent(code, data);
        }
        std::vector<std::uint32_t> seen;
    } a, b;
    WindowParams p;
    // No parent is given, so these are top-level windows. They start at x = 420, clear of the 400
    // pixel wide host and of each other.
    p.flags = WindowParams::SizeGiven | WindowParams::PositionGiven;
    p.rect = {420, 10, 520, 110};
    ASSERT_TRUE(a.Create(p));
    p.rect = {540, 10, 640, 110};
    ASSERT_TRUE(b.Create(p));
    // The server refuses the focus to a window that is not viewable, so both must be on the screen
    // before `SetFocus`.
    ASSERT_TRUE(PumpUntil([&] { return a.IsVisible() && b.IsVisible(); }));
    // Each step waits for every event it checks: the window's and the application's arrive in no promised order.
    a.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !a.seen.empty() && app->activations >= 1; }));
    EXPECT_EQ(a.seen, std::vector<std::uint32_t>{Event::Activated});
    EXPECT_EQ(app->activations, 1);
    b.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !b.seen.empty() && a.seen.size() >= 2; }));
    EXPECT_EQ(a.seen, (std::vector<std::uint32_t>{Event::Activated, Event::Deactivated}));
    EXPECT_EQ(b.seen, std::vector<std::uint32_t>{Event::Activated});
    // The focus went from one of our windows to the other, so the application must have heard
    // neither a deactivation nor a second activation.
    EXPECT_EQ(app->deactivations, 0);
    EXPECT_EQ(app->activations, 1);
    Display* d = Xvfb::Get().host();
    // The host window belongs to another connection, so to our window system the focus now leaves
    // the application altogether.
    XSetInputFocus(d, hostWindow, RevertToParent, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return app->deactivations >= 1 && b.seen.size() >= 2; }));
    EXPECT_EQ(app->deactivations, 1);
    EXPECT_EQ(b.seen, (std::vector<std::uint32_t>{Event::Activated, Event::Deactivated}));
}

// The window manager maximising or minimising a window of ours (here: another client writing the state, as a
// manager would) arrives as a size event with the state, and the window then has no default size to go back to.
TEST_F(X11Fixture, WindowManagerStatesArriveAsSizeEvents) {
    // Records the state carried by each size event and answers the default size query with 100 by
    // 80, the answer that `HasDefaultSize` needs while the window is in its normal state.
    struct Top : Window {
        bool HandleEvent(std::uint32_t code, void* data) override {
            if (code == Event::Sized) states.push_back(static_cast<SizeEventData*>(data)->state);
            if (code == Event::QueryDefaultSize) {
                *static_cast<DefaultSizeData*>(data) = {100, 80};
                return true;
            }
            return code == Event::Paint || Window::HandleEvent(code, data);
        }
        std::vector<std::int32_t> states;
    } top;
    WindowParams p;
    p.flags = WindowParams::SizeGiven | WindowParams::PositionGiven;
    p.rect = {420, 200, 520, 280};
    ASSERT_TRUE(top.Create(p));
    ASSERT_TRUE(PumpUntil([&] { return top.IsVisible(); }));
    EXPECT_TRUE(top.GetPlatformWindow()->HasDefaultSize());
    Display* d = Xvfb::Get().host();
    // Replaces the whole property, so each call gives the complete state and an empty list clears
    // it. Data of format 32 is passed to Xlib as an array of longs, which is what a vector of
    // `Atom` holds.
    auto setState = [&](std::vector<const char*> names) {
        std::vector<Atom> atoms;
        for (const char* n : names)
            atoms.push_back(XInternAtom(d, n, False));
        XChangeProperty(d, top.GetHandle(), XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        XSync(d, False);
    };
    // Both directions are set together, as a window counts as maximised in this protocol when it
    // fills the screen both ways.
    setState({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    ASSERT_TRUE(PumpUntil([&] { return !top.states.empty(); }));
    EXPECT_EQ(top.states.back(), 1);
    EXPECT_TRUE(top.GetPlatformWindow()->IsMaximized());
    EXPECT_FALSE(top.GetPlatformWindow()->HasDefaultSize());
    // The maximised atoms are gone with the same write, so the window goes straight from state 1
    // to state 2.
    setState({"_NET_WM_STATE_HIDDEN"});
    ASSERT_TRUE(PumpUntil([&] { return top.states.back() == 2; }));
    EXPECT_TRUE(top.GetPlatformWindow()->IsMinimized());
    setState({});
    ASSERT_TRUE(PumpUntil([&] { return top.states.back() == 0; }));
    EXPECT_TRUE(top.GetPlatformWindow()->IsNormal());
    // Three property changes gave exactly three size events, with no repeated or intermediate
    // state.
    EXPECT_EQ(top.states, (std::vector<std::int32_t>{1, 2, 0}));
}

TEST_F(X11Fixture, TextGoesToAndFromAnotherProgramsClipboard) {
    TextClipBoardFormat out(u"h\u00e9llo from the rack");
    ASSERT_TRUE(PutOnClipboard(out));
    std::string pasted;
    // While `xclip` waits for the text, this process is the one that has to deliver it. Reading on
    // the test thread would block the very loop that answers the request.
    std::thread reader([&] { pasted = Capture("xclip -selection clipboard -o"); });
    // The reader asks us for the text: keep serving until it has it.
    ASSERT_TRUE(PumpUntil([&] { return !pasted.empty(); }));
    reader.join();
    // The single UTF-16 unit U+00E9 must come out as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(pasted, "h\xc3\xa9llo from the rack");

    // xclip stays behind to serve the selection: nothing may wait for its output.
    ASSERT_EQ(std::system("printf 'from xclip \\303\\274' | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
    // Until xclip owns the selection, the clipboard still gives our own text.
    TextClipBoardFormat in;
    EXPECT_TRUE(PumpUntil([&] { return GetFromClipboard(in) && in.text == u"from xclip \u00fc"; }));
    EXPECT_EQ(in.text, u"from xclip \u00fc");

    // Text larger than one request of the server comes in increments.
    const std::string big = "/tmp/uia-clipboard-" + std::to_string(getpid()) + ".txt";
    std::string text;
    // The text is plain ASCII, so its byte count equals the number of UTF-16 units and the sizes
    // can be compared directly. The letters repeat every 26: the text starts with "abcd", and
    // index 2999999 gives 15, a "p", at the end.
    for (int i = 0; i < 3000000; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    {
        FILE* f = std::fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing flushes the stdio buffer; `xclip` would otherwise find a shortened file.
        std::fclose(f);
    }
    ASSERT_EQ(std::system(("xclip -selection clipboard -i " + big + " >/dev/null 2>&1").c_str()), 0);
    TextClipBoardFormat large;
    // A read may still return the earlier, short text until the new owner is in place, so the
    // length is what tells that the large one has arrived whole.
    EXPECT_TRUE(PumpUntil([&] { return GetFromClipboard(large) && large.text.size() == text.size(); }, 10000));
    EXPECT_EQ(large.text.substr(0, 4), u"abcd");
    EXPECT_EQ(large.text.back(), static_cast<char16_t>(text.back()));
    std::remove(big.c_str());
}

TEST_F(X11Fixture, PopupMenuChoosesAndCancels) {
    PopupMenu menu;
    menu.CreatePopup();
    menu.InsertItem(-1, u"Copy", 11, 0, Modifier::Ctrl | 'C');
    menu.InsertItem(-1, u"Paste", 12, 0, Modifier::Ctrl | 'V');
    menu.InsertSeparator(-1);
    menu.InsertItem(-1, u"Greyed", 13, MenuFlag::Greyed);
    menu.InsertItem(-1, u"Checked", 14, MenuFlag::Checked);
    // The row height the click below is aimed with. With a line height of 15 a row is 21 pixels
    // high, and the pointer goes to y = 100 + 1 + 21 + 10 = 132, the middle of the second row,
    // which starts at 122.
    const int row = std::max(GetDefaultGuiFont().GetLineHeight(), 12) + 6;
    const GP::Point at{100, 100};
    struct Target : EventTarget {
        std::int32_t command = 0;
        bool HandleEvent(std::uint32_t code, void* data) override {
            if (code == Event::Command) command = static_cast<CommandEventData*>(data)->id;
            return code == Event::Command;
        }
    } target;
    std::string shot;
    std::thread user([&] {
        // `TrackPopup` blocks until the menu closes, so the input must come from a thread started
        // before it. The delay gives the menu time to appear.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Xdotool("mousemove 130 " + std::to_string(at.y + 1 + row + row / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        shot = Screenshot("uia-popup-menu");
        Xdotool("click 1");
    });
    // The choice is reported twice: as the return value, and as a command event to the target.
    EXPECT_EQ(menu.TrackPopup(&target, nullptr, true, &at), 12);
    user.join();
    // The join above comes first because `shot` is written by the other thread.
    EXPECT_EQ(target.command, 12);
    std::printf("popup menu screenshot: %s\n", shot.c_str());

    std::thread escape([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Xdotool("key Escape");
    });
    // Closing without a choice returns -1, which none of the item ids uses.
    EXPECT_EQ(menu.TrackPopup(&target, nullptr, false, &at), -1);
    escape.join();
    std::thread outside([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The point is far from the menu opened at (100, 100), so the click dismisses it and
        // chooses nothing.
        Xdotool("mousemove 600 500 click 1");
    });
    EXPECT_EQ(menu.TrackPopup(&target, nullptr, false, &at), -1);
    outside.join();
}

TEST_F(X11Fixture, ModalDialogAndMessageBoxCompleteAndCancel) {
    // Does its checks while it paints, because a modal `Create` returns only after the dialog has
    // closed, when its window is gone.
    class Painted : public Dialog {
    public:
        bool HandleEvent(std::uint32_t code, void* data) override {
            if (code == Event::Paint) {
                auto* dc = static_cast<DeviceContext*>(data);
                Picture& p = *dc->GetTarget();
                p.FillRect(0, 0, 320, 140, 0xFFF4F4F4);
                p.DrawRect(10, 10, 300, 120, 0xFF3050A0);
                GetDefaultGuiFont().DrawText(p, 24, 24, u"A dialog of the layer", 0xFF000000);
                // Without OptionResizable the window manager is asked to keep the size.
                XSizeHints hints{};
                long supplied = 0;
                // Once true the flag stays true, and the server is not asked again on later
                // paints. The hints are read through the host's connection, so they must have
                // reached the server; equal minimum and maximum, here 320 by 140, are what fixes
                // the size.
                fixedSize =
                    fixedSize || (XGetWMNormalHints(Xvfb::Get().host(), GetHandle(), &hints, &supplied) &&
                                  (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == 320 &&
                                  hints.max_width == 320 && hints.min_height == 140 && hints.max_height == 140);
                return true;
            }
            return Dialog::HandleEvent(code, data);
        }
        bool fixedSize = false;
    } dialog;
    WindowParams p;
    p.flags = WindowParams::SizeGiven | WindowParams::TitleGiven;
    p.rect = {0, 0, 320, 140};
    p.title = u"Dialog";
    std::string shot;
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shot = Screenshot("uia-dialog");
        Xdotool("key Escape");
    });
    // The call runs the dialog to its end, so the thread that presses Escape has to be running
    // already. Cancelling still counts as a successful creation.
    EXPECT_TRUE(dialog.Create(p, DialogMode::Modal));
    user.join();
    EXPECT_EQ(dialog.GetHandle(), 0u);
    EXPECT_TRUE(dialog.fixedSize);
    std::printf("dialog screenshot: %s\n", shot.c_str());

    // The message box of the foundation library, drawn by the layer: Enter takes the default, Escape cancels.
    std::string boxShot;
    std::thread enter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        boxShot = Screenshot("uia-message-box");
        Xdotool("key Return");
    });
    // The default is set to `No`, so Enter must return the button asked for and not simply the
    // first one.
    EXPECT_EQ(GP::ShowMessageBox(u"Save the changes to this sound before closing?", GP::MessageButtons::YesNoCancel,
                                 GP::MessageResult::No),
              GP::MessageResult::No);
    enter.join();
    std::printf("message box screenshot: %s\n", boxShot.c_str());
    std::thread escape([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Xdotool("key Escape");
    });
    EXPECT_EQ(GP::ShowMessageBox(u"Overwrite?", GP::MessageButtons::YesNoCancel), GP::MessageResult::Cancel);
    escape.join();
}

TEST_F(X11Fixture, DragBetweenTwoWindowsCompletesOrIsCancelled) {
    Recorder source, target;
    target.colour = 0xFFC04020;
    ASSERT_TRUE(source.Create(ChildParams({10, 10, 110, 110})));
    ASSERT_TRUE(target.Create(ChildParams({200, 10, 300, 110}, WindowParams::OptionDropTarget)));
    ASSERT_TRUE(PumpUntil([&] { return source.paints > 0 && target.paints > 0; }));
    const std::string w = std::to_string(hostWindow);
    Picture picture;
    ASSERT_TRUE(picture.SetSize(32, 20));
    picture.Clear(0xFF30A050);
    picture.DrawRect(0, 0, 32, 20, 0xFF000000);
    const DragImage image{&picture, 4, 4};
    std::string shot;
    // The first round drops on the target, the second presses Escape on the way; both use the same
    // windows, so the second also shows that a finished drag leaves them usable.
    for (bool cancel : {false, true}) {
        TextClipBoardFormat text(u"a dragged text");
        // A marker for "still dragging": the wait below ends when `StartDrag` has returned and
        // replaced it.
        std::uint32_t effect = 0xFFFF;
        // The image sits under the pointer all the time: the target must still be found below it.
        source.onPress = [&] {
            effect = DragDropManager::StartDrag(text, DropEffect::Copy | DropEffect::Move, &image);
        };
        std::thread user([&] {
            Xdotool("mousemove --window " + w + " 50 50 mousedown 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Six moves, at x = 60, 98, 136, 174, 212 and 250. They leave the source, which ends
            // at 110, and finish inside the target, which spans 200 to 300.
            for (int x = 60; x <= 250; x += 38)
                Xdotool("mousemove --window " + w + " " + std::to_string(x) + " 60");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!cancel) shot = Screenshot("uia-drag");
            // Escape comes before the button is released, so the release finds no drag left to
            // complete.
            if (cancel) Xdotool("key Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Xdotool("mouseup 1");
        });
        // The press handler starts the drag from within `PumpUI`, so the time limit here is looked
        // at only after that call has come back.
        ASSERT_TRUE(PumpUntil([&] { return effect != 0xFFFF; }, 5000));
        user.join();
        EXPECT_EQ(effect, cancel ? DropEffect::Cancelled : DropEffect::Copy);
        // Pumps for 100 ms, so that a button release left over after the drag is taken before the
        // next round presses again.
        PumpUntil([] { return false; }, 100);
    }
    // Counted over both rounds: the completed drag dropped once and the cancelled one not at all.
    EXPECT_EQ(target.drops, 1);
    std::printf("drag screenshot: %s\n", shot.c_str());
}

// Another program drags files onto our window with the XDND protocol: enter, position, drop, and the file list
// fetched through the drag selection.
TEST_F(X11Fixture, FilesDroppedByAnotherProgramArrive) {
    // Notes whether a file list is on offer while the drag is over it, and fetches the list itself
    // only at the drop. The data pointer is used as a drag request for these two events alone.
    class FileTarget : public ChildWindow {
    public:
        bool HandleEvent(std::uint32_t code, void* data) override {
            auto* r = static_cast<DragDropRequestEventData*>(data);
            if (code == Event::DragOver) {
                offered = r->HasData(kFileListFormatId);
                return r->AcceptEffect(this, DropEffect::Copy) != 0;
            }
            if (code == Event::Drop) {
                FileListClipBoardFormat files;
                if (r->GetData(files))
                    for (const GP::FilePath& f : files.paths)
                        dropped.push_back(f.GetFullPath());
                return true;
            }
            return false;
        }
        bool offered = false;
        std::vector<std::u16string> dropped;
    } target;
    ASSERT_TRUE(target.Create(ChildParams({50, 50, 250, 150}, WindowParams::OptionDropTarget)));
    ASSERT_TRUE(PumpUntil([&] { return target.IsVisible(); }));
    const ::Window targetWindow = static_cast<::Window>(target.GetHandle());
    // Written by the file manager's thread and read by the test's, hence atomic. -1 means that no
    // answer has come yet; afterwards they hold 0 or 1.
    std::atomic<int> status{-1}, finished{-1};
    std::thread fileManager([&] {
        // The thread opens a connection of its own, so it shares no `Display` with the test
        // thread.
        Display* d = XOpenDisplay(Xvfb::Get().name().c_str());
        ASSERT_NE(d, nullptr);
        auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
        // Never mapped: the window is there to own the selection and to receive the target's
        // answers.
        const ::Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        // Ownership comes before the first message, because the target asks the owner of this
        // selection for the data.
        XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
        // The first value of each message is the source window, which tells the target where to
        // answer. With an empty event mask the server delivers the message to the client that
        // created the target window.
        auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
            XClientMessageEvent m{};
            m.type = ClientMessage;
            m.window = targetWindow;
            m.message_type = atom(type);
            m.format = 32;
            m.data.l[0] = static_cast<long>(source);
            m.data.l[1] = l1;
            m.data.l[2] = l2;
            m.data.l[3] = l3;
            m.data.l[4] = l4;
            XSendEvent(d, targetWindow, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
            XFlush(d);
        };
        // The top byte carries the protocol version, 5. The lowest bit is clear, which says that
        // the offered types are all in the message itself; here that is just one.
        send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
        // The position is in root coordinates, x in the upper 16 bits and y in the lower: (100,
        // 90). The host sits at the screen's origin, so this is inside the target's area of 50 to
        // 250 by 50 to 150.
        send("XdndPosition", 0, (100L << 16) | 90L, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool dropSent = false;
        while (finished < 0 && std::chrono::steady_clock::now() < end) {
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
                    status = static_cast<int>(e.xclient.data.l[1] & 1);
                    // The drop waits for the target's first answer to the position and is sent
                    // once, however many status messages follow.
                    if (!dropSent) send("XdndDrop", 0, CurrentTime, 0, 0);
                    dropSent = true;
                } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
                    finished = static_cast<int>(e.xclient.data.l[1] & 1);
                } else if (e.type == SelectionRequest) {
                    const XSelectionRequestEvent& r = e.xselectionrequest;
                    // A URI list ends each line with CR LF and escapes special characters, so
                    // "take%201.wav" must arrive as "take 1.wav".
                    const char* list = "file:///tmp/take%201.wav\r\nfile:///tmp/riff.aif\r\n";
                    // The property has to be filled before the notification goes out, since the
                    // requestor reads it as soon as it is told.
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list), static_cast<int>(std::strlen(list)));
                    XSelectionEvent reply{};
                    reply.type = SelectionNotify;
                    reply.requestor = r.requestor;
                    reply.selection = r.selection;
                    reply.target = r.target;
                    reply.property = r.property;
                    reply.time = r.time;
                    XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
                    XFlush(d);
                }
            }
            // `XPending` does not block, so the short sleep keeps the outer loop from spinning
            // while it watches the deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XDestroyWindow(d, source);
        XCloseDisplay(d);
    });
    ASSERT_TRUE(PumpUntil([&] { return finished >= 0; }, 6000));
    fileManager.join();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(target.offered);
    EXPECT_EQ(target.dropped, (std::vector<std::u16string>{u"/tmp/take 1.wav", u"/tmp/riff.aif"}));
}

// A display that refuses the first connection (not there yet) is reached on a later call once the retry period has
// passed; within the period the failure is kept, so the calls in between cost no connection attempt.
TEST(WindowSystemConnect, AFailedConnectionIsTriedAgainLater) {
    // Runs without the fixture, so it does the skip check and the release of the window system
    // itself.
    Xvfb& x = Xvfb::Get();
    if (!x.ok()) GTEST_SKIP() << x.reason();
    // Drops whatever window system is held, so that the next `GetWindowSystem` has to connect.
    ReleaseWindowSystem();
    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(GetWindowSystem(), nullptr);
    // The display is reachable again from here on, so the null that follows can come only from the
    // remembered failure. It also restores the variable for the tools that other tests start.
    setenv("DISPLAY", x.name().c_str(), 1);
    EXPECT_EQ(GetWindowSystem(), nullptr) << "tried again within the retry period";
    // Longer than the retry period, so the next call makes a real attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_NE(GetWindowSystem(), nullptr);
    ReleaseWindowSystem();
}

} // namespace
} // namespace MV::UIA
