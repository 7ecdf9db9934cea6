/*
 * Exercises a signal whose connections are scoped objects: a callback stays connected until its
 * connection is disconnected or destroyed, or the signal goes away. The tests check the order of
 * calls, changes made by a callback while an emission is running, and Disconnect racing with Emit
 * on another thread.
 */
#include "gp/signals/EventSignaling.h"
#include "gp/threads/Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace MV::GP;

TEST(EventSignaling, CallsInOrderAndDisconnectsByScope) {
    EventSignaling<int, std::u16string> signal;
    std::vector<std::string> calls;
    auto first = signal.Connect([&](int n, std::u16string text) {
        text += u"!"; // its own copy
        calls.push_back("first " + std::to_string(n));
    });
    {
        auto second = signal.Connect([&](int n, const std::u16string& text) {
            calls.push_back("second " + std::to_string(n) + (text == u"t" ? " t" : " changed"));
        });
        signal.Emit(1, u"t");
    }
    signal.Emit(2, u"t");
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1 t", "first 2"}));
    EXPECT_EQ(signal.ConnectionCount(), 1u);
    signal.DisconnectAll();
    signal.Emit(3, u"t");
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(first.IsConnected() && signal.ConnectionCount() != 0);
}

TEST(EventSignaling, ChangesDuringEmission) {
    EventSignaling<> signal;
    int selfCalls = 0, lateCalls = 0;
    // Both connections are declared outside the callback because it assigns to them while it runs;
    // a local one would disconnect as soon as the callback returned.
    ScopedConnection self;
    ScopedConnection late;
    self = signal.Connect([&] {
        ++selfCalls;
        // Disconnecting from inside the callback must not wait for that same callback to end, or
        // the emission would never return.
        self.Disconnect();
        late = signal.Connect([&] { ++lateCalls; });
    });
    signal.Emit();
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(lateCalls, 0) << "connected during the emission: called from the next one";
    signal.Emit();
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(lateCalls, 1);

    // A connection may outlive its signal.
    ScopedConnection orphan;
    {
        EventSignaling<> shortLived;
        orphan = shortLived.Connect([] {});
    }
    EXPECT_FALSE(orphan.IsConnected());
    orphan.Disconnect();
}

// Once Disconnect returns on another thread, the callback is not running and does not run again.
TEST(EventSignaling, DisconnectWaitsForRunningCallbackThreads) {
    EventSignaling<> signal;
    std::atomic<bool> inside{false};
    std::atomic<bool> afterDisconnect{false};
    std::atomic<bool> disconnected{false};
    auto connection = signal.Connect([&] {
        inside = true;
        // The pause keeps the callback running while the main thread calls Disconnect. If
        // Disconnect came back early, the flag would be set before the check below and the test
        // would fail.
        SleepMilliseconds(50);
        if (disconnected.load()) afterDisconnect = true;
    });
    std::thread emitter([&] { signal.Emit(); });
    // Disconnect must not start before the callback is running, otherwise there would be nothing
    // for it to wait for.
    while (!inside.load())
        YieldThread();
    connection.Disconnect();
    disconnected = true;
    emitter.join();
    signal.Emit();
    EXPECT_FALSE(afterDisconnect.load());
}
