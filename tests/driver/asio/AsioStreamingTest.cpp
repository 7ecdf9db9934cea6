// The driver's buffers and its streaming thread, as a host sees them: the pre-fill, the device's switches, the
// device's notifications, and a device that goes away. The host's callbacks record what they were given.

#include "tests/driver/asio/DriverTestSupport.h"

#include "driver/asio/AsioInterface.h"
#include "driver/asiohost/DriverHost.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <dirent.h>
#include <future>

namespace MV::ASIO::TEST {
namespace {

// Plays the host for the Stompel build: the fixture loads the driver, creates one input and one
// output buffer, and hands over callbacks that write into the HostRecord behind gRecord. Most
// tests run against an in-process device whose clock moves only on Step, which makes the number of
// switches exact; the last one uses a separate service process that runs by itself. A device must
// be up before Open, and Create must come before start. The tests wait on the record's atomic
// counters and only then look at what was recorded.
constexpr const char* kStompelClass = "{30BDFE5F-F625-4A22-AA33-2DB9BDB59161}";

// What the host's callbacks saw; they run on the driver's thread, the test reads on its own.
struct HostRecord {
    // Switches past this number are still counted but no longer stored, so a free-running stream
    // cannot write past the arrays.
    static constexpr std::size_t kRoom = 64;
    // These arrays are not atomic. An entry may be read only once switches has passed its index,
    // because Record raises the counter after filling the entry.
    std::array<std::int32_t, kRoom> halves{};
    std::array<std::uint64_t, kRoom> positions{};
    std::array<std::int32_t, kRoom> firstInput{};
    std::array<double, kRoom> timeInfoRates{};
    std::atomic<std::size_t> switches{0};
    std::atomic<int> resets{0};
    std::atomic<int> bufferSizeChanges{0};
    // Starts at -1 because the driver really passes 0, so a call can be told from no call.
    std::atomic<std::int32_t> bufferSizeValue{-1};
    std::atomic<double> rate{0};
    std::atomic<int> rateChanges{0};
    std::int32_t bufferSizeAnswer = 0; // what the host answers a buffer-size change
    // Points at the fixture's infos_. Record reads through it at each switch it stores, so Create
    // sets it before any stream can start.
    ASIOBufferInfo* buffers = nullptr;
};
// The callbacks are plain functions with no argument to carry an object, so they find the current
// test's record here. It is valid from SetUp until the driver has been unloaded in TearDown.
HostRecord* gRecord = nullptr;

// Stores one switch at the index given by the counter, then publishes it by raising the counter.
// Raising it first would let a waiting test read an unfilled entry. The load and the store are
// separate steps, so the count is right only while switches do not overlap.
void Record(std::int32_t half, std::uint64_t position, double rate) {
    const std::size_t n = gRecord->switches.load();
    if (n < HostRecord::kRoom) {
        gRecord->halves[n] = half;
        gRecord->positions[n] = position;
        // Entry 0 of the buffer list has to be an input with 32-bit samples; Create puts input
        // channel 0 there.
        gRecord->firstInput[n] = static_cast<std::int32_t*>(gRecord->buffers[0].buffers[half])[0];
        gRecord->timeInfoRates[n] = rate;
    }
    gRecord->switches.store(n + 1);
}

ASIOTime* OnSwitch(ASIOTime* time, std::int32_t half, ASIOBool) {
    Record(half, ToU64(time->timeInfo.samplePosition), time->timeInfo.sampleRate);
    return nullptr;
}
// Records nothing on purpose: if the driver used this callback instead of the one with time info,
// the switch counter would stay at 0 and the tests would fail.
void OnPlainSwitch(std::int32_t, ASIOBool) {}
void OnRate(ASIOSampleRate rate) {
    gRecord->rate.store(rate);
    // Counted after the rate is stored, so a test that has seen the count also sees the rate that
    // belongs to it.
    gRecord->rateChanges.fetch_add(1);
}
// Answers as a host that supports resets, buffer-size changes and time info. The yes to time info
// is what leads the driver to call OnSwitch. Other selectors get 0, which means not handled.
std::int32_t OnMessage(std::int32_t selector, std::int32_t value, void*, double*) {
    switch (selector) {
    case kAsioSelectorSupported:
        return value == kAsioResetRequest || value == kAsioBufferSizeChange || value == kAsioSupportsTimeInfo;
    case kAsioSupportsTimeInfo:
        return 1;
    case kAsioResetRequest:
        gRecord->resets.fetch_add(1);
        return 1;
    case kAsioBufferSizeChange:
        gRecord->bufferSizeValue.store(value);
        gRecord->bufferSizeChanges.fetch_add(1);
        return gRecord->bufferSizeAnswer;
    default:
        return 0;
    }
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    // The count includes the "." and ".." entries and the descriptor opened for this very listing,
    // so it is three too high each time. Only comparisons between two calls mean anything.
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder) != nullptr)
            ++count;
        ::closedir(folder);
    }
    return count;
}

class AsioStreamingTest : public ::testing::Test {
protected:
    void SetUp() override { gRecord = &record_; }
    // The driver is unloaded before gRecord is cleared, since a callback arriving in between would
    // go through a null pointer. A server local to the test body is already gone by then, so the
    // driver outlives its device here.
    void TearDown() override {
        loaded_.Unload();
        gRecord = nullptr;
    }
    // Needs a running device, because init answers ASIOTrue only when it finds one.
    void Open() {
        std::string error;
        ASSERT_TRUE(loaded_.Load(kStompelLibrary, *COM::Guid::FromText(kStompelClass), error)) << error;
        driver_ = loaded_.Driver();
        ASSERT_EQ(driver_->init(nullptr), ASIOTrue);
    }
    // Returns the driver's answer unchecked, so a test can also expect a refusal.
    ASIOError Create(std::int32_t bufferSize) {
        infos_[0] = {ASIOTrue, 0, {}};
        infos_[1] = {ASIOFalse, 0, {}};
        record_.buffers = infos_;
        return driver_->createBuffers(infos_, 2, bufferSize, &callbacks_);
    }
    // One switch of the stepped clock, served by the host before the next.
    void Step(DeviceClient& device) {
        // Read before the step: the switch may be served before Step returns, and a count taken
        // afterwards would wait for one that never comes.
        const std::size_t before = record_.switches.load();
        ASSERT_EQ(device.Step(), 0u);
        ASSERT_TRUE(WaitFor([&] { return record_.switches.load() > before; }));
    }

    HostRecord record_;
    ASIOHOST::LoadedDriver loaded_;
    IASIO* driver_ = nullptr;
    ASIOBufferInfo infos_[2];
    // The slots go by position: plain switch, rate change, message, switch with time info.
    ASIOCallbacks callbacks_{&OnPlainSwitch, &OnRate, &OnMessage, &OnSwitch};
};

TEST_F(AsioStreamingTest, PreFillsTwoSilentHalvesThenServesEachSwitchOnceThreads) {
    DEVICE::DeviceServer server;
    ASSERT_TRUE(server.Start({StompelDevice()}));
    DeviceClient device(DEVICE::kStompelInterface);
    Open();
    // The host's size is taken, the device's still reported.
    ASSERT_EQ(Create(128), ASE_OK);
    ASIOBufferInfo again[1] = {{ASIOTrue, 1, {}}};
    // A second set is refused while the first exists, even for a channel that is still free.
    EXPECT_EQ(driver_->createBuffers(again, 1, 128, &callbacks_), ASE_NotPresent);
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    driver_->getBufferSize(&minimum, &maximum, &preferred, &granularity);
    EXPECT_EQ(preferred, 256);
    ASIOChannelInfo info;
    info.isInput = ASIOTrue;
    ASSERT_EQ(driver_->getChannelInfo(&info), ASE_OK);
    EXPECT_EQ(info.isActive, ASIOTrue);
    EXPECT_EQ(device.Statistics()->registeredBufferSize, 128u);

    static_cast<std::int32_t*>(infos_[0].buffers[0])[0] = 99; // left over: the pre-fill hands out silence
    ASSERT_EQ(driver_->start(), ASE_OK);
    // Starting a running stream succeeds but does nothing more: the count of 2 below would be
    // higher had the pre-fill run again.
    EXPECT_EQ(driver_->start(), ASE_OK);
    ASSERT_TRUE(WaitFor([&] { return device.Statistics()->streaming == 1; }));
    // The clock has not been stepped yet, so these two switches can only be the pre-fill.
    ASSERT_EQ(record_.switches.load(), 2u);
    for (int i = 0; i < 6; ++i)
        Step(device);

    const std::int32_t halves[] = {0, 1, 0, 1, 0, 1, 0, 1};
    // Two pre-fill switches and six steps make eight entries. The position grows by the host's 128
    // samples, not the device's 256, so the last is 128 * 7 = 896.
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(record_.halves[n], halves[n]) << n;
        EXPECT_EQ(record_.positions[n], 128u * n) << n;
        EXPECT_EQ(record_.timeInfoRates[n], 48000);
    }
    EXPECT_EQ(record_.firstInput[0], 0);
    EXPECT_EQ(record_.firstInput[1], 0);
    const auto statistics = device.Statistics();
    // The device counts only its own switches; the two of the pre-fill never reached it.
    EXPECT_EQ(statistics->switches, 6u);
    EXPECT_EQ(statistics->lostBuffers, 0u);
    EXPECT_EQ(statistics->repeatedBuffers, 0u);
    ASIOSamples position;
    ASIOTimeStamp stamp;
    driver_->getSamplePosition(&position, &stamp);
    // The position is that of the latest switch, 896, not the 1024 at which the next one would
    // begin.
    EXPECT_EQ(ToU64(position), 128u * 7);
    EXPECT_GT(ToU64(stamp), 0u);

    // A new start begins at position 0 with a new pre-fill.
    EXPECT_EQ(driver_->stop(), ASE_OK);
    EXPECT_EQ(driver_->stop(), ASE_OK);
    // Cleared while the stream is stopped, so the new run records from index 0 again.
    record_.switches = 0;
    ASSERT_EQ(driver_->start(), ASE_OK);
    ASSERT_TRUE(WaitFor([&] { return record_.switches.load() == 2; }));
    EXPECT_EQ(record_.positions[0], 0u);
    // Called on a running stream without a stop before it. It must succeed, succeed again with
    // nothing left, and withdraw the size registered with the device.
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
    EXPECT_EQ(device.Statistics()->registeredBufferSize, 0u);
}

TEST_F(AsioStreamingTest, RefusedBuffersLeaveNothingBehind) {
    DEVICE::DeviceServer server;
    ASSERT_TRUE(server.Start({StompelDevice()}));
    DeviceClient device(DEVICE::kStompelInterface);
    Open();
    // Taken after init, so whatever the open driver holds by then is part of the baseline and a
    // difference comes from the refused attempt.
    const std::size_t descriptors = OpenDescriptors();
    struct Case {
        const char* what;
        std::int32_t bufferSize;
        ASIOBufferInfo infos[2];
        ASIOError result;
    };
    // Bad channels give ASE_InvalidMode and bad sizes ASE_NoMemory. The huge size is 2^30 samples
    // of 4 bytes, 2^32 bytes for one half, which would wrap to 0 in 32 bits. Size 8 is positive
    // and small, and is turned down by the device.
    const Case cases[] = {
        {"a channel twice", 256, {{ASIOTrue, 1, {}}, {ASIOTrue, 1, {}}}, ASE_InvalidMode},
        {"a negative channel", 256, {{ASIOFalse, 0, {}}, {ASIOFalse, -1, {}}}, ASE_InvalidMode},
        {"a channel past the last", 256, {{ASIOFalse, 2, {}}, {ASIOFalse, 0, {}}}, ASE_InvalidMode},
        {"a negative size", -256, {{ASIOTrue, 0, {}}, {ASIOFalse, 0, {}}}, ASE_NoMemory},
        {"no size", 0, {{ASIOTrue, 0, {}}, {ASIOFalse, 0, {}}}, ASE_NoMemory},
        {"a huge size", 1 << 30, {{ASIOTrue, 0, {}}, {ASIOFalse, 0, {}}}, ASE_NoMemory},
        {"a size the device refuses", 8, {{ASIOTrue, 0, {}}, {ASIOFalse, 0, {}}}, ASE_NoMemory},
    };
    for (const Case& test : cases) {
        // createBuffers takes a list it can write to, so each case works on a copy of its constant
        // row.
        ASIOBufferInfo infos[2] = {test.infos[0], test.infos[1]};
        EXPECT_EQ(driver_->createBuffers(infos, 2, test.bufferSize, &callbacks_), test.result) << test.what;
        EXPECT_EQ(OpenDescriptors(), descriptors) << test.what;
        EXPECT_EQ(device.Statistics()->registeredBufferSize, 0u) << test.what;
        EXPECT_EQ(driver_->start(), ASE_NotPresent) << test.what;
        // The host may simply try again.
        ASSERT_EQ(Create(256), ASE_OK) << test.what;
        // Needed before the next case, which would otherwise get ASE_NotPresent for having buffers
        // already.
        EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(AsioStreamingTest, TheDevicesNotificationsReachTheHostThreads) {
    DEVICE::DeviceServer server;
    ASSERT_TRUE(server.Start({StompelDevice()}));
    DeviceClient device(DEVICE::kStompelInterface);
    Open();
    ASSERT_EQ(Create(256), ASE_OK);
    ASSERT_EQ(driver_->start(), ASE_OK);
    ASSERT_TRUE(WaitFor([&] { return device.Statistics()->streaming == 1; }));

    // A new buffer size: the host is told (value 0), and, as it answers 0, asked for a reset as well.
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::SetBufferSize, 512), 0u);
    ASSERT_TRUE(WaitFor([&] { return record_.resets.load() == 1; }));
    // Checked without waiting: the reset follows from the host's answer to this message, so the
    // message was counted first.
    EXPECT_EQ(record_.bufferSizeChanges.load(), 1);
    EXPECT_EQ(record_.bufferSizeValue.load(), 0);
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    driver_->getBufferSize(&minimum, &maximum, &preferred, &granularity);
    EXPECT_EQ(preferred, 512);

    // A host that takes the change itself gets no reset.
    record_.bufferSizeAnswer = 1;
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::SetBufferSize, 128), 0u);
    ASSERT_TRUE(WaitFor([&] { return record_.bufferSizeChanges.load() == 2; }));

    // A new rate: read afresh and handed over; the next switch's time info carries it.
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::SetSampleRate, 96000), 0u);
    // Waiting here keeps the step below from being served while the old rate still holds.
    ASSERT_TRUE(WaitFor([&] { return record_.rateChanges.load() == 1; }));
    EXPECT_EQ(record_.rate.load(), 96000);
    Step(device);
    // Index 2 is the first switch after the pre-fill, which took 0 and 1.
    EXPECT_EQ(record_.timeInfoRates[2], 96000);

    // Removal stops the stream and asks for a reset; the host's stop still returns.
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::Remove), 0u);
    // One reset came from the change to 512, none from the change to 128, and the second is the
    // removal's.
    ASSERT_TRUE(WaitFor([&] { return record_.resets.load() == 2; })) << record_.resets.load();
    EXPECT_EQ(record_.bufferSizeChanges.load(), 2);
    EXPECT_EQ(driver_->stop(), ASE_OK);
}

TEST_F(AsioStreamingTest, AStreamTheDeviceRefusesAsksForAResetThreads) {
    DEVICE::DeviceServer server;
    ASSERT_TRUE(server.Start({StompelDevice()}));
    DeviceClient device(DEVICE::kStompelInterface);
    Open();
    ASSERT_EQ(Create(256), ASE_OK);
    ASSERT_EQ(device.Simulate(DEVICE::DeviceEvent::Kind::Remove), 0u);
    // The device is already gone, yet start succeeds; the host learns of the failure through the
    // reset request.
    ASSERT_EQ(driver_->start(), ASE_OK);
    ASSERT_TRUE(WaitFor([&] { return record_.resets.load() >= 1; }));
    // The pre-fill still ran, and no switch from the device followed it.
    EXPECT_EQ(record_.switches.load(), 2u);
    EXPECT_EQ(driver_->stop(), ASE_OK);
}

TEST_F(AsioStreamingTest, AServiceKilledMidStreamGivesTheHostAResetNeverAHangThreads) {
    ServiceProcess service({"--interface", std::string(DEVICE::kStompelInterface)});
    ASSERT_TRUE(service.IsReady());
    Open();
    ASSERT_EQ(Create(256), ASE_OK);
    ASSERT_EQ(driver_->start(), ASE_OK);
    // More than 10 means the service's own clock is driving the stream, well past the two pre-fill
    // switches.
    ASSERT_TRUE(WaitFor([&] { return record_.switches.load() > 10; }));
    service.Kill();
    ASSERT_TRUE(WaitFor([&] { return record_.resets.load() >= 1; }));
    // Run on another thread so that the wait below can set a limit of five seconds for both calls.
    // The buffers are disposed of only if stop succeeded.
    auto stopped = std::async(std::launch::async,
                              [&] { return driver_->stop() == ASE_OK && driver_->disposeBuffers() == ASE_OK; });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(stopped.get());
    // The old buffers are gone, so this gets as far as the device and fails there, with the same
    // answer as a size the device refuses.
    EXPECT_EQ(Create(256), ASE_NoMemory) << "no device to register with";
}

} // namespace
} // namespace MV::ASIO::TEST
