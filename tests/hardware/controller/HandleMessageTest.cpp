// Messages from the service handled without sockets: the internal values and the timing statistics.
#include "gp/system/Log.h"
#include "hardware/controller/Controller.h"
#include "tests/hardware/StandInHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace MV::MHL2 {
namespace {

class Lines final : public GP::LogSink {
public:
    void Write(std::string_view line) override {
        std::lock_guard hold(lock_);
        lines_.emplace_back(line);
    }
    std::size_t Count(std::string_view prefix) {
        std::lock_guard hold(lock_);
        std::size_t n = 0;
        for (const auto& line : lines_)
            n += line.find(prefix) != std::string::npos;
        return n;
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

class NoEvents final : public ControllerCallback {
public:
    bool OnSwitch(std::uint32_t, std::uint8_t) override { return ++switches, true; }
    bool OnContinuous(std::uint32_t, float) override { return true; }
    void OnHardwareActive(bool) override {}
    void OnDeviceConnected(bool) override {}
    int switches = 0;
};

Message Received(std::initializer_list<std::uint32_t> words) {
    Message record = Message::ForReceiving(kReceiveBufferBytes);
    std::size_t at = 0;
    for (const std::uint32_t w : words) {
        StoreU32(record.storage().data() + at, w);
        at += 4;
    }
    record.size = static_cast<std::uint32_t>(at);
    return record;
}

class HandleMessage : public ::testing::Test {
protected:
    void SetUp() override {
        GP::SetLogSink(&lines);
        // No service: the attempt fails, but the callback is registered for what the service may still send.
        (void)controller.ConnectStompel3(FourCC("MvT4"), u"Tolvar 4", Controller::kClientPrimary, &events);
    }
    void TearDown() override { GP::SetLogSink(nullptr); }

    TEST::ScopedRuntimeFolder runtime;
    Lines lines;
    NoEvents events;
    TavControl3 controller;
};

TEST_F(HandleMessage, InternalValuesAreReadAndSet) {
    Message read = Received({0x0223673F});
    ASSERT_TRUE(controller.HandleMessage(read));
    EXPECT_EQ(read.replyOffset, 20u);
    EXPECT_EQ(read.replySize, 4u);
    EXPECT_EQ(LoadU32(read.storage().data() + 8), 0u); // the reply word at record offset 20

    Message threshold = Received({0x02236749});
    ASSERT_TRUE(controller.HandleMessage(threshold));
    EXPECT_EQ(LoadU32(threshold.storage().data() + 8), 5u); // 5.0 ms in whole milliseconds

    Message set = Received({0x0223733F, 0, FourCC("ipc ")});
    ASSERT_TRUE(controller.HandleMessage(set));
    EXPECT_EQ(controller.traceCode(), FourCC("ipc "));
    EXPECT_EQ(set.replySize, 0u);

    Message unknown = Received({0x02237878, 0, 1});
    EXPECT_FALSE(controller.HandleMessage(unknown));
    Message tooShort = Received({});
    tooShort.size = 3;
    EXPECT_FALSE(controller.HandleMessage(tooShort));
}

TEST_F(HandleMessage, SlowDeviceMessagesAreLoggedOnceTracingIsOn) {
    Message old = Received({0x02734E00, 0, 0, 1, 0, 1}); // stamped at the counter's origin: long ago
    ASSERT_TRUE(controller.HandleMessage(old));
    EXPECT_EQ(lines.Count("Trans.:"), 0u);

    Message trace = Received({0x0223733F, 0, FourCC("All ")});
    ASSERT_TRUE(controller.HandleMessage(trace));
    Message again = Received({0x02734E00, 0, 0, 1, 0, 1});
    ASSERT_TRUE(controller.HandleMessage(again));
    EXPECT_EQ(lines.Count("Trans.:"), 1u);

    const Nanoseconds now = Nanoseconds::Now();
    Message fresh = Received({0x02734E00, now.high(), now.low(), 1, 0, 1});
    ASSERT_TRUE(controller.HandleMessage(fresh));
    EXPECT_EQ(lines.Count("Trans.:"), 1u); // well under the 5 ms threshold
    EXPECT_EQ(events.switches, 3);
}

// Messages that once broke the dispatch, kept in tests/hardware/fixtures/: each is handled or refused, never a fault
// (the sanitizers of the asan build watch), and with tracing on its time stamp is logged, however far off it lies.
TEST_F(HandleMessage, HostileMessagesAreHandledOrRefused) {
    struct Case {
        const char* file;
        bool handled;
    };
    const Case cases[] = {
        // A ping answer stamped at the far end of the counter's range: the time it took overflowed.
        {"ping-answer-from-the-far-past.msg", true},
    };
    Message trace = Received({0x0223733F, 0, FourCC("All ")});
    ASSERT_TRUE(controller.HandleMessage(trace));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(TOLVAR_SOURCE_DIR) + "/tests/hardware/fixtures/" + c.file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        ASSERT_LE(bytes.size(), kReceiveBufferBytes);
        Message record = Message::ForReceiving(kReceiveBufferBytes);
        std::copy(bytes.begin(), bytes.end(), record.storage().begin());
        record.size = static_cast<std::uint32_t>(bytes.size());
        EXPECT_EQ(controller.HandleMessage(record), c.handled);
    }
}

} // namespace
} // namespace MV::MHL2
