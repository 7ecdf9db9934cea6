#pragma once
// The audio interface the driver streams through, simulated: channels, rates, a buffer size, latencies, a monitor
// switch, statistics and the device's own events (a rate or buffer-size change, removal and arrival). It answers
// the device-control requests of DeviceProtocol.h for any number of connections; one connection at a time streams.
//
// Its clock runs free (a thread of its own, one switch per buffer period of real time) or is stepped (a switch per
// StepClock request, for tests). At each switch it takes the output half the driver filled two switches ago, fills
// the inputs' half with the outputs played back (when looping back) and the test tone (when on), writes the half
// index into the shared page and signals the driver's event. See docs/device-service.md.

#include "driver/device/DeviceMessage.h"
#include "driver/device/DeviceProtocol.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace MV::DEVICE {

enum class ClockMode { FreeRunning, Stepped };

struct DeviceConfig {
    std::string interfaceText; // the socket's name
    std::uint16_t vendorId = 0x3A17;
    std::uint16_t productId = 0x0104; // the model with the input monitor
    std::uint32_t inputs = 2;
    std::uint32_t outputs = 2;
    std::vector<std::uint32_t> rates = {44100, 48000, 88200, 96000};
    std::uint32_t sampleRate = 48000;
    std::uint32_t bufferSize = 256;
    std::uint32_t inputLatencyMicroseconds = 500;
    std::uint32_t outputLatencyMicroseconds = 750;
    std::uint8_t monitorState = 0x05; // bit 7 is the monitor; the other bits are the device's own
    bool loopback = true;
    bool testTone = false;
    ClockMode clock = ClockMode::FreeRunning;
    std::uint32_t usbBufferMicroseconds = 1000;
    DriverVersionInfo version{1, 0, 2, 0, 10};
    std::uint16_t firmwareVersion = 107;
    std::uint32_t traceMask = 0;
    // Where the lines the trace mask selects go; none when empty. Called with the device's lock held.
    std::function<void(std::string_view line)> trace;
};

constexpr std::uint32_t kMinBufferSize = 16;
constexpr std::uint32_t kMaxBufferSize = 8192;
constexpr std::uint32_t kMaxStepsPerRequest = 100000;
constexpr std::size_t kMaxQueuedNotifications = 64;
// The USB buffer: whole milliseconds from 1 to 16. The audio buffer is held at no less than twice it.
constexpr std::uint32_t kMinUsbBufferMicroseconds = 1000;
constexpr std::uint32_t kMaxUsbBufferMicroseconds = 16000;
// The endpoints the statistics name: audio in on 6, audio out on 2.
constexpr std::uint32_t kReceiveEndpoint = 0x86;
constexpr std::uint32_t kSendEndpoint = 0x02;
// The clock thread's real-time priority, reported as the worker's when the system granted it.
constexpr int kClockPriority = 75;
// The test tone: 1 kHz at a quarter of full scale.
constexpr double kTestToneHz = 1000.0;
constexpr double kTestToneLevel = 0.25;

// The input channel ids are 0x100 + n, the outputs' 0x200 + n.
constexpr std::uint32_t kFirstInputId = 0x100;
constexpr std::uint32_t kFirstOutputId = 0x200;

class SimulatedDevice {
public:
    using ConnectionId = std::uint64_t;

    explicit SimulatedDevice(DeviceConfig config);
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    [[nodiscard]] const DeviceConfig& Config() const { return config_; }

    ConnectionId Connect();
    // A streaming connection that goes stops its stream and gives up its registrations.
    void Disconnect(ConnectionId connection);

    // Answers one request; output receives the reply's bytes (at most the request's output room). The descriptors
    // the request names are taken from fds; any others are closed with it.
    [[nodiscard]] std::uint32_t Handle(ConnectionId connection, const RequestView& request, ReceivedDescriptors& fds,
                                       std::vector<std::uint8_t>& output);

    [[nodiscard]] DeviceStatistics Statistics() const;

private:
    struct Mapping {
        void* address = nullptr;
        std::size_t bytes = 0;
        void Release();
    };
    struct Connection {
        bool attached = false;
        int notificationEvent = -1;
        int presenceEvent = -1;
        std::deque<std::uint32_t> notifications;
    };
    struct Stream {
        ConnectionId owner = 0;
        Mapping page;
        int switchEvent = -1;
        std::uint32_t bufferSize = 0;
        std::map<std::uint32_t, Mapping> buffers; // by channel id
        bool running = false;
        std::uint64_t block = 0;                       // the block the next switch hands out
        std::int64_t lostSeen = 0;                     // blocks the driver fell behind by, so far
        std::int64_t repeatedSeen = 0;                 // switches it served twice, so far
        std::vector<std::vector<std::int32_t>> played; // per output, a ring of what was played, by host position
        std::size_t ringMask = 0;
        double tonePhase = 0;
    };
    // What the statistics requests report, counted from the last reset. Intervals in microseconds.
    struct Counters {
        std::uint64_t switches = 0;
        std::uint64_t samples = 0;
        std::uint64_t lost = 0;
        std::uint64_t repeated = 0;
        std::uint64_t packets = 0;     // one per USB frame (1 ms) of audio
        std::uint64_t dataPackets = 0; // packets that carried an enabled input
        std::uint64_t lostPackets = 0; // packets of output blocks the driver never served
        std::uint32_t minInterval = 0;
        std::uint32_t maxInterval = 0;
        std::uint32_t lastInterval = 0;
        bool timed = false;                // an interval was measured
        std::uint32_t packetRemainder = 0; // frames x 1000 not yet making a whole packet
        std::optional<std::chrono::steady_clock::time_point> lastSwitch;
    };
    // A buffer change between BeginBufferChange and EndBufferChange.
    struct PendingBuffers {
        bool open = false;
        std::uint32_t usb = 0;
        std::uint32_t audio = 0;
    };

    std::uint32_t HandleLocked(std::unique_lock<std::mutex>& lock, ConnectionId id, Connection& connection,
                               const RequestView& request, ReceivedDescriptors& fds, std::vector<std::uint8_t>& output);
    std::uint32_t RegisterSwitch(std::unique_lock<std::mutex>& lock, ConnectionId id,
                                 std::span<const std::uint8_t> input, ReceivedDescriptors& fds);
    std::uint32_t SetChannelBuffer(ConnectionId id, std::span<const std::uint8_t> input, ReceivedDescriptors& fds);
    std::uint32_t StartStreaming(ConnectionId id);
    std::uint32_t Simulate(std::unique_lock<std::mutex>& lock, const DeviceEvent& event);
    std::uint32_t SetBuffers(std::uint32_t usb, std::uint32_t audio);
    std::uint32_t SetUsbBuffer(std::span<const std::uint8_t> input);
    std::uint32_t SetAudioBuffer(std::span<const std::uint8_t> input);
    std::uint32_t RegisterEvent(int& slot, std::span<const std::uint8_t> input, ReceivedDescriptors& fds);
    void SignalPresence();
    void Trace(std::uint32_t bit, const std::string& line) const;
    void CountSwitch(std::uint64_t lostNow, std::uint64_t repeatedNow);
    [[nodiscard]] StreamStatistics StreamStatisticsLocked() const;
    [[nodiscard]] AsioStatistics AsioStatisticsLocked() const;
    void StopStreaming(std::unique_lock<std::mutex>& lock);
    void ReleaseStream(std::unique_lock<std::mutex>& lock);
    void Queue(Notification code);
    void RunSwitch();
    void ClockThread();
    [[nodiscard]] DeviceStatus Status() const;
    [[nodiscard]] DeviceStatistics StatisticsLocked() const;
    [[nodiscard]] bool IsChannel(std::uint32_t id, bool* isInput = nullptr) const;
    [[nodiscard]] std::size_t RoundTripSamples() const;

    DeviceConfig config_;
    mutable std::mutex lock_;
    std::condition_variable clockWake_;
    std::thread clock_;
    bool clockStop_ = false;
    bool present_ = true;
    std::uint32_t sampleRate_;
    std::uint32_t bufferSize_;
    std::uint8_t monitorState_;
    std::uint32_t usbBuffer_;   // microseconds
    std::uint32_t audioBuffer_; // microseconds, as last set; follows a buffer size the device picks itself
    std::uint32_t traceMask_;
    PendingBuffers pending_;
    Counters counters_;
    int clockPriority_ = 0;
    bool loopback_;
    bool testTone_;
    std::set<std::uint32_t> enabled_;
    std::map<ConnectionId, Connection> connections_;
    ConnectionId nextConnection_ = 1;
    Stream stream_;
    DeviceStatistics statistics_;
};

} // namespace MV::DEVICE
