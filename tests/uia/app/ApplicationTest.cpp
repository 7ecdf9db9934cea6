/*
 * Drives timers, quit and shortcut handling, cross-thread event posting and layer start-up without
 * an event loop: the tests call OnTimerTick and DeliverPosted by hand, so what fires, and on which
 * thread, is fixed. The module and the application are process-wide instances, so a test that
 * starts an application destroys it again before it ends. The asynchronous part works between
 * CreateFacility and DestroyFacility, with worker threads joined before the facility goes. Version
 * mismatches end the process and are therefore checked in a child process.
 */
#include "uia/app/Application.h"
#include "uia/app/AppModule.h"
#include "uia/app/AsyncEventTarget.h"
#include "uia/app/UiLoop.h"
#include "uia/app/UiaStartup.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace MV::UIA {
namespace {

class TestModule final : public AppModule {
public:
    int Init() override { return 1; }
    void Exit(int) override {}
};

// A window that only records its timer events; it never makes a native window.
class Ticker : public Window {
public:
    explicit Ticker(std::vector<std::pair<Ticker*, int>>* log = nullptr)
        : log_(log) {}
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code != Event::Timer) return false;
        ++fired;
        if (log_) log_->push_back({this, tick});
        // StopTimer returns null once it has stopped the timer and hands back a handle that
        // belongs to another window, so assigning the result keeps the member truthful either way.
        if (stopOnFire) handle = StopTimer(static_cast<TimerEventData*>(data)->timer);
        return true;
    }
    int fired = 0;
    int tick = 0;
    bool stopOnFire = false;
    TimerNode* handle = nullptr;

private:
    std::vector<std::pair<Ticker*, int>>* log_;
};

struct AppFixture : ::testing::Test {
    void SetUp() override {
        // Constructing the module member has already registered it as the process instance;
        // StartApplication then makes app the current application.
        ASSERT_EQ(AppModule::GetInstance(), &module);
        ASSERT_TRUE(module.StartApplication(app));
    }
    // Nothing here deletes app: once started it is released through the module.
    void TearDown() override { module.DestroyApplication(); }
    TestModule module;
    Application* app = new Application();
};

TEST_F(AppFixture, TimersFireByPriorityAndOnTheNearestTick) {
    std::vector<std::pair<Ticker*, int>> log;
    Ticker a(&log), b(&log), c(&log);
    // Interval 0 is due on the very next tick. With equal priorities the start order decides, so a
    // fires before b.
    a.handle = a.StartTimer(0, -10);
    b.handle = b.StartTimer(0, -10);
    c.handle = c.StartTimer(0, 0); // added later, higher priority: first
    EXPECT_TRUE(app->GetTimerHost().IsRunning());
    app->OnTimerTick();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, &c);
    EXPECT_EQ(log[1].first, &a);
    EXPECT_EQ(log[2].first, &b);

    // Over 30 ticks of 40 ms: 100 fires every third tick, 20 and 40 on every tick, and 50 (which would never fire
    // if a late firing were dropped each time) fires on every tick it is nearest to.
    struct Case {
        // The expected counts follow from interval / 40 rounded to whole ticks, halves upwards and
        // at least one: 60 is 1.5 ticks, hence 2, and 30 / 2 = 15 firings; 50 is 1.25, hence 1,
        // and 30 firings.
        int interval, expected;
    } cases[] = {{100, 10}, {20, 30}, {40, 30}, {80, 15}, {50, 30}, {60, 15}};
    for (const Case& k : cases) {
        // A separate application per case keeps a, b and c, which still run on app, out of these
        // ticks.
        Application solo;
        Ticker t;
        TimerNode* node = solo.AddTimer(&t, k.interval, 0);
        for (int i = 0; i < 30; ++i)
            solo.OnTimerTick();
        EXPECT_EQ(t.fired, k.expected) << k.interval;
        solo.RemoveTimer(node);
    }
    // The windows are locals and die before TearDown destroys the application, so their timers are
    // stopped while both sides still exist.
    a.handle = a.StopTimer(a.handle);
    b.handle = b.StopTimer(b.handle);
    c.handle = c.StopTimer(c.handle);
}

TEST_F(AppFixture, AWindowStoppingItsTimerInItsHandler) {
    Ticker self, other;
    self.stopOnFire = true;
    self.handle = self.StartTimer(0, 0);
    EXPECT_EQ(other.StopTimer(self.handle), self.handle); // another window's handle is left alone
    app->OnTimerTick();
    EXPECT_EQ(self.fired, 1);
    EXPECT_EQ(self.handle, nullptr);
    EXPECT_EQ(app->GetTimerCount(), 0u);
    EXPECT_FALSE(app->GetTimerHost().IsRunning()); // the last timer stops the tick
}

class RefusingApp : public Application {
public:
    // The answer to QueryQuit travels back through the Permission that data points to; the return
    // value only says that the event was handled.
    bool HandleEvent(std::uint32_t code, void* data) override {
        if (code == Event::QueryQuit) {
            static_cast<Permission*>(data)->allowed = allow;
            return true;
        }
        return Application::HandleEvent(code, data);
    }
    bool allow = false;
};

TEST(ApplicationTest, QuitCommandAsksFirstAndShortcutsIgnoreTheKeypadBit) {
    RefusingApp app;
    CommandEventData quit{Command::Quit};
    EXPECT_TRUE(app.ProcessEvent(Event::Command, &quit)); // consumed even when refused
    EXPECT_FALSE(app.IsDone());
    app.allow = true;
    EXPECT_TRUE(app.ProcessEvent(Event::Command, &quit));
    EXPECT_TRUE(app.IsDone());

    app.AddShortcut(Modifier::Ctrl | '5', 77);
    // The extra bit 0x800000 is masked out before the lookup, while the modifiers must match:
    // Shift with the same key finds nothing, reported as 0.
    EXPECT_EQ(app.FindShortcutCommand(Modifier::Ctrl | 0x800000u | '5'), 77);
    EXPECT_EQ(app.FindShortcutCommand(Modifier::Shift | '5'), 0);
}

TEST(ApplicationTest, EventCodeGroupsAndModifiers) {
    EXPECT_EQ(GetEventCodeGroup(1099), 1000u);
    EXPECT_EQ(GetEventCodeGroup(1100), 1100u);
    EXPECT_EQ(GetEventCodeGroup(1299), 1200u);
    EXPECT_EQ(GetEventCodeGroup(1300), 0u);
    EXPECT_EQ(GetEventCodeGroup(2), 2u);
    EXPECT_EQ(ComposeModifiers(false, false, false, true), 0u);
    // The fourth flag counts only beside another modifier: alone it gives 0, with the second flag
    // both bits are set.
    EXPECT_EQ(ComposeModifiers(false, true, false, true), 0x21000000u);
}

TEST(ModuleTest, OneApplicationPerProcessAndTheVersionText) {
    TestModule module;
    Application* first = new Application();
    ASSERT_TRUE(module.StartApplication(first));
    // Refused, so it stays owned by this scope, unlike first, which DestroyApplication releases.
    Application second;
    EXPECT_FALSE(module.StartApplication(&second));
    EXPECT_EQ(Application::GetInstance(), first);
    std::string version;
    EXPECT_FALSE(module.GetVersionString(version));
    // The text is filled with a placeholder even though the call reports failure.
    EXPECT_EQ(version, "?.??.???");
    EXPECT_FALSE(module.OpenWithShell(static_cast<const char16_t*>(u"")));
    module.DestroyApplication();
    EXPECT_EQ(Application::GetInstance(), nullptr);
}

class Counter : public AsyncEventTarget {
public:
    bool HandleEvent(std::uint32_t code, void*) override {
        codes.push_back(code);
        return true;
    }
    std::vector<std::uint32_t> codes;
};

TEST(AsyncEventTargetThreads, PostedCodesArriveOnThePumpInOrderAndGoneTargetsDropThem) {
    ASSERT_TRUE(AsyncEvents::CreateFacility());
    auto* a = new Counter();
    Counter b;
    EXPECT_EQ(b.GetId(), a->GetId() + 1);
    const std::int32_t goneId = a->GetId();
    delete a;
    Counter c;
    EXPECT_EQ(c.GetId(), b.GetId() + 1); // ids are never reused
    std::thread poster([&] {
        for (std::uint32_t i = 0; i < 100; ++i)
            EXPECT_TRUE(PostAsyncEvent(b.GetId(), i));
        // True means the post was accepted, not that anyone receives it: the target is gone and
        // delivery drops the code.
        EXPECT_TRUE(PostAsyncEvent(goneId, 5));
        EXPECT_TRUE(PostAsyncEvent(c.GetId(), 0xFFFFFFFFu));
    });
    // Joining first puts every code in the queue before the single delivery below, which runs the
    // handlers on this thread.
    poster.join();
    AsyncEvents::DeliverPosted();
    ASSERT_EQ(b.codes.size(), 100u);
    for (std::uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(b.codes[i], i);
    EXPECT_EQ(c.codes, std::vector<std::uint32_t>{0xFFFFFFFFu});

    // A target destroyed on a worker while the UI thread delivers to it waits for the delivery to return.
    struct Slow : AsyncEventTarget {
        // Unregistering in the derived destructor makes the wait happen while the object is still
        // a whole Slow; in a base destructor the HandleEvent override would already be gone.
        ~Slow() override { Unregister(); }
        std::atomic<bool>* inside;
        std::atomic<bool>* finished;
        bool HandleEvent(std::uint32_t, void*) override {
            inside->store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished->store(true);
            return true;
        }
    };
    // The flags live outside the target because finished is read after the target has been
    // deleted.
    std::atomic<bool> inside{false}, finished{false};
    auto* slow = new Slow();
    slow->inside = &inside;
    slow->finished = &finished;
    EXPECT_TRUE(slow->Post(1));
    std::thread destroyer([&] {
        // Deleting only once the handler is inside makes the two overlap: without the wait, delete
        // would return during the 50 ms sleep and finished would still be false.
        while (!inside.load())
            std::this_thread::yield();
        delete slow;
        EXPECT_TRUE(finished.load());
    });
    AsyncEvents::DeliverPosted();
    destroyer.join();
    AsyncEvents::DestroyFacility();
    // b is still alive here; the post fails because the facility is gone.
    EXPECT_FALSE(PostAsyncEvent(b.GetId(), 1));
}

} // namespace
} // namespace MV::UIA

namespace MV::UIA {
namespace {

TEST(StartupTest, LayerStartsWithoutADisplayAndVersionMismatchesEndTheProcess) {
    EXPECT_TRUE(InitUIA(kUIAInterfaceVersion, 0x70001));
    EXPECT_EQ(PeekWindowSystem(), nullptr); // nothing connects until a window opens
    ExitUIA();
    ExitUIA(); // twice is harmless
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the test run, and
    // matches "Error" against what the child writes to stderr.
    EXPECT_EXIT(CheckUIAVersion(0x3010000, 0x70001), ::testing::ExitedWithCode(1), "Error");
    // With the right interface version, the second number is refused when either its low half
    // (0x70002) or its high half (0x80001) is above 0x70001.
    EXPECT_EXIT(CheckUIAVersion(kUIAInterfaceVersion, 0x70002), ::testing::ExitedWithCode(1), "Error");
    EXPECT_EXIT(CheckUIAVersion(kUIAInterfaceVersion, 0x80001), ::testing::ExitedWithCode(1), "Error");
    EXPECT_EQ(CheckUIAVersion(kUIAInterfaceVersion, 0x70001), 1u);
}

} // namespace
} // namespace MV::UIA
