// The driver object answers the host from the device: with no device running, and with the simulated one, for both
// builds of the driver.

#include "tests/driver/asio/DriverTestSupport.h"

#include "driver/asio/AsioInterface.h"
#include "driver/asiohost/DriverHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace MV::ASIO::TEST {
namespace {

// Runs the same tests once for each driver build, loading the library by class id and questioning
// it through IASIO as a host would. Load fills driver_ and StartDevices brings up both simulated
// devices; the order in which a test calls them decides whether the first init finds a device.
// Each row of kBuilds supplies the library, the expected name and the interface text that picks
// the matching device, so one test body serves both builds. Where an answer alone would not prove
// enough, the device is asked directly, through the server's statistics or a vendor request.
struct Build {
    const char* library;
    const char* classId;
    const char* driverName;
    std::string_view interfaceText;
    bool monitorCapable;
};

// The order of the rows matters: the suite at the end of the file names its instances by index.
const Build kBuilds[] = {
    {kStompelLibrary, "{30BDFE5F-F625-4A22-AA33-2DB9BDB59161}", "Stompel 3", DEVICE::kStompelInterface, true},
    {kBrindleLibrary, "{BEC9A0C6-4C52-4962-A1B6-193069AAC6BE}", "Brindle I/O", DEVICE::kBrindleInterface, false},
};

class AsioDriverTest : public ::testing::TestWithParam<Build> {
protected:
    void Load() {
        std::string error;
        ASSERT_TRUE(loaded_.Load(GetParam().library, *COM::Guid::FromText(GetParam().classId), error)) << error;
        driver_ = loaded_.Driver();
    }
    void StartDevices() { ASSERT_TRUE(server_.Start({StompelDevice(), BrindleDevice()})); }
    // The index follows the order of the list in StartDevices, 0 for Stompel and 1 for Brindle.
    // Change both together, or the tests read the other device's statistics.
    DEVICE::SimulatedDevice& Device() {
        return server_.Device(GetParam().interfaceText == DEVICE::kStompelInterface ? 0 : 1);
    }

    DEVICE::DeviceServer server_;
    // Declared after server_ and so destroyed before it: the driver goes while the server object
    // still exists.
    ASIOHOST::LoadedDriver loaded_;
    IASIO* driver_ = nullptr;
};

TEST_P(AsioDriverTest, WithoutADeviceOnlyTheQuestionsThatNeedNoneAreAnswered) {
    Load();
    // Starts non-empty, so the check below proves that the driver writes an empty text and does
    // not just leave the buffer alone.
    char text[124] = "x";
    driver_->getErrorMessage(text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(driver_->init(nullptr), ASIOFalse);
    driver_->getErrorMessage(text);
    EXPECT_STREQ(text, "No sound device is connected to the PC.");

    char name[32];
    driver_->getDriverName(name);
    EXPECT_STREQ(name, GetParam().driverName);
    EXPECT_EQ(driver_->getDriverVersion(), 512);
    // Set to -1 so that the zeros expected below must have come from the driver. The channel count
    // is refused without a device, while latencies and buffer sizes succeed and report 0.
    std::int32_t a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(driver_->getChannels(&a, &b), ASE_NotPresent);
    EXPECT_EQ(driver_->getLatencies(&a, &b), ASE_OK);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(driver_->getBufferSize(&a, &b, &c, &d), ASE_OK);
    EXPECT_EQ(c, 0);
    ASIOSampleRate rate = 0;
    EXPECT_EQ(driver_->canSampleRate(48000), ASE_NotPresent);
    EXPECT_EQ(driver_->getSampleRate(&rate), ASE_NotPresent);
    EXPECT_EQ(driver_->setSampleRate(48000), ASE_NotPresent);
    ASIOClockSource clocks[1];
    std::int32_t count = 1;
    EXPECT_EQ(driver_->getClockSources(clocks, &count), ASE_NotPresent);
    EXPECT_EQ(driver_->setClockSource(0), ASE_NotPresent);
    // Both start as non-zero, which shows that the call clears them when it succeeds without a
    // stream.
    ASIOSamples position{1, 1};
    ASIOTimeStamp stamp{1, 1};
    EXPECT_EQ(driver_->getSamplePosition(&position, &stamp), ASE_OK);
    EXPECT_EQ(ToU64(position), 0u);
    EXPECT_EQ(ToU64(stamp), 0u);
    // This succeeds with no device, and also for the build whose model has no monitor bit.
    EXPECT_EQ(driver_->future(kAsioCanInputMonitor, nullptr), ASE_SUCCESS);
    EXPECT_EQ(driver_->outputReady(), ASE_NotPresent);
    ASIOCallbacks callbacks{};
    ASIOBufferInfo info{ASIOTrue, 0, {}};
    EXPECT_EQ(driver_->createBuffers(&info, 1, 256, &callbacks), ASE_NotPresent);
    EXPECT_EQ(driver_->start(), ASE_NotPresent);
    EXPECT_EQ(driver_->controlPanel(), ASE_OK) << "the missing program is not reported";

    // The device comes later: a new init finds it.
    StartDevices();
    // The same driver object is used again, so a failed init must leave it fit for another try
    // without reloading the library.
    EXPECT_EQ(driver_->init(nullptr), ASIOTrue);
    EXPECT_EQ(driver_->getChannels(&a, &b), ASE_OK);
}

TEST_P(AsioDriverTest, EveryQuestionIsAnsweredFromTheDevice) {
    StartDevices();
    Load();
    ASSERT_EQ(driver_->init(nullptr), ASIOTrue);
    EXPECT_EQ(driver_->init(nullptr), ASIOTrue);

    std::int32_t inputs = 0, outputs = 0;
    EXPECT_EQ(driver_->getChannels(&inputs, &outputs), ASE_OK);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 2);

    struct ChannelCase {
        ASIOBool isInput;
        std::int32_t channel;
        ASIOError result;
        const char* name;
    };
    // With two channels each way the valid numbers are 0 and 1, so 2 and -1 lie just outside. The
    // names count from 1: channel 0 is "Input 1".
    const ChannelCase channels[] = {
        {ASIOTrue, 0, ASE_OK, "Input 1"},          {ASIOTrue, 1, ASE_OK, "Input 2"},
        {ASIOFalse, 1, ASE_OK, "Output 2"},        {ASIOTrue, 2, ASE_InvalidParameter, ""},
        {ASIOFalse, -1, ASE_InvalidParameter, ""},
    };
    for (const ChannelCase& test : channels) {
        ASIOChannelInfo info;
        info.isInput = test.isInput;
        info.channel = test.channel;
        EXPECT_EQ(driver_->getChannelInfo(&info), test.result) << test.channel;
        // The name is compared only after a success, so the empty names in the table are never
        // checked.
        if (test.result != ASE_OK) continue;
        EXPECT_STREQ(info.name, test.name);
        EXPECT_EQ(info.type, ASIOSTInt32LSB);
        EXPECT_EQ(info.channelGroup, 0);
        // No buffers are created in this test, so no channel may claim to be active.
        EXPECT_EQ(info.isActive, ASIOFalse);
    }

    struct RateCase {
        double rate;
        ASIOError can;
    };
    // A fraction does no harm: 44100.9 is accepted just as 44100 is. Negative and huge rates must
    // get the same answer as an unsupported one; 1e300 fits no integer type, so a plain conversion
    // would not do.
    const RateCase rates[] = {{44100, ASE_OK},      {44100.9, ASE_OK},     {96000, ASE_OK},
                              {22050, ASE_NoClock}, {-48000, ASE_NoClock}, {1e300, ASE_NoClock}};
    for (const RateCase& test : rates)
        EXPECT_EQ(driver_->canSampleRate(test.rate), test.can) << test.rate;

    ASIOSampleRate rate = 0;
    EXPECT_EQ(driver_->getSampleRate(&rate), ASE_OK);
    EXPECT_EQ(rate, 48000);
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = -1;
    EXPECT_EQ(driver_->getBufferSize(&minimum, &maximum, &preferred, &granularity), ASE_OK);
    EXPECT_EQ(minimum, 256);
    EXPECT_EQ(maximum, 256);
    EXPECT_EQ(preferred, 256);
    EXPECT_EQ(granularity, 0);
    std::int32_t inLatency = 0, outLatency = 0;
    EXPECT_EQ(driver_->getLatencies(&inLatency, &outLatency), ASE_OK);
    // Latency is one buffer plus the device's delay converted at the current rate, here 0.0005 *
    // 48000 = 24 samples, so it has to move when the rate does.
    EXPECT_EQ(inLatency, 256 + 24);  // 500 us at 48 kHz
    EXPECT_EQ(outLatency, 256 + 36); // 750 us

    ASIOClockSource clocks[2];
    // The count goes in as the room in the array and comes back as the number of sources: 0 is
    // refused, 2 comes back as 1.
    std::int32_t count = 0;
    EXPECT_EQ(driver_->getClockSources(clocks, &count), ASE_InvalidParameter);
    count = 2;
    EXPECT_EQ(driver_->getClockSources(clocks, &count), ASE_OK);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(clocks[0].name, "External");
    EXPECT_EQ(clocks[0].associatedChannel, -1);
    EXPECT_EQ(clocks[0].isCurrentSource, ASIOTrue);
    EXPECT_EQ(driver_->setClockSource(0), ASE_OK);
    EXPECT_EQ(driver_->setClockSource(1), ASE_InvalidParameter);

    for (const std::int32_t selector :
         {kAsioEnableTimeCodeRead, kAsioDisableTimeCodeRead, kAsioCanInputMonitor, kAsioCanTimeInfo})
        EXPECT_EQ(driver_->future(selector, nullptr), ASE_SUCCESS) << selector;
    EXPECT_EQ(driver_->future(77, nullptr), ASE_NotPresent);

    // A rate change goes to the device and is read back from it.
    EXPECT_EQ(driver_->setSampleRate(88200), ASE_OK);
    EXPECT_EQ(driver_->getSampleRate(&rate), ASE_OK);
    EXPECT_EQ(rate, 88200);
    EXPECT_EQ(Device().Statistics().sampleRate, 88200u);
    // A refused rate must leave the old one in force. The latency below shows it: 88200 still
    // gives 44 extra samples, where 12345 would give 6.
    EXPECT_EQ(driver_->setSampleRate(12345), ASE_NoClock);
    EXPECT_EQ(driver_->getLatencies(&inLatency, &outLatency), ASE_OK);
    EXPECT_EQ(inLatency, 256 + 44); // 44.1 samples, truncated

    // A device that stops answering: the last copy stays, changing the rate is a malfunction.
    server_.Stop();
    EXPECT_EQ(driver_->setSampleRate(48000), ASE_HWMalfunction);
    EXPECT_EQ(driver_->getSampleRate(&rate), ASE_OK);
    EXPECT_EQ(rate, 88200);
    EXPECT_EQ(driver_->getLatencies(&inLatency, &outLatency), ASE_OK);
    // Only the buffer is left: the device's share of the latency is gone, although the rate is
    // still answered from the copy.
    EXPECT_EQ(inLatency, 256);
}

TEST_P(AsioDriverTest, InputMonitoringSwitchesOnlyTheMonitorBitOfTheModelThatHasOne) {
    StartDevices();
    Load();
    ASSERT_EQ(driver_->init(nullptr), ASIOTrue);
    // The two constants stay the same in each request, so only the pair and the state differ
    // between calls.
    auto monitor = [&](std::int32_t input, std::int32_t output, ASIOBool state) {
        ASIOInputMonitor request{input, output, 0x20000000, state, 0x7fffffff};
        return driver_->future(kAsioSetInputMonitor, &request);
    };
    // Asks the device over a connection of its own, so the result does not rest on what the driver
    // believes. The checks are EXPECT because gtest's ASSERT macros return without a value, which
    // a lambda returning a byte does not allow.
    auto stateByte = [&]() {
        DEVICE::DeviceConnection vendor;
        EXPECT_TRUE(vendor.Open(GetParam().interfaceText));
        const std::uint8_t command[] = {18};
        std::uint8_t reply[34];
        std::size_t length = 0;
        EXPECT_EQ(vendor.Send(DEVICE::Request::VendorRequest, command, reply, length), 0u);
        return reply[1];
    };
    const std::uint8_t before = stateByte(); // the device's own bits: 0x05
    EXPECT_EQ(monitor(0, 0, ASIOTrue), ASE_SUCCESS);
    // The request reports success for both builds, so only the device's state byte tells whether
    // anything was switched.
    if (!GetParam().monitorCapable) {
        EXPECT_EQ(stateByte(), before) << "another model's state is left alone";
        return;
    }
    // With 0x05 before, this is 0x85: the monitor bit is added and the device's own bits stay.
    EXPECT_EQ(stateByte(), before | 0x80);
    EXPECT_EQ(monitor(1, 1, ASIOFalse), ASE_SUCCESS);
    EXPECT_EQ(stateByte(), before | 0x80) << "another pair does not switch it off";
    // 7 is neither ASIOTrue nor ASIOFalse; such a state must not clear the bit.
    EXPECT_EQ(monitor(0, 0, 7), ASE_SUCCESS);
    EXPECT_EQ(stateByte(), before | 0x80);
    EXPECT_EQ(monitor(0, 0, ASIOFalse), ASE_SUCCESS);
    EXPECT_EQ(stateByte(), before) << "off clears the monitor bit only";
    EXPECT_EQ(driver_->future(kAsioSetInputMonitor, nullptr), ASE_InvalidParameter);
}

// gtest needs a unique name for each instance, so a third row in kBuilds would need a name of its
// own here.
INSTANTIATE_TEST_SUITE_P(Builds, AsioDriverTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return info.index == 0 ? "Stompel" : "Brindle"; });

} // namespace
} // namespace MV::ASIO::TEST
