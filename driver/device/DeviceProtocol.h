#pragma once
// The device-control requests between the driver and the audio device, and the records they carry, byte for byte:
// little-endian, no padding. Every code has the device type 0x8089 in its upper 16 bits and the function number
// shifted left by 2 below it. Where a record names memory or an event, it carries a token (the sender's descriptor
// number) and the descriptor itself travels beside the request, in the order of the record's fields.
//
// Every reader here is bounded by the bytes it is given and refuses a record that does not fit its layout: a short
// reply, a rate count over 7, a channel count over 256 or a name without its terminating zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MV::DEVICE {

constexpr std::uint32_t kDeviceType = 0x8089;

[[nodiscard]] constexpr std::uint32_t ControlCode(std::uint32_t function) {
    return kDeviceType << 16 | function << 2;
}

enum class Request : std::uint32_t {
    GetDescriptor = ControlCode(0x801),        // vendor connection: DescriptorRequest in, 18-byte device descriptor out
    VendorRequest = ControlCode(0x806),        // vendor connection: VendorCommand in, 0 or 34 bytes out
    Attach = ControlCode(0x900),               //
    GetStatus = ControlCode(0x901),            // DeviceStatus out
    GetChannelList = ControlCode(0x902),       // ChannelList out
    GetChannelInfo = ControlCode(0x903),       // u32 channel id in, ChannelInfo out
    GetLatencies = ControlCode(0x904),         // LatencyInfo out
    EnableChannel = ControlCode(0x910),        // u32 channel id in
    DisableChannel = ControlCode(0x911),       // u32 channel id in
    RegisterBufferSwitch = ControlCode(0x920), // BufferSwitchRegistration in, with the page and the event
    UnregisterBufferSwitch = ControlCode(0x921),      //
    SetChannelBuffer = ControlCode(0x928),            // ChannelBufferSetup in, with the channel's double buffer
    StartStreaming = ControlCode(0x930),              //
    StopStreaming = ControlCode(0x931),               //
    SetSampleRate = ControlCode(0x932),               // u32 rate in
    RegisterNotificationEvent = ControlCode(0xa08),   // the event's token (4 or 8 bytes) in, with the event
    UnregisterNotificationEvent = ControlCode(0xa09), //
    GetNextNotification = ControlCode(0xa0a),         // DriverNotification out; fails when nothing is queued
    // The interface's settings, as its control panel reads and sets them.
    GetDriverInfo = ControlCode(0xa01),         // DriverVersionInfo out
    GetSampleRates = ControlCode(0xa30),        // SampleRateList out
    SelectSampleRate = ControlCode(0xa31),      // u32 rate in; refused while a stream runs
    EndBufferChange = ControlCode(0xa80),       // applies what was set since the begin
    BeginBufferChange = ControlCode(0xa81),     //
    GetUsbBufferParams = ControlCode(0xaa0),    // StreamingParameters out, the USB buffer in the fourth value
    SetUsbBufferParams = ControlCode(0xaa1),    // StreamingParameters in, the USB buffer in the fourth value
    GetAudioBufferParams = ControlCode(0xaa2),  // StreamingParameters out, the audio buffer in the first value
    SetAudioBufferParams = ControlCode(0xaa3),  // StreamingParameters in, the audio buffer in the first value
    GetAudioBufferParams2 = ControlCode(0xaa4), // as GetAudioBufferParams
    SetAudioBufferParams2 = ControlCode(0xaa5), // as SetAudioBufferParams
    GetFirmwareInfo = ControlCode(0xaf4),       // FirmwareInfo out
    // The device's own accounting, read by the statistics viewer.
    QueryStreamStatistics = ControlCode(0xab1), // StreamStatistics out
    QueryAsioStatistics = ControlCode(0xab2),   // AsioStatistics out
    ResetStatistics = ControlCode(0xab8),       // both back to zero
    GetTraceMask = ControlCode(0xaf1),          // u32 trace mask out
    SetTraceMask = ControlCode(0xaf2),          // u32 trace mask in
    // The simulated device's own requests, for its tests and tools.
    GetStatistics = ControlCode(0xb00), // DeviceStatistics out
    SimulateEvent = ControlCode(0xb01), // DeviceEvent in: what the hardware would do on its own
    StepClock = ControlCode(0xb02),     // u32 switch count in: runs that many switches of a stepped clock
    // The event's token (4 or 8 bytes) in, with an eventfd: signalled whenever the interface is removed or arrives,
    // as the system tells a program of device arrival and removal. Works while the interface is away.
    RegisterPresenceEvent = ControlCode(0xb03),
};

// Codes a request fails with. 0 is success and never stands for a failure.
enum class DeviceError : std::uint32_t {
    None = 0,
    NoSuchChannel = 2,    // a channel id the device does not have
    BadDescriptor = 9,    // the descriptors beside the request do not match its record
    Busy = 16,            // another connection streams
    NoDevice = 19,        // the interface was removed
    InvalidInput = 22,    // the input's length or a value in it is not accepted
    OutputTooSmall = 122, // the caller's output room is smaller than the record
    NotRegistered = 1168, // the request needs a buffer-switch registration or an attachment first
    NothingQueued = 259,  // get next notification on an empty queue
    InvalidRequest = 1,   // no such request
    NoConnection = 1200,  // the driver's own: the connection is not open; nothing was sent
    Transport = 1167,     // the driver's own: the device went away during the request
    MalformedReply = 13,  // the driver's own: the reply does not fit the record
};

// Notification codes.
enum class Notification : std::uint32_t {
    StreamStopped = 1, // the device stopped streaming or was removed
    DeviceReset = 2,   // the device came back or was reset
    BufferSizeChanged = 100,
    SampleRateChanged = 101,
};

constexpr std::size_t kMaxRates = 7;
constexpr std::size_t kMaxChannelsPerDirection = 256;
constexpr std::size_t kChannelNameField = 40;
constexpr std::size_t kMaxChannelNameLength = 31;

struct DeviceStatus {
    static constexpr std::size_t kBytes = 84;
    std::uint32_t sampleRate = 0;
    std::uint32_t rateCount = 0;
    std::array<std::uint32_t, kMaxRates> rates{};
    std::uint32_t bufferSize = 0;

    [[nodiscard]] bool Supports(std::uint32_t rate) const;
    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DeviceStatus> Read(std::span<const std::uint8_t> in);
};

struct ChannelList {
    static constexpr std::size_t kBytes = 2056;
    std::vector<std::uint32_t> inputs;
    std::vector<std::uint32_t> outputs;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<ChannelList> Read(std::span<const std::uint8_t> in);
};

struct ChannelInfo {
    static constexpr std::size_t kBytes = 56;
    std::uint32_t id = 0;
    std::string name; // at most 31 characters

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<ChannelInfo> Read(std::span<const std::uint8_t> in);
};

struct LatencyInfo {
    static constexpr std::size_t kBytes = 8;
    std::uint32_t inputMicroseconds = 0;  // beyond one buffer
    std::uint32_t outputMicroseconds = 0; // beyond one buffer

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<LatencyInfo> Read(std::span<const std::uint8_t> in);
};

struct BufferSwitchRegistration {
    static constexpr std::size_t kBytes = 20;
    std::uint64_t pageToken = 0;  // the SharedSwitchPage's memory
    std::uint64_t eventToken = 0; // the event signalled at every switch
    std::uint32_t bufferSize = 0; // samples per channel and half

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<BufferSwitchRegistration> Read(std::span<const std::uint8_t> in);
};

// The page both sides map. Each word is read and written as an atomic.
struct SharedSwitchPage {
    static constexpr std::size_t kBytes = 8;
    std::uint32_t halfIndex;     // the half to process now; written by the device (by the driver while pre-filling)
    std::uint32_t switchCounter; // 1 after the driver's pre-fill, then raised by the driver per served switch
};
static_assert(sizeof(SharedSwitchPage) == SharedSwitchPage::kBytes);

struct ChannelBufferSetup {
    static constexpr std::size_t kBytes = 20;
    std::uint32_t channelId = 0;
    std::uint32_t bytesPerHalf = 0;   // buffer size x 4
    std::uint32_t bytesPerSample = 0; // 4: 32-bit signed integers, least significant byte first
    std::uint64_t bufferToken = 0;    // at offset 12: half 0, then half 1 right after it

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<ChannelBufferSetup> Read(std::span<const std::uint8_t> in);
};

struct DriverNotification {
    static constexpr std::size_t kBytes = 12;
    std::uint32_t code = 0;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DriverNotification> Read(std::span<const std::uint8_t> in);
};

struct DescriptorRequest {
    static constexpr std::size_t kBytes = 8;
    static constexpr std::uint8_t kDeviceDescriptor = 1;
    std::uint8_t type = kDeviceDescriptor;
    std::uint8_t index = 0;
    std::uint16_t language = 0;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DescriptorRequest> Read(std::span<const std::uint8_t> in);
};

// The standard 18-byte device descriptor; only the product id is read.
struct DeviceDescriptor {
    static constexpr std::size_t kBytes = 18;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DeviceDescriptor> Read(std::span<const std::uint8_t> in);
};

// What GetDriverInfo reports. A peer built for this interface accepts only interface major version 1.
struct DriverVersionInfo {
    static constexpr std::size_t kBytes = 12;
    std::uint8_t interfaceMajor = 0;
    std::uint8_t interfaceMinor = 0;
    std::uint8_t driverMajor = 0;
    std::uint8_t driverMinor = 0;
    std::uint32_t build = 0; // bytes 8 to 11 are reserved

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DriverVersionInfo> Read(std::span<const std::uint8_t> in);
};

// The current rate and up to five supported ones. A count above five is read as five: the record has no room for
// more.
struct SampleRateList {
    static constexpr std::size_t kBytes = 28;
    static constexpr std::size_t kMaxListed = 5;
    std::uint32_t current = 0;
    std::uint32_t count = 0;
    std::array<std::uint32_t, kMaxListed> rates{};

    [[nodiscard]] std::size_t Listed() const { return count < kMaxListed ? count : kMaxListed; }
    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<SampleRateList> Read(std::span<const std::uint8_t> in);
};

// Four values in microseconds; which one carries the buffer size depends on the request.
struct StreamingParameters {
    static constexpr std::size_t kBytes = 16;
    std::array<std::uint32_t, 4> values{};

    [[nodiscard]] std::uint32_t UsbBuffer() const { return values[3]; }
    [[nodiscard]] std::uint32_t AudioBuffer() const { return values[0]; }
    [[nodiscard]] static StreamingParameters ForUsb(std::uint32_t microseconds) { return {{0, 0, 0, microseconds}}; }
    [[nodiscard]] static StreamingParameters ForAudio(std::uint32_t microseconds) { return {{microseconds, 0, 0, 0}}; }
    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<StreamingParameters> Read(std::span<const std::uint8_t> in);
};

// 18 bytes; the firmware version is the 16-bit value at offset 12, the rest is reserved.
struct FirmwareInfo {
    static constexpr std::size_t kBytes = 18;
    std::uint16_t version = 0;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<FirmwareInfo> Read(std::span<const std::uint8_t> in);
};

// The USB endpoints' counters. Intervals are in microseconds, packet sizes in bytes, data blocks are sample frames.
struct ReceiveStatistics {
    std::uint32_t reserved = 0;
    std::uint32_t endpoint = 0;
    std::uint32_t totalPackets = 0;
    std::uint32_t dataPackets = 0;
    std::uint32_t emptyPackets = 0;
    std::uint32_t dataBlocksProcessed = 0;
    std::uint32_t minCallbackInterval = 0;
    std::uint32_t maxCallbackInterval = 0;
    std::uint32_t currentCallbackInterval = 0;
    std::uint32_t minPacketSize = 0;
    std::uint32_t maxPacketSize = 0;
    std::uint32_t minDataBlocksPerPacket = 0;
    std::uint32_t maxDataBlocksPerPacket = 0;
    std::uint32_t pendingBuffers = 0;
    std::uint32_t startFrameDifference = 0;
    std::uint32_t transferError = 0;
    std::uint32_t lastErrorCode = 0;
    std::uint32_t streamGap = 0;
    std::uint32_t isoFrameError = 0;
    std::uint32_t isoInvalidLength = 0;
    std::uint32_t protocolError = 0;
};

struct SendStatistics {
    std::uint32_t reserved = 0;
    std::uint32_t endpoint = 0;
    std::uint32_t totalPackets = 0;
    std::uint32_t dataPackets = 0;
    std::uint32_t emptyPackets = 0;
    std::uint32_t minCallbackInterval = 0;
    std::uint32_t maxCallbackInterval = 0;
    std::uint32_t currentCallbackInterval = 0;
    std::uint32_t minPacketSize = 0;
    std::uint32_t maxPacketSize = 0;
    std::uint32_t minDataBlocksPerPacket = 0;
    std::uint32_t maxDataBlocksPerPacket = 0;
    std::uint32_t pendingBuffers = 0;
    std::uint32_t transferError = 0;
    std::uint32_t lastErrorCode = 0;
    std::uint32_t streamGap = 0;
};

// 148 bytes: the receive block (21 values), then the send block (16 values).
struct StreamStatistics {
    static constexpr std::size_t kBytes = 148;
    static constexpr std::size_t kSendOffset = 84;
    ReceiveStatistics receive;
    SendStatistics send;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<StreamStatistics> Read(std::span<const std::uint8_t> in);
};

// The buffer switches as the driver's side of the device sees them; 60 bytes, fifteen values in this order.
struct AsioStatistics {
    static constexpr std::size_t kBytes = 60;
    std::uint32_t sampleRate = 0;
    std::uint32_t refClockIntervalSamples = 0;
    std::uint32_t refClockIntervalMicroseconds = 0;
    std::uint32_t currentSwitchIntervalSamples = 0;
    std::uint32_t currentSwitchIntervalMicroseconds = 0;
    std::uint32_t numberOfAsioInstances = 0;
    std::uint32_t channelsAcquired = 0;
    std::uint32_t channelsEnabled = 0;
    std::uint32_t workerThreadPriority = 0;
    std::uint32_t totalBufferSwitches = 0;
    std::uint32_t totalSamplesTransferred = 0;
    std::uint32_t minBufferSwitchIntervalMicroseconds = 0;
    std::uint32_t maxBufferSwitchIntervalMicroseconds = 0;
    std::uint32_t threadMissedEvents = 0;
    std::uint32_t eventsMissed = 0;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<AsioStatistics> Read(std::span<const std::uint8_t> in);
};

// The bits of the device's trace mask: what it writes to its trace (the service's standard error).
namespace TraceBit {
constexpr std::uint32_t Streaming = 1;     // stream start and stop, removal and arrival
constexpr std::uint32_t Notifications = 2; // every notification queued
constexpr std::uint32_t Requests = 4;      // every request and its result
constexpr std::uint32_t Settings = 8;      // rate and buffer changes
} // namespace TraceBit

// Vendor commands: byte 0 is the command.
enum class VendorCommand : std::uint8_t {
    SetInputMonitor = 14, // {14, state byte} in, nothing out
    GetInputMonitor = 18, // {18} in, 34 bytes out, byte 1 the state byte
};
constexpr std::size_t kInputMonitorReplyBytes = 34;
constexpr std::uint8_t kInputMonitorOn = 0x80; // bit 7 of the state byte

// What the simulated device counts, for the statistics viewer and the tests.
struct DeviceStatistics {
    static constexpr std::size_t kBytes = 48;
    std::uint64_t switches = 0;        // switches signalled since the service started
    std::uint64_t lostBuffers = 0;     // blocks the driver never served: their output was not there when taken
    std::uint64_t repeatedBuffers = 0; // switches the driver served more than once
    std::uint32_t streamStarts = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bufferSize = 0; // the device's own
    std::uint32_t registeredBufferSize = 0;
    std::uint32_t streaming = 0; // 1 while a stream runs
    std::uint32_t present = 0;   // 1 while the interface is connected

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DeviceStatistics> Read(std::span<const std::uint8_t> in);
};

// What the hardware does by itself, asked for by the simulated device's tools.
struct DeviceEvent {
    static constexpr std::size_t kBytes = 8;
    enum class Kind : std::uint32_t {
        SetBufferSize = 1, // value: samples; the device queues BufferSizeChanged
        SetSampleRate = 2, // value: Hz, one of the supported rates; queues SampleRateChanged
        Remove = 3,        // the interface goes away: streaming stops, StreamStopped is queued
        Arrive = 4,        // the interface comes back: DeviceReset is queued
        Loopback = 5,      // value 0 or 1: outputs played back into the inputs
        TestTone = 6,      // value 0 or 1: the test tone mixed into the inputs
    };
    Kind kind = Kind::SetBufferSize;
    std::uint32_t value = 0;

    void Write(std::span<std::uint8_t, kBytes> out) const;
    [[nodiscard]] static std::optional<DeviceEvent> Read(std::span<const std::uint8_t> in);
};

// Little-endian helpers for the records.
void PutU16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value);
void PutU32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value);
void PutU64(std::span<std::uint8_t> out, std::size_t offset, std::uint64_t value);
[[nodiscard]] std::uint16_t GetU16(std::span<const std::uint8_t> in, std::size_t offset);
[[nodiscard]] std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t offset);
[[nodiscard]] std::uint64_t GetU64(std::span<const std::uint8_t> in, std::size_t offset);

// Extra latency in samples for a latency in microseconds: truncated, as the driver reports it.
[[nodiscard]] std::uint32_t MicrosecondsToSamples(std::uint32_t microseconds, double sampleRate);

} // namespace MV::DEVICE
