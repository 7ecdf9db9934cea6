// The controller layer against the stand-in service, a process of its own speaking the same message table.
#include "hardware/controller/Controller.h"
#include "tests/hardware/StandInHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace MV::MHL2 {
namespace {

using TEST::HexWords;
using TEST::StandInService;

// Records every device event; waits for one of them.
class RecordingCallback final : public ControllerCallback {
public:
    bool OnSwitch(std::uint32_t index, std::uint8_t state) override {
        Add("switch " + std::to_string(index) + " " + std::to_string(state));
        return true;
    }
    bool OnContinuous(std::uint32_t index, float value) override {
        Add("continuous " + std::to_string(index) + " " + std::to_string(value));
        return true;
    }
    void OnHardwareActive(bool active) override { Add(std::string("active ") + (active ? "1" : "0")); }
    void OnDeviceConnected(bool connected) override { Add(std::string("device ") + (connected ? "1" : "0")); }
    void OnMidiEvents(std::uint32_t x, const MidiEventList& events) override {
        Add("midi " + std::to_string(x) + " " + std::to_string(events.size()));
    }

    bool WaitFor(const std::string& event, int milliseconds = 3000) {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                 [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
    }
    std::vector<std::string> events() {
        std::lock_guard hold(lock_);
        return events_;
    }

private:
    void Add(std::string event) {
        {
            std::lock_guard hold(lock_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t at = 0;
    for (const std::uint32_t w : words) {
        StoreU32(bytes.data() + at, w);
        at += 4;
    }
    return bytes;
}

std::uint32_t FloatWord(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

using Clock = std::chrono::steady_clock;

class ControllerService : public ::testing::Test {
protected:
    bool ConnectTo(StandInService& service) {
        if (!service.ready()) return false;
        return controller.ConnectStompel3(FourCC("MvT4"), u"Tolvar 4", Controller::kClientPrimary, &callback);
    }

    TEST::ScopedRuntimeFolder folder;
    RecordingCallback callback;
    TavControl3 controller;
};

TEST_F(ControllerService, MessagesTravelBothWaysWithTheirBytesThreads) {
    StandInService service;
    ASSERT_TRUE(ConnectTo(service));
    EXPECT_TRUE(controller.connected());

    // The version request and the connect request on the main socket, byte for byte.
    std::string line;
    ASSERT_TRUE(service.WaitFor("main ", &line));
    EXPECT_EQ(line, "main " + HexWords({Request::kServiceVersion}));
    ASSERT_TRUE(service.WaitFor("main ", &line));
    // device 6464, product 'MvT4', client 'prmy', 9 units: "Tolvar 4" and the NUL, UTF-16 little-endian.
    EXPECT_EQ(line, "main " + HexWords({Request::kConnect, 6464, FourCC("MvT4"), FourCC("prmy"), 9}) +
                        "54006f006c0076006100720020003400" + "0000");
    // The confirmation names the receive port the service then connects to.
    ASSERT_TRUE(service.WaitFor("request " + HexWords({Request::kConfirm, 0, 0})));
    ASSERT_TRUE(service.WaitFor("events-connected"));
    ASSERT_TRUE(callback.WaitFor("device 1"));
    ASSERT_TRUE(callback.WaitFor("active 1"));
    EXPECT_TRUE(controller.deviceConnected());
    EXPECT_EQ(controller.hardwareActiveState(), 1);

    // From the service: two switches and a pedal.
    service.Send(Words({0x02734E00, 0, 1, 2, 3, 1, 5, 0x100}));
    service.Send(Words({0x02704E00, 0, 1, 1, 2, FloatWord(0.75f)}));
    ASSERT_TRUE(callback.WaitFor("continuous 2 0.750000"));
    const auto events = callback.events();
    const auto first = std::find(events.begin(), events.end(), "switch 3 1");
    ASSERT_NE(first, events.end());
    ASSERT_NE(first + 1, events.end());
    EXPECT_EQ(*(first + 1), "switch 5 0"); // the state is the low byte only

    // To the service: lamps, display, getters with their replies.
    EXPECT_TRUE(controller.SetIndicatorFraction(0, 1.0f));
    EXPECT_TRUE(controller.SetIndicatorLevel(8, 200)); // capped at 63
    EXPECT_FALSE(controller.SetIndicatorLevel(8, 63)); // unchanged
    EXPECT_FALSE(controller.SetIndicatorLevel(9, 1));  // no such lamp
    controller.FlushIndicators();
    ASSERT_TRUE(service.WaitFor("request " + HexWords({Request::kIndicators, 9}), &line));
    EXPECT_EQ(line, "request " + HexWords({Request::kIndicators, 9}) + "3f000000000000003f");
    controller.SetDisplayNumber(42);
    ASSERT_TRUE(service.WaitFor("request " + HexWords({Request::kDisplaySegments}), &line));
    EXPECT_EQ(line, "request " + HexWords({Request::kDisplaySegments, 0, 0x3F665B}));
    EXPECT_EQ(controller.GetDeviceInt(3), 42);
    EXPECT_FLOAT_EQ(controller.GetDeviceFloat(3), 0.25f);
    EXPECT_TRUE(controller.GetDeviceFlag(1));
    std::string text;
    EXPECT_TRUE(controller.QueryDgD(text));
    EXPECT_EQ(text, "Stand-in device");

    // A ping is answered with the same two time words.
    service.Send(Words({0x02404000, 0x12345678, 0x9ABCDEF0}));
    ASSERT_TRUE(service.WaitFor("request " + HexWords({Request::kPingAnswer}), &line));
    EXPECT_EQ(line, "request " + HexWords({Request::kPingAnswer, 0x12345678, 0x9ABCDEF0}));

    // A second Connect sends nothing.
    EXPECT_TRUE(ConnectTo(service));
    EXPECT_FALSE(service.WaitFor("main ", nullptr, 100));

    const auto start = Clock::now();
    controller.Disconnect();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_TRUE(service.WaitFor("request " + HexWords({Request::kDisconnect})));
    EXPECT_TRUE(callback.WaitFor("active 0"));
    EXPECT_FALSE(controller.connected());
    EXPECT_EQ(controller.hardwareActiveState(), -1);
}

TEST_F(ControllerService, WithoutAServiceConnectingFailsAtOnce) {
    const auto start = Clock::now();
    EXPECT_FALSE(controller.ConnectStompel3(FourCC("MvT4"), u"Tolvar 4", Controller::kClientPrimary, &callback));
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(controller.lastError(), Controller::kErrorNotFound);
    // Every request is skipped, every getter answers its default.
    EXPECT_EQ(controller.GetDeviceInt(0), 0);
    EXPECT_FLOAT_EQ(controller.GetDeviceFloat(0), 0.5f);
    EXPECT_FALSE(controller.GetDeviceFlag(0));
    controller.FlushIndicators();
    controller.Disconnect();
}

TEST_F(ControllerService, AServiceThatDoesNotAnswerIsStartedABoundedNumberOfTimes) {
    int starts = 0;
    SetHardwareServiceStarter([&] {
        ++starts;
        return true; // claims to have started it, but nothing listens
    });
    EXPECT_FALSE(controller.ConnectStompel3(FourCC("MvT4"), u"Tolvar 4", Controller::kClientPrimary, &callback));
    SetHardwareServiceStarter(nullptr);
    EXPECT_EQ(starts, kMaxServiceStarts);
    EXPECT_EQ(controller.lastError(), Controller::kErrorNotFound);
}

TEST_F(ControllerService, RefusalsLeaveNothingConnected) {
    struct Case {
        std::vector<std::string> options;
        std::uint32_t error;
    };
    const Case cases[] = {
        {{"--version", "0x10000"}, Controller::kErrorVersion},
        {{"--refuse", "busy"}, FourCC("busy")},
        // A confirmation answered with anything but 'true' is a failure, not a connection.
        {{"--confirm", "nope"}, Controller::kErrorCommunication},
        // A reply one byte short is no reply: the version word is not there.
        {{"--short-replies"}, Controller::kErrorVersion},
        // Port names are paths only inside the private folder.
        {{"--bad-names"}, Controller::kErrorCommunication},
    };
    for (const Case& c : cases) {
        StandInService service(c.options);
        ASSERT_TRUE(service.ready());
        EXPECT_FALSE(ConnectTo(service)) << c.options[0];
        EXPECT_FALSE(controller.connected()) << c.options[0];
        EXPECT_EQ(controller.lastError(), c.error) << c.options[0];
        controller.Disconnect();
    }
    StandInService lowest({"--version", "0x10001"});
    EXPECT_TRUE(ConnectTo(lowest));
    controller.Disconnect();
}

TEST_F(ControllerService, GarbageFromTheServiceIsRefusedAndCountedThreads) {
    StandInService service;
    ASSERT_TRUE(ConnectTo(service));
    ASSERT_TRUE(callback.WaitFor("active 1"));

    service.Send(std::vector<std::uint8_t>{0x00, 0x4E});               // shorter than an identifier
    service.Send(Words({0x02734E00, 0, 0, 1000, 1, 1}));               // 1000 entries announced, one there
    service.Send(Words({0x02704E00, 0, 0, 0xFFFFFFFF, 2, 0}));         // a count that wraps arithmetic
    service.Send(Words({0x02434E00}));                                 // the device flag missing
    service.Send(Words({0x024D5300, 0, 0, 9, 0, 100, 0x90, 0xF0, 8})); // MIDI: words short, sysex data missing
    service.Send(Words({0x027A7A7A, 1, 2, 3}));                        // unknown identifier
    service.Send(Words({0x02734E00, 0, 0, 1, 7, 1}));                  // and then a good one

    ASSERT_TRUE(callback.WaitFor("switch 7 1"));
    EXPECT_EQ(controller.malformedMessages(), 3u);
    // The MIDI walk delivers the short event before the broken system-exclusive one.
    EXPECT_TRUE(callback.WaitFor("midi 9 1"));
    for (const auto& event : callback.events())
        EXPECT_NE(event, "switch 1 1");
    EXPECT_TRUE(controller.connected());
    controller.Disconnect();
}

TEST_F(ControllerService, AKilledServiceDropsTheConnectionThreads) {
    auto service = std::make_unique<StandInService>();
    ASSERT_TRUE(ConnectTo(*service));
    ASSERT_TRUE(callback.WaitFor("active 1"));
    service->Kill();
    // Its end of the event connection closes with it: the connection is dropped without waiting for a send.
    for (int i = 0; i < 1000 && controller.connected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(controller.connected());
    const auto start = Clock::now();
    EXPECT_TRUE(controller.SetIndicatorFraction(1, 1.0f));
    controller.FlushIndicators();
    EXPECT_FALSE(controller.deviceConnected());
    EXPECT_EQ(controller.GetDeviceInt(0), 0);
    controller.Disconnect();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));

    service = std::make_unique<StandInService>();
    EXPECT_TRUE(ConnectTo(*service));
    controller.Disconnect();
}

TEST_F(ControllerService, ADropFoundOnTheReceiveThreadDoesNotJoinItselfThreads) {
    StandInService service;
    ASSERT_TRUE(ConnectTo(service));
    ASSERT_TRUE(callback.WaitFor("active 1"));
    service.Command("drop-requests");
    ASSERT_TRUE(service.WaitFor("dropped"));
    // The ping answer is sent from the receive thread and finds the request side gone.
    service.Send(Words({0x02404000, 1, 2}));
    for (int i = 0; i < 1000 && controller.connected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(controller.connected());
    const auto start = Clock::now();
    controller.Disconnect();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(100));
}

} // namespace
} // namespace MV::MHL2
