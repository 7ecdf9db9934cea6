#include "hardware/ipc/Port.h"
#include "hardware/ipc/SocketFolder.h"
#include "tests/hardware/StandInHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace MV::IPC {
namespace {

TEST(PortNames, OnlyPlainNamesBecomePaths) {
    for (const char* good : {"a", "standin-12-requests", "MVHWMainHandler", "x.y_z"}) {
        EXPECT_TRUE(IsValidPortName(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "../escape", "a/b", ".hidden", "sp ace", "new\nline",
                            "0123456789012345678901234567890123456789012345678901234567890123"}) {
        EXPECT_FALSE(IsValidPortName(bad)) << bad;
    }
}

TEST(SocketFolder, IsPrivateAndRefusedWhenOthersCanEnter) {
    TEST::ScopedRuntimeFolder runtime;
    const auto folder = SocketFolder();
    ASSERT_TRUE(folder);
    struct stat status {};
    ASSERT_EQ(::stat(folder->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ::chmod(folder->c_str(), 0755);
    EXPECT_FALSE(SocketFolder());
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(SocketFolder());
}

// A receive port served by its thread, and a send port talking to it.
class PortPair : public ::testing::Test {
protected:
    TEST::ScopedRuntimeFolder runtime;
    std::uint8_t buffer[16] = {};
    ReceivePort receiver{"pair-test"};
    SendPort sender{"pair-test"};
    std::atomic<int> messages{0};
    std::uint8_t answer[6] = {1, 2, 3, 4, 5, 6};
    std::atomic<std::size_t> answerSize{4};

    void SetUp() override {
        ASSERT_TRUE(receiver.Create(buffer));
        receiver.Start([this](std::size_t bytes, const std::uint8_t*& reply, std::size_t& size) {
            messages.fetch_add(1);
            if (bytes > 0 && buffer[0] == 'q') {
                reply = answer;
                size = answerSize.load();
            }
        });
        ASSERT_TRUE(sender.Open(nullptr));
    }
};

TEST_F(PortPair, RequestsAndRepliesKeepTheirBoundariesThreads) {
    const std::uint8_t question[] = {'q', 'x'};
    std::uint8_t reply[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const auto got = sender.Send(question, reply);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 4u); // a reply shorter than the room is reported as such
    EXPECT_EQ(reply[3], 4);
    EXPECT_EQ(reply[4], 9); // the rest keeps its bytes

    // Without a reply wanted the send answers 0 at once.
    const std::uint8_t note[] = {'n'};
    EXPECT_EQ(sender.Send(note, {}), std::optional<std::size_t>(0));
    EXPECT_FALSE(sender.Send({}, reply)); // nothing to send
    for (int i = 0; i < 1000 && messages.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(messages.load(), 2);

    // A message larger than the receive buffer is refused, not cut.
    std::uint8_t large[64] = {'q'};
    EXPECT_FALSE(sender.Send(large, reply)); // no answer comes: it times out
    EXPECT_EQ(receiver.oversizedMessages(), 1u);
    EXPECT_EQ(messages.load(), 2);
}

TEST_F(PortPair, OpeningOrCreatingTwiceChangesNothing) {
    EXPECT_FALSE(sender.Open(nullptr));
    EXPECT_FALSE(receiver.Create(buffer));
    ReceivePort second("pair-test");
    EXPECT_FALSE(second.Create(buffer)); // in use by a live listener
    receiver.Close();                    // refused while the thread runs
    EXPECT_TRUE(receiver.IsOpen());
}

TEST_F(PortPair, StopWakesTheReceiveThreadAtOnceThreads) {
    const auto start = std::chrono::steady_clock::now();
    receiver.Stop();
    EXPECT_LE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(receiver.IsRunning());
    receiver.Close();
    EXPECT_FALSE(receiver.IsOpen());
}

TEST_F(PortPair, APeerThatGoesAwayDropsTheSendPortOnceThreads) {
    int dropped = 0;
    SendPort other("pair-other");
    ReceivePort listener("pair-other");
    std::uint8_t room[8];
    ASSERT_TRUE(listener.Create(room));
    listener.Start([](std::size_t, const std::uint8_t*&, std::size_t&) {});
    ASSERT_TRUE(other.Open([&] { ++dropped; }));
    for (int i = 0; i < 1000 && !listener.IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    listener.Stop();
    listener.Close();
    const std::uint8_t note[] = {'n'};
    // The first send may still be taken by the socket's buffer; one of the next finds the end gone.
    for (int i = 0; i < 3; ++i)
        (void)other.Send(note, {});
    EXPECT_TRUE(other.dropped());
    EXPECT_EQ(dropped, 1);
}

TEST(CallPipe, FailsAtOnceWithoutAListener) {
    TEST::ScopedRuntimeFolder runtime;
    const std::uint8_t request[] = {1, 2, 3, 4};
    std::uint8_t reply[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CallPipe("nobody-here", request, reply));
    EXPECT_FALSE(CallPipe("../etc", request, reply));
    EXPECT_LE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

} // namespace
} // namespace MV::IPC
