// The device service's requests for the statistics viewer and the control panel, over its socket: the counters it
// keeps of a running stream and their reset, the trace mask and what it lets through, the buffer sizes with the
// twice-as-long rule, the rate list, the versions, and the presence event of removal and arrival.

#include "driver/device/DeviceConnection.h"
#include "driver/device/DeviceServer.h"
#include "driver/device/SharedMemory.h"

#include "tests/support/PrivateRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace MV::DEVICE {
namespace {

// Every server and connection in these tests uses this one text: SetUp gives it to the server as
// its interface, and both connection_ and the watcher of the presence test open it.
constexpr std::string_view kInterface = "{0B1D3F50-7A9C-4E2B-8D6F-1A3C5E7A9B0D}";
constexpr std::uint32_t kBlock = 96; // 2 ms at 48 kHz: exactly two packets per switch

// Send answers with a plain number, 0 for success, so an expected error is turned into the same
// type before the two are compared.
std::uint32_t Code(DeviceError error) {
    return static_cast<std::uint32_t>(error);
}

// Runs the server and its client in one process, so a test can send requests over the connection
// and also look at server_.Device(0) directly. Members are destroyed in reverse order, so traced_
// outlives the server whose trace function writes to it.
class DeviceRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)TEST::UsePrivateRuntime();
        // The stepped clock moves when a test sends StepClock, so the counts expected below do not
        // depend on how fast the machine runs.
        DeviceConfig config;
        config.interfaceText = std::string(kInterface);
        config.clock = ClockMode::Stepped;
        // Seven rates on purpose: the rate list has room for five, so 192000 and 32000 have to
        // drop out of the answer.
        config.rates = {44100, 48000, 88200, 96000, 176400, 192000, 32000};
        config.trace = [this](std::string_view line) { traced_.emplace_back(line); };
        ASSERT_TRUE(server_.Start({config}));
        ASSERT_TRUE(connection_.Open(kInterface));
    }

    // Sends a request without input and reads the answer into a buffer of exactly the record's
    // size. A failed check does not end the test here; if the bytes cannot be read as a Record, a
    // default one is returned and the caller's own comparisons go on with that.
    template <class Record>
    Record Get(Request code) {
        std::uint8_t bytes[Record::kBytes] = {};
        std::size_t length = 0;
        EXPECT_EQ(connection_.Send(code, {}, bytes, length), 0u);
        EXPECT_EQ(length, Record::kBytes);
        return Record::Read(std::span<const std::uint8_t>(bytes, length)).value_or(Record{});
    }
    // Hands back the service's answer unchecked, because several tests expect a refusal. The same
    // holds for PutU32 and Simulate.
    template <class Record>
    std::uint32_t Put(Request code, const Record& record) {
        std::uint8_t bytes[Record::kBytes];
        record.Write(bytes);
        return connection_.Send(code, bytes);
    }
    std::uint32_t PutU32(Request code, std::uint32_t value) {
        std::uint8_t bytes[4];
        // The namespace has to be named: inside the class, PutU32 alone would find the member
        // function and not the one that writes the bytes.
        DEVICE::PutU32(bytes, 0, value);
        return connection_.Send(code, bytes);
    }
    std::uint32_t Simulate(DeviceEvent::Kind kind, std::uint32_t value = 0) {
        std::uint8_t bytes[DeviceEvent::kBytes];
        DeviceEvent{kind, value}.Write(bytes);
        return connection_.Send(Request::SimulateEvent, bytes);
    }
    // A stream of kBlock samples with the first input and output enabled; the driver's switch counter kept on time.
    void StartStream() {
        // An ASSERT in this helper leaves only the helper, and the test that called it runs on
        // with the failure recorded.
        ASSERT_TRUE(page_.Create(SharedSwitchPage::kBytes, "page"));
        switchEvent_ = ::eventfd(0, EFD_CLOEXEC);
        // The order matters to the receiver: the shared page comes first, the switch event second.
        const int fds[] = {page_.fd(), switchEvent_};
        std::uint8_t registration[BufferSwitchRegistration::kBytes];
        BufferSwitchRegistration{1, 2, kBlock}.Write(registration);
        ASSERT_EQ(connection_.Send(Request::RegisterBufferSwitch, registration, fds), 0u);
        for (const std::uint32_t channel : {kFirstInputId, kFirstOutputId}) {
            auto& buffer = buffers_.emplace_back(std::make_unique<SharedMemory>());
            // The memory is 96 * 8 = 768 bytes while the setup below names 96 * 4 = 384, so there
            // is room for two blocks of 4-byte samples per channel.
            ASSERT_TRUE(buffer->Create(kBlock * 8, "channel"));
            std::uint8_t setup[ChannelBufferSetup::kBytes];
            ChannelBufferSetup{channel, kBlock * 4, 4, 3}.Write(setup);
            const int bufferFd[] = {buffer->fd()};
            ASSERT_EQ(connection_.Send(Request::SetChannelBuffer, setup, bufferFd), 0u);
            ASSERT_EQ(PutU32(Request::EnableChannel, channel), 0u);
        }
        ASSERT_EQ(connection_.Send(Request::Attach), 0u);
        // Set before streaming starts, so that the first step already finds the driver in time.
        // After ten served steps the counter stands at 11.
        Counter().store(1);
        ASSERT_EQ(connection_.Send(Request::StartStreaming), 0u);
    }
    // Sends one request per switch instead of one for all, so the counter can go up between two
    // switches as a driver's would. With served false the clock moves on and the counter stays
    // where it was.
    void Step(std::uint32_t switches, bool served = true) {
        for (std::uint32_t i = 0; i < switches; ++i) {
            ASSERT_EQ(PutU32(Request::StepClock, 1), 0u);
            if (served) Counter().fetch_add(1);
        }
    }
    // The field is a plain integer in memory shared with the service, so it is reached through an
    // atomic reference. Valid only after StartStream has created the page.
    std::atomic_ref<std::uint32_t> Counter() {
        return std::atomic_ref<std::uint32_t>(static_cast<SharedSwitchPage*>(page_.data())->switchCounter);
    }
    // Also runs when SetUp failed or the test never streamed, hence the check for -1. The client
    // goes first, then the server, and the event is closed once neither uses it.
    void TearDown() override {
        connection_.Close();
        server_.Stop();
        if (switchEvent_ >= 0) ::close(switchEvent_);
    }

    std::vector<std::string> traced_; // written by the server's thread while it answers a request of ours
    DeviceServer server_;
    DeviceConnection connection_;
    SharedMemory page_;
    std::vector<std::unique_ptr<SharedMemory>> buffers_;
    int switchEvent_ = -1;
};

TEST_F(DeviceRequestsTest, CountsTheStreamItSeesUntilReset) {
    StartStream();
    Step(10);
    Step(3, false); // the driver stops serving: the output of the block two behind is missing from then on
    const auto stream = Get<StreamStatistics>(Request::QueryStreamStatistics);
    const auto asio = Get<AsioStatistics>(Request::QueryAsioStatistics);

    EXPECT_EQ(asio.totalBufferSwitches, 13u);
    // The samples are counted once per switch, not once per channel: 13 * 96 = 1248 although two
    // channels are enabled.
    EXPECT_EQ(asio.totalSamplesTransferred, 13 * kBlock);
    EXPECT_EQ(asio.sampleRate, 48000u);
    EXPECT_EQ(asio.refClockIntervalSamples, kBlock);
    // 96 samples at 48000 per second last 2 ms.
    EXPECT_EQ(asio.refClockIntervalMicroseconds, 2000u);
    EXPECT_EQ(asio.numberOfAsioInstances, 1u);
    EXPECT_EQ(asio.channelsAcquired, 2u);
    EXPECT_EQ(asio.channelsEnabled, 2u);
    EXPECT_EQ(asio.eventsMissed, 1u) << "of three unserved blocks, only the first one's output was due by then";
    EXPECT_EQ(asio.threadMissedEvents, 0u);
    EXPECT_LE(asio.minBufferSwitchIntervalMicroseconds, asio.maxBufferSwitchIntervalMicroseconds);

    EXPECT_EQ(stream.receive.endpoint, 0x86u);
    EXPECT_EQ(stream.send.endpoint, 0x02u);
    // 13 switches of 2 ms cover 26 ms. The 3 unserved ones count too, as the input keeps coming
    // whether or not the driver answers.
    EXPECT_EQ(stream.receive.totalPackets, 26u) << "one packet per millisecond";
    EXPECT_EQ(stream.receive.dataPackets, 26u);
    EXPECT_EQ(stream.receive.emptyPackets, 0u);
    EXPECT_EQ(stream.receive.minDataBlocksPerPacket, 48u);
    // 48 data blocks of 8 bytes give 384 bytes.
    EXPECT_EQ(stream.receive.maxPacketSize, 48u * 2 * 4);
    EXPECT_EQ(stream.send.emptyPackets, 2u) << "the lost block's two packets";
    // The 26 packets sent less the 2 empty ones. Both empties belong to one lost block, so they
    // make a single gap.
    EXPECT_EQ(stream.send.dataPackets, 24u);
    EXPECT_EQ(stream.send.streamGap, 1u);
    EXPECT_EQ(stream.receive.pendingBuffers, 2u);

    ASSERT_EQ(connection_.Send(Request::ResetStatistics), 0u);
    EXPECT_EQ(Get<AsioStatistics>(Request::QueryAsioStatistics).totalBufferSwitches, 0u);
    EXPECT_EQ(Get<StreamStatistics>(Request::QueryStreamStatistics).send.emptyPackets, 0u);
    Step(1);
    EXPECT_EQ(Get<AsioStatistics>(Request::QueryAsioStatistics).totalBufferSwitches, 1u);
    // 13 switches before the reset and 1 after it, while the counter asked for by request starts
    // again at 0 and reads 1.
    EXPECT_EQ(server_.Device(0).Statistics().switches, 14u) << "the service's own totals are not reset";
}

TEST_F(DeviceRequestsTest, TheTraceMaskChoosesWhatIsTraced) {
    std::uint8_t mask[4] = {};
    std::size_t length = 0;
    ASSERT_EQ(connection_.Send(Request::GetTraceMask, {}, mask, length), 0u);
    EXPECT_EQ(GetU32(mask, 0), 0u);
    // With the mask at 0 an event that does change something must leave no line behind.
    ASSERT_EQ(Simulate(DeviceEvent::Kind::SetBufferSize, 128), 0u);
    EXPECT_TRUE(traced_.empty());

    ASSERT_EQ(PutU32(Request::SetTraceMask, TraceBit::Notifications | TraceBit::Streaming), 0u);
    ASSERT_EQ(connection_.Send(Request::GetTraceMask, {}, mask, length), 0u);
    EXPECT_EQ(GetU32(mask, 0), 3u);
    // Two bytes are too few for a mask. The lines expected after the removal show that the refused
    // request left the earlier mask in force.
    EXPECT_EQ(connection_.Send(Request::SetTraceMask, std::span<const std::uint8_t>(mask, 2)),
              Code(DeviceError::InvalidInput));
    ASSERT_EQ(Simulate(DeviceEvent::Kind::Remove), 0u);
    // Can be read without a lock, because the lines were written while the service answered the
    // request that has just returned.
    EXPECT_EQ(traced_, (std::vector<std::string>{"removed", "notification 1"}));
}

TEST_F(DeviceRequestsTest, BufferChangesKeepTheAudioBufferAtTwiceTheUsbBuffer) {
    EXPECT_EQ(Get<StreamingParameters>(Request::GetUsbBufferParams).UsbBuffer(), 1000u);
    // 256 / 48000 s is 5333.3 us, and the fraction is cut off.
    EXPECT_EQ(Get<StreamingParameters>(Request::GetAudioBufferParams).AudioBuffer(), 5333u) << "256 at 48 kHz";

    ASSERT_EQ(connection_.Send(Request::BeginBufferChange), 0u);
    EXPECT_EQ(Put(Request::SetUsbBufferParams, StreamingParameters::ForUsb(4000)), 0u);
    // Checked against the 4000 just set and still waiting, not the 1000 in force: 6000 would be
    // enough for twice 1000.
    EXPECT_EQ(Put(Request::SetAudioBufferParams, StreamingParameters::ForAudio(6000)), Code(DeviceError::InvalidInput))
        << "6 ms is less than twice 4 ms";
    EXPECT_EQ(Put(Request::SetAudioBufferParams, StreamingParameters::ForAudio(11980)), 0u);
    EXPECT_EQ(Get<StreamingParameters>(Request::GetUsbBufferParams).UsbBuffer(), 1000u) << "nothing before the end";
    ASSERT_EQ(connection_.Send(Request::EndBufferChange), 0u);
    EXPECT_EQ(Get<StreamingParameters>(Request::GetUsbBufferParams).UsbBuffer(), 4000u);
    EXPECT_EQ(Get<StreamingParameters>(Request::GetAudioBufferParams2).AudioBuffer(), 11980u);
    // 11980 * 48 / 1000 is 575.04, cut to 575 samples.
    EXPECT_EQ(server_.Device(0).Statistics().bufferSize, 575u) << "11980 us at 48 kHz";

    // Outside a change each value is checked against the other one as it stands.
    EXPECT_EQ(Put(Request::SetUsbBufferParams, StreamingParameters::ForUsb(8000)), Code(DeviceError::InvalidInput));
    // 1500 would pass the rule of twice as long, since 3000 is below 11980, so it is refused as a
    // value in itself. 32000 breaks that rule as well.
    for (const std::uint32_t usb : {0u, 1500u, 32000u})
        EXPECT_EQ(Put(Request::SetUsbBufferParams, StreamingParameters::ForUsb(usb)), Code(DeviceError::InvalidInput))
            << usb;
    // 200 us at 48 kHz is 9.6 samples.
    EXPECT_EQ(Put(Request::SetAudioBufferParams, StreamingParameters::ForAudio(200)), Code(DeviceError::InvalidInput))
        << "fewer than 16 samples";
    // The change was ended above, so there is none left to end.
    EXPECT_EQ(connection_.Send(Request::EndBufferChange), Code(DeviceError::NotRegistered));
}

TEST_F(DeviceRequestsTest, ReportsVersionsAndAtMostFiveRatesAndRefusesARateChangeWhileStreaming) {
    const auto info = Get<DriverVersionInfo>(Request::GetDriverInfo);
    EXPECT_EQ(info.interfaceMajor, 1u);
    EXPECT_EQ(info.build, 10u);
    EXPECT_EQ(Get<FirmwareInfo>(Request::GetFirmwareInfo).version, 107u);

    const auto rates = Get<SampleRateList>(Request::GetSampleRates);
    EXPECT_EQ(rates.current, 48000u);
    EXPECT_EQ(rates.count, 5u);
    // The list keeps the configured order and is cut after the fifth, so the last entry is 176400
    // and not the highest rate.
    EXPECT_EQ(rates.rates[4], 176400u);

    EXPECT_EQ(PutU32(Request::SelectSampleRate, 44100), 0u);
    EXPECT_EQ(Get<SampleRateList>(Request::GetSampleRates).current, 44100u);
    EXPECT_EQ(PutU32(Request::SelectSampleRate, 22050), Code(DeviceError::InvalidInput));
    StartStream();
    // 48000 is in the list and was the current rate at the start, so the running stream is what
    // makes the service refuse.
    EXPECT_EQ(PutU32(Request::SelectSampleRate, 48000), Code(DeviceError::Busy));
}

TEST_F(DeviceRequestsTest, ThePresenceEventFollowsRemovalAndArrival) {
    DeviceConnection watcher;
    ASSERT_TRUE(watcher.Open(kInterface));
    // Non-blocking, so that reading it can never hang the test.
    const int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::uint8_t token[4] = {};
    const int fds[] = {event};
    ASSERT_EQ(watcher.Send(Request::RegisterPresenceEvent, token, fds), 0u);
    // Polls without waiting, then reads, which sets the event's count back to 0. Each call
    // therefore tells whether a signal came since the last successful one, and the arrival cannot
    // be mistaken for the removal.
    const auto signalled = [event] {
        pollfd wait{event, POLLIN, 0};
        if (::poll(&wait, 1, 0) != 1) return false;
        std::uint64_t count = 0;
        return ::read(event, &count, sizeof(count)) == sizeof(count);
    };
    // Registering alone must not signal.
    EXPECT_FALSE(signalled());
    ASSERT_EQ(Simulate(DeviceEvent::Kind::Remove), 0u);
    EXPECT_TRUE(signalled());
    std::uint8_t info[DriverVersionInfo::kBytes];
    std::size_t length = 0;
    EXPECT_EQ(connection_.Send(Request::GetDriverInfo, {}, info, length), Code(DeviceError::NoDevice));
    ASSERT_EQ(watcher.Send(Request::RegisterPresenceEvent, token, fds), 0u) << "works while the interface is away";
    ASSERT_EQ(Simulate(DeviceEvent::Kind::Arrive), 0u);
    EXPECT_TRUE(signalled());
    // The connection opened before the removal works again after the arrival without being
    // reopened.
    EXPECT_EQ(connection_.Send(Request::GetDriverInfo, {}, info, length), 0u);
    ::close(event);
}

} // namespace
} // namespace MV::DEVICE
