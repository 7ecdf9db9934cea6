/*
 * Plays the part of an audio device in software: it answers binary requests per connection and
 * runs a double-buffered stream through memory and events received as descriptors. Handle takes
 * the lock, finds the connection and passes the request to HandleLocked, which checks sizes and
 * state before it changes anything. A client registers a buffer switch, gives channel buffers,
 * enables channels and starts; RunSwitch then moves one block per period, driven by ClockThread or
 * by StepClock requests. Settings, stream, counters and connections are shared under the one
 * mutex. Stopping a free-running stream gives that mutex up for a moment to join the clock thread.
 */
#include "driver/device/SimulatedDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MV::DEVICE {

namespace {

constexpr std::uint32_t Fail(DeviceError error) {
    return static_cast<std::uint32_t>(error);
}

// An eventfd takes writes of exactly 8 bytes and adds the value to its counter, so signals sent
// before the reader wakes can merge into one wake-up. A negative descriptor stands for an event
// that was not registered and is skipped; the write's result is ignored.
void Signal(int event) {
    if (event < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof(one));
}

// Maps a received memory descriptor of at least `bytes` bytes, read and write; the descriptor is closed.
bool MapShared(int fd, std::size_t bytes, void*& address, std::size_t& mapped) {
    struct stat info {};
    // A memory file reports itself as a regular file. The size is checked before mapping because a
    // mapping may reach past the end of its file, and touching pages there raises SIGBUS.
    bool ok = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<std::size_t>(info.st_size) >= bytes && bytes > 0;
    if (ok) {
        void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ok = at != MAP_FAILED;
        if (ok) {
            address = at;
            mapped = bytes;
        }
    }
    // Closed on success as well as failure: a mapping stays valid without its descriptor, so the
    // caller has just the mapping left to release.
    if (fd >= 0) ::close(fd);
    return ok;
}

bool IsEventDescriptor(int fd) {
    // An eventfd reads as an anonymous inode; a plain file or socket is refused.
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISSOCK(info.st_mode) &&
           !S_ISDIR(info.st_mode);
}

// The product is formed in 64 bits, since 4295 samples times 1000000 already passes 32. The result
// is rounded down: 512 samples at 48000 Hz give 10666 microseconds. The rate must not be 0.
std::uint32_t SamplesToMicroseconds(std::uint32_t samples, std::uint32_t rate) {
    return static_cast<std::uint32_t>(std::uint64_t{samples} * 1000000u / rate);
}

// The counters run in 64 bits but the replies have 32-bit fields; a count of 5000000000 is
// reported as 4294967295 instead of wrapping to a small number.
std::uint32_t Saturate(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// Rounds up, so 1124 gives 2048 and an exact power stays as it is; 0 and 1 both give 1.
// StartStreaming relies on the result being a power of two to turn a position into a ring index
// with a mask.
std::size_t NextPowerOfTwo(std::size_t value) {
    std::size_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

} // namespace

// Clearing the address makes a second call harmless. The handlers hand a mapping over by plain
// assignment, so just the stored copy may be released.
void SimulatedDevice::Mapping::Release() {
    if (address != nullptr) ::munmap(address, bytes);
    address = nullptr;
    bytes = 0;
}

// The later initializers read config_, not the parameter, because the parameter has been moved
// from by then.
SimulatedDevice::SimulatedDevice(DeviceConfig config)
    : config_(std::move(config))
    , sampleRate_(config_.sampleRate)
    , bufferSize_(config_.bufferSize)
    , monitorState_(config_.monitorState)
    , usbBuffer_(config_.usbBufferMicroseconds)
    , audioBuffer_(SamplesToMicroseconds(config_.bufferSize, config_.sampleRate))
    , traceMask_(config_.traceMask)
    , loopback_(config_.loopback)
    , testTone_(config_.testTone) {
    // IsChannel, the channel list and the size of the play ring all follow these counts, so they
    // are capped once here before a request can read them.
    config_.inputs = std::min<std::uint32_t>(config_.inputs, kMaxChannelsPerDirection);
    config_.outputs = std::min<std::uint32_t>(config_.outputs, kMaxChannelsPerDirection);
    // Status copies the whole rate list into its reply without a bound of its own and relies on
    // this cap.
    if (config_.rates.size() > kMaxRates) config_.rates.resize(kMaxRates);
    statistics_.present = 1;
}

SimulatedDevice::~SimulatedDevice() {
    // ReleaseStream needs a held lock that it can drop while the clock thread ends. The thread
    // must be joined before the members it uses are destroyed.
    std::unique_lock lock(lock_);
    ReleaseStream(lock);
    for (auto& [id, connection] : connections_) {
        if (connection.notificationEvent >= 0) ::close(connection.notificationEvent);
        if (connection.presenceEvent >= 0) ::close(connection.presenceEvent);
    }
}

SimulatedDevice::ConnectionId SimulatedDevice::Connect() {
    std::lock_guard guard(lock_);
    const ConnectionId id = nextConnection_++;
    connections_.emplace(id, Connection{});
    return id;
}

// Dropping the stream's owner also ends the stream, so a client that goes away without
// unregistering does not keep the device busy for the others.
void SimulatedDevice::Disconnect(ConnectionId connection) {
    std::unique_lock lock(lock_);
    if (stream_.owner == connection) ReleaseStream(lock);
    // Looked up after ReleaseStream, which may let go of the lock: an iterator taken earlier could
    // have been erased by another thread in between. An unknown identifier is ignored.
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return;
    if (found->second.notificationEvent >= 0) ::close(found->second.notificationEvent);
    if (found->second.presenceEvent >= 0) ::close(found->second.presenceEvent);
    connections_.erase(found);
}

DeviceStatistics SimulatedDevice::Statistics() const {
    std::lock_guard guard(lock_);
    return StatisticsLocked();
}

// For callers that already hold lock_; the mutex is not recursive, so calling Statistics from a
// handler would deadlock. The stored totals are copied and the fields that mirror current state
// are filled in fresh.
DeviceStatistics SimulatedDevice::StatisticsLocked() const {
    DeviceStatistics statistics = statistics_;
    statistics.sampleRate = sampleRate_;
    statistics.bufferSize = bufferSize_;
    // The size a client registered can differ from bufferSize_, the size the device currently
    // offers. It reads 0 while no connection owns the stream; an owner of 0 stands for none
    // throughout.
    statistics.registeredBufferSize = stream_.owner != 0 ? stream_.bufferSize : 0;
    statistics.streaming = stream_.running ? 1 : 0;
    statistics.present = present_ ? 1 : 0;
    return statistics;
}

// Takes no lock itself; the handlers call it with lock_ held.
DeviceStatus SimulatedDevice::Status() const {
    DeviceStatus status;
    status.sampleRate = sampleRate_;
    status.rateCount = static_cast<std::uint32_t>(config_.rates.size());
    std::copy(config_.rates.begin(), config_.rates.end(), status.rates.begin());
    status.bufferSize = bufferSize_;
    return status;
}

// Inputs and outputs have separate identifier ranges, each starting at its own base and ending
// before base plus count. isInput may be null; otherwise it is written even for an unknown
// identifier, as false.
bool SimulatedDevice::IsChannel(std::uint32_t id, bool* isInput) const {
    const bool input = id >= kFirstInputId && id < kFirstInputId + config_.inputs;
    const bool output = id >= kFirstOutputId && id < kFirstOutputId + config_.outputs;
    if (isInput != nullptr) *isInput = input;
    return input || output;
}

// The delay from an output sample to the input position where loopback returns it: two blocks for
// the double buffer plus both latencies at the current rate. With 256 frames and latencies of 100
// samples in all, it is 612.
std::size_t SimulatedDevice::RoundTripSamples() const {
    return 2 * std::size_t{stream_.bufferSize} + MicrosecondsToSamples(config_.inputLatencyMicroseconds, sampleRate_) +
           MicrosecondsToSamples(config_.outputLatencyMicroseconds, sampleRate_);
}

// The lock is held for the whole request, apart from the join in StopStreaming, so requests from
// several connections and the clock's switches run one after another.
std::uint32_t SimulatedDevice::Handle(ConnectionId connection, const RequestView& request, ReceivedDescriptors& fds,
                                      std::vector<std::uint8_t>& output) {
    output.clear();
    std::unique_lock lock(lock_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return Fail(DeviceError::NoConnection);
    const std::uint32_t result = HandleLocked(lock, connection, found->second, request, fds, output);
    // The mask is tested here, though Trace tests it again, so that the text is not built for each
    // request while this trace is off.
    if ((traceMask_ & TraceBit::Requests) != 0)
        Trace(TraceBit::Requests, "request " + Hex(request.code) + ": " + std::to_string(result));
    // Handlers take the descriptors they keep; closing the rest here means that no return path in
    // them has to deal with descriptors a request did not need.
    fds.CloseAll();
    if (result != 0) output.clear();
    if (output.size() > request.outputRoom) {
        output.clear();
        return Fail(DeviceError::OutputTooSmall);
    }
    return result;
}

// Requests that work without the interface are answered first, then the presence test, then the
// switch. That order matters: a new request put into the switch fails with NoDevice while the
// interface is away unless it is added to worksWhileAway.
std::uint32_t SimulatedDevice::HandleLocked(std::unique_lock<std::mutex>& lock, ConnectionId id, Connection& connection,
                                            const RequestView& request, ReceivedDescriptors& fds,
                                            std::vector<std::uint8_t>& output) {
    const auto input = request.input;
    // Sizes the reply and fills it with zeros, so bytes that a writer leaves alone hold no
    // leftovers. The span points into output and is valid only until output is resized.
    auto reply = [&output](std::size_t bytes) -> std::span<std::uint8_t> {
        output.assign(bytes, 0);
        return {output.data(), bytes};
    };
    const auto code = static_cast<Request>(request.code);
    // The simulator's own requests work while the interface is away; the device's do not.
    if (code == Request::GetStatistics) {
        const DeviceStatistics statistics = StatisticsLocked();
        statistics.Write(reply(DeviceStatistics::kBytes).first<DeviceStatistics::kBytes>());
        return 0;
    }
    if (code == Request::SimulateEvent) {
        const auto event = DeviceEvent::Read(input);
        return event ? Simulate(lock, *event) : Fail(DeviceError::InvalidInput);
    }
    if (code == Request::StepClock) {
        if (input.size() != 4) return Fail(DeviceError::InvalidInput);
        const std::uint32_t steps = GetU32(input, 0);
        // Stepping is refused when a clock thread drives the stream, since two sources of switches
        // would mix. The cap bounds how long one request can hold the lock, because all its steps
        // run in a single hold.
        if (config_.clock != ClockMode::Stepped || steps > kMaxStepsPerRequest) return Fail(DeviceError::InvalidInput);
        if (!stream_.running) return Fail(DeviceError::NotRegistered);
        for (std::uint32_t i = 0; i < steps; ++i)
            RunSwitch();
        return 0;
    }
    if (code == Request::RegisterPresenceEvent) {
        return RegisterEvent(connection.presenceEvent, input, fds);
    }
    // While the interface is away its notifications can still be read and what was set up can be taken down.
    const bool worksWhileAway = code == Request::GetNextNotification || code == Request::RegisterNotificationEvent ||
                                code == Request::UnregisterNotificationEvent ||
                                code == Request::UnregisterBufferSwitch || code == Request::StopStreaming ||
                                code == Request::DisableChannel;
    if (!present_ && !worksWhileAway) return Fail(DeviceError::NoDevice);

    switch (code) {
    case Request::GetDescriptor: {
        const auto descriptor = DescriptorRequest::Read(input);
        if (!descriptor || descriptor->type != DescriptorRequest::kDeviceDescriptor)
            return Fail(DeviceError::InvalidInput);
        DeviceDescriptor{config_.vendorId, config_.productId}.Write(
            reply(DeviceDescriptor::kBytes).first<DeviceDescriptor::kBytes>());
        return 0;
    }
    case Request::VendorRequest:
        // The set form is two bytes, command and state; the state byte is stored as it comes. The
        // get form is the command alone, and its reply repeats the command before the state.
        if (input.size() == 2 && input[0] == static_cast<std::uint8_t>(VendorCommand::SetInputMonitor)) {
            monitorState_ = input[1];
            return 0;
        }
        if (input.size() == 1 && input[0] == static_cast<std::uint8_t>(VendorCommand::GetInputMonitor)) {
            auto out = reply(kInputMonitorReplyBytes);
            out[0] = input[0];
            out[1] = monitorState_;
            return 0;
        }
        return Fail(DeviceError::InvalidInput);
    case Request::Attach:
        if (!input.empty()) return Fail(DeviceError::InvalidInput);
        connection.attached = true;
        return 0;
    case Request::GetStatus:
        Status().Write(reply(DeviceStatus::kBytes).first<DeviceStatus::kBytes>());
        return 0;
    case Request::GetChannelList: {
        ChannelList list;
        for (std::uint32_t i = 0; i < config_.inputs; ++i)
            list.inputs.push_back(kFirstInputId + i);
        for (std::uint32_t i = 0; i < config_.outputs; ++i)
            list.outputs.push_back(kFirstOutputId + i);
        list.Write(reply(ChannelList::kBytes).first<ChannelList::kBytes>());
        return 0;
    }
    case Request::GetChannelInfo: {
        bool isInput = false;
        if (input.size() != 4) return Fail(DeviceError::InvalidInput);
        const std::uint32_t channel = GetU32(input, 0);
        if (!IsChannel(channel, &isInput)) return Fail(DeviceError::NoSuchChannel);
        // Names count from 1: the identifier kFirstInputId + 2 is reported as "Input 3".
        const std::uint32_t number = channel - (isInput ? kFirstInputId : kFirstOutputId) + 1;
        ChannelInfo{channel, (isInput ? "Input " : "Output ") + std::to_string(number)}.Write(
            reply(ChannelInfo::kBytes).first<ChannelInfo::kBytes>());
        return 0;
    }
    case Request::GetLatencies:
        LatencyInfo{config_.inputLatencyMicroseconds, config_.outputLatencyMicroseconds}.Write(
            reply(LatencyInfo::kBytes).first<LatencyInfo::kBytes>());
        return 0;
    case Request::EnableChannel:
    case Request::DisableChannel: {
        if (input.size() != 4) return Fail(DeviceError::InvalidInput);
        const std::uint32_t channel = GetU32(input, 0);
        if (!IsChannel(channel)) return Fail(DeviceError::NoSuchChannel);
        // A set makes repeated enabling or disabling harmless. Enabling needs neither a stream nor
        // a buffer, but RunSwitch serves a channel only when it has both the enable and a buffer,
        // and ReleaseStream clears the whole set.
        if (code == Request::EnableChannel)
            enabled_.insert(channel);
        else
            enabled_.erase(channel);
        return 0;
    }
    case Request::RegisterBufferSwitch:
        return RegisterSwitch(lock, id, input, fds);
    case Request::UnregisterBufferSwitch:
        if (stream_.owner != id) return Fail(DeviceError::NotRegistered);
        ReleaseStream(lock);
        return 0;
    case Request::SetChannelBuffer:
        return SetChannelBuffer(id, input, fds);
    case Request::StartStreaming:
        return StartStreaming(id);
    case Request::StopStreaming:
        if (stream_.owner != id) return Fail(DeviceError::NotRegistered);
        StopStreaming(lock);
        return 0;
    case Request::SetSampleRate:
    case Request::SelectSampleRate: {
        if (input.size() != 4) return Fail(DeviceError::InvalidInput);
        const std::uint32_t rate = GetU32(input, 0);
        if (!Status().Supports(rate)) return Fail(DeviceError::InvalidInput);
        // The control panel's request leaves a running stream alone; the driver's own follows its stream.
        if (code == Request::SelectSampleRate && stream_.running) return Fail(DeviceError::Busy);
        sampleRate_ = rate;
        Trace(TraceBit::Settings, "sample rate " + std::to_string(rate));
        // Sent even when the rate is the one already set. A running stream goes on: the clock
        // works out its next period from the new rate.
        Queue(Notification::SampleRateChanged);
        return 0;
    }
    case Request::RegisterNotificationEvent: {
        const std::uint32_t result = RegisterEvent(connection.notificationEvent, input, fds);
        // Notifications queued for the event registered before are dropped, so a client starts
        // with an empty queue; after a failed registration the old event and its queue stay.
        if (result == 0) connection.notifications.clear();
        return result;
    }
    case Request::GetDriverInfo:
        if (!input.empty()) return Fail(DeviceError::InvalidInput);
        config_.version.Write(reply(DriverVersionInfo::kBytes).first<DriverVersionInfo::kBytes>());
        return 0;
    case Request::GetFirmwareInfo:
        FirmwareInfo{config_.firmwareVersion}.Write(reply(FirmwareInfo::kBytes).first<FirmwareInfo::kBytes>());
        return 0;
    case Request::GetSampleRates: {
        SampleRateList list;
        list.current = sampleRate_;
        list.count = static_cast<std::uint32_t>(std::min(config_.rates.size(), SampleRateList::kMaxListed));
        std::copy_n(config_.rates.begin(), list.count, list.rates.begin());
        list.Write(reply(SampleRateList::kBytes).first<SampleRateList::kBytes>());
        return 0;
    }
    case Request::BeginBufferChange:
        // Starts from the values in force, so a change that sets just one buffer keeps the other.
        // The pending change belongs to the device, not to a connection, and a second begin starts
        // it over.
        pending_ = {true, usbBuffer_, audioBuffer_};
        return 0;
    case Request::EndBufferChange: {
        if (!pending_.open) return Fail(DeviceError::NotRegistered);
        // Copied and closed before it is applied, so a refused change is over too and a new one
        // needs another begin.
        const PendingBuffers change = pending_;
        pending_ = {};
        return SetBuffers(change.usb, change.audio);
    }
    case Request::GetUsbBufferParams:
        StreamingParameters::ForUsb(usbBuffer_)
            .Write(reply(StreamingParameters::kBytes).first<StreamingParameters::kBytes>());
        return 0;
    case Request::GetAudioBufferParams:
    case Request::GetAudioBufferParams2:
        StreamingParameters::ForAudio(audioBuffer_)
            .Write(reply(StreamingParameters::kBytes).first<StreamingParameters::kBytes>());
        return 0;
    case Request::SetUsbBufferParams:
        return SetUsbBuffer(input);
    case Request::SetAudioBufferParams:
    case Request::SetAudioBufferParams2:
        return SetAudioBuffer(input);
    case Request::QueryStreamStatistics:
        StreamStatisticsLocked().Write(reply(StreamStatistics::kBytes).first<StreamStatistics::kBytes>());
        return 0;
    case Request::QueryAsioStatistics:
        AsioStatisticsLocked().Write(reply(AsioStatistics::kBytes).first<AsioStatistics::kBytes>());
        return 0;
    case Request::ResetStatistics:
        if (!input.empty()) return Fail(DeviceError::InvalidInput);
        // Clears the counters behind the stream and ASIO statistics only; the totals that
        // GetStatistics reports go on. The time of the last switch is forgotten as well, so the
        // next switch starts a new interval without recording one.
        counters_ = {};
        return 0;
    case Request::GetTraceMask:
        PutU32(reply(4), 0, traceMask_);
        return 0;
    case Request::SetTraceMask:
        if (input.size() != 4) return Fail(DeviceError::InvalidInput);
        traceMask_ = GetU32(input, 0);
        Trace(TraceBit::Settings, "trace mask " + Hex(traceMask_));
        return 0;
    case Request::UnregisterNotificationEvent:
        if (connection.notificationEvent < 0) return Fail(DeviceError::NotRegistered);
        ::close(connection.notificationEvent);
        connection.notificationEvent = -1;
        connection.notifications.clear();
        return 0;
    case Request::GetNextNotification:
        // Each request takes one code from the front. As signals can merge, a woken client should
        // ask until NothingQueued comes back.
        if (connection.notifications.empty()) return Fail(DeviceError::NothingQueued);
        DriverNotification{connection.notifications.front()}.Write(
            reply(DriverNotification::kBytes).first<DriverNotification::kBytes>());
        connection.notifications.pop_front();
        return 0;
    default:
        return Fail(DeviceError::InvalidRequest);
    }
}

// Everything is checked and mapped before an existing stream is touched, so a failed new
// registration by the owner leaves its stream as it was.
std::uint32_t SimulatedDevice::RegisterSwitch(std::unique_lock<std::mutex>& lock, ConnectionId id,
                                              std::span<const std::uint8_t> input, ReceivedDescriptors& fds) {
    const auto registration = BufferSwitchRegistration::Read(input);
    if (!registration) return Fail(DeviceError::InvalidInput);
    if (stream_.owner != 0 && stream_.owner != id) return Fail(DeviceError::Busy);
    if (registration->bufferSize < kMinBufferSize || registration->bufferSize > kMaxBufferSize)
        return Fail(DeviceError::InvalidInput);
    if (fds.size() != 2) return Fail(DeviceError::BadDescriptor);
    // The order is fixed: the shared page first, the switch event second. From here on the two
    // descriptors are this method's to close on failure.
    const int pageFd = fds.Take(0);
    const int event = fds.Take(1);
    if (!IsEventDescriptor(event)) {
        if (pageFd >= 0) ::close(pageFd);
        if (event >= 0) ::close(event);
        return Fail(DeviceError::BadDescriptor);
    }
    Mapping page;
    if (!MapShared(pageFd, SharedSwitchPage::kBytes, page.address, page.bytes)) {
        ::close(event);
        return Fail(DeviceError::BadDescriptor);
    }
    // The owner may register again, for example with a new size. That stops its stream and drops
    // its channel buffers and enabled channels, which must then be set up afresh.
    if (stream_.owner == id) ReleaseStream(lock);
    stream_.owner = id;
    stream_.page = page;
    stream_.switchEvent = event;
    stream_.bufferSize = registration->bufferSize;
    return 0;
}

// May also be used by the owner while streaming: the lock keeps RunSwitch away while the slot
// changes hands.
std::uint32_t SimulatedDevice::SetChannelBuffer(ConnectionId id, std::span<const std::uint8_t> input,
                                                ReceivedDescriptors& fds) {
    const auto setup = ChannelBufferSetup::Read(input);
    if (!setup) return Fail(DeviceError::InvalidInput);
    if (stream_.owner != id) return Fail(DeviceError::NotRegistered);
    if (!IsChannel(setup->channelId)) return Fail(DeviceError::NoSuchChannel);
    // Samples are 32-bit and one half holds one block: with 256 frames a half must be 1024 bytes,
    // and 2048 are mapped for both. RunSwitch works out its pointers from the frame count alone,
    // so another size would take it outside the mapping.
    if (setup->bytesPerSample != 4 || setup->bytesPerHalf != stream_.bufferSize * 4)
        return Fail(DeviceError::InvalidInput);
    if (fds.size() != 1) return Fail(DeviceError::BadDescriptor);
    Mapping buffer;
    if (!MapShared(fds.Take(0), std::size_t{setup->bytesPerHalf} * 2, buffer.address, buffer.bytes))
        return Fail(DeviceError::BadDescriptor);
    // The slot is created only once the new buffer is mapped. For a new channel there is nothing
    // to release; for a known one the old mapping goes first, or it would leak.
    auto& slot = stream_.buffers[setup->channelId];
    slot.Release();
    slot = buffer;
    return 0;
}

std::uint32_t SimulatedDevice::StartStreaming(ConnectionId id) {
    if (stream_.owner != id) return Fail(DeviceError::NotRegistered);
    // Starting twice succeeds and changes nothing; going on would restart the block count and
    // assign a new thread over a running one, which ends the program.
    if (stream_.running) return 0;
    stream_.running = true;
    stream_.block = 2; // the driver pre-filled blocks 0 and 1
    // Both seen values are high-water marks relative to the block number, so they have to restart
    // together with it.
    stream_.lostSeen = 0;
    stream_.repeatedSeen = 0;
    stream_.tonePhase = 0;
    // Room for the round trip at the highest rate and two blocks more.
    const std::uint32_t highest = *std::max_element(config_.rates.begin(), config_.rates.end());
    // Sized for the highest rate because the rate may change while streaming, and the latencies in
    // samples grow with it. With 256 frames and 100 samples of latency this is 1124, so the ring
    // holds 2048 and its mask is 2047.
    const std::size_t longest = 4 * std::size_t{stream_.bufferSize} +
                                MicrosecondsToSamples(config_.inputLatencyMicroseconds, highest) +
                                MicrosecondsToSamples(config_.outputLatencyMicroseconds, highest);
    const std::size_t ring = NextPowerOfTwo(longest);
    stream_.played.assign(config_.outputs, std::vector<std::int32_t>(ring, 0));
    stream_.ringMask = ring - 1;
    ++statistics_.streamStarts;
    // Otherwise the first switch would record the whole pause since the last stream as its
    // interval.
    counters_.lastSwitch.reset();
    Trace(TraceBit::Streaming, "stream started: " + std::to_string(stream_.bufferSize) + " samples");
    if (config_.clock == ClockMode::FreeRunning) {
        clockStop_ = false;
        // The new thread waits for lock_, which this request still holds, so it sees the stream
        // fully set up.
        clock_ = std::thread([this] { ClockThread(); });
    }
    return 0;
}

// May drop the lock and take it again, so callers must not rely on what they read under it before
// the call. With a stepped clock there is no thread and the lock stays held.
void SimulatedDevice::StopStreaming(std::unique_lock<std::mutex>& lock) {
    if (stream_.running) Trace(TraceBit::Streaming, "stream stopped");
    stream_.running = false;
    if (clock_.joinable()) {
        clockStop_ = true;
        clockWake_.notify_all();
        // Moved to a local so that another thread entering during the join finds nothing joinable
        // and does not join a second time.
        std::thread clock = std::move(clock_);
        // The clock thread needs lock_ to come out of its wait and see the stop; joining with the
        // lock held would never return.
        lock.unlock();
        clock.join();
        lock.lock();
    }
}

void SimulatedDevice::ReleaseStream(std::unique_lock<std::mutex>& lock) {
    // Must come first: a switch still running would read and write the mappings released below.
    StopStreaming(lock);
    stream_.page.Release();
    for (auto& [channel, buffer] : stream_.buffers)
        buffer.Release();
    stream_.buffers.clear();
    if (stream_.switchEvent >= 0) ::close(stream_.switchEvent);
    stream_.switchEvent = -1;
    stream_.owner = 0;
    stream_.bufferSize = 0;
    stream_.played.clear();
    enabled_.clear();
}

// Serves both the notification and the presence event. The old descriptor in the slot is closed
// only after the new one has passed, so a refused request keeps the earlier registration.
std::uint32_t SimulatedDevice::RegisterEvent(int& slot, std::span<const std::uint8_t> input, ReceivedDescriptors& fds) {
    // The event's handle-sized token: 4 bytes from a 32-bit program, 8 from a 64-bit one.
    if ((input.size() != 4 && input.size() != 8) || fds.size() != 1) return Fail(DeviceError::BadDescriptor);
    const int event = fds.Take(0);
    if (!IsEventDescriptor(event)) {
        if (event >= 0) ::close(event);
        return Fail(DeviceError::BadDescriptor);
    }
    if (slot >= 0) ::close(slot);
    slot = event;
    return 0;
}

std::uint32_t SimulatedDevice::SetUsbBuffer(std::span<const std::uint8_t> input) {
    const auto parameters = StreamingParameters::Read(input);
    if (!parameters) return Fail(DeviceError::InvalidInput);
    const std::uint32_t usb = parameters->UsbBuffer();
    // Whole milliseconds only: 2000 passes, 1500 does not.
    if (usb < kMinUsbBufferMicroseconds || usb > kMaxUsbBufferMicroseconds || usb % 1000 != 0)
        return Fail(DeviceError::InvalidInput);
    if (!pending_.open) return SetBuffers(usb, audioBuffer_);
    pending_.usb = usb; // the audio buffer that goes with it usually follows in the same change
    return 0;
}

std::uint32_t SimulatedDevice::SetAudioBuffer(std::span<const std::uint8_t> input) {
    const auto parameters = StreamingParameters::Read(input);
    if (!parameters) return Fail(DeviceError::InvalidInput);
    const std::uint32_t audio = parameters->AudioBuffer();
    // Inside an open change the audio buffer is measured against the pending USB buffer, so when
    // both shrink the USB buffer has to come first. Going from 4000 and 8000 to 1000 and 2000, an
    // audio buffer sent first would be refused, as 2000 is less than twice 4000.
    const std::uint32_t usb = pending_.open ? pending_.usb : usbBuffer_;
    const std::uint32_t samples = MicrosecondsToSamples(audio, sampleRate_);
    // The doubling is done in 64 bits so that it cannot wrap. For a USB buffer of 2000 the audio
    // buffer must be at least 4000, and it must also come to an allowed number of samples at the
    // current rate.
    if (audio > 1000000 || samples < kMinBufferSize || samples > kMaxBufferSize ||
        std::uint64_t{audio} < 2 * std::uint64_t{usb})
        return Fail(DeviceError::InvalidInput);
    if (!pending_.open) return SetBuffers(usb, audio);
    pending_.audio = audio;
    return 0;
}

// Both buffers at once, when they keep the audio buffer at no less than twice the USB buffer.
std::uint32_t SimulatedDevice::SetBuffers(std::uint32_t usb, std::uint32_t audio) {
    // Checked again here because a USB buffer set inside a change was not yet compared with the
    // audio buffer.
    if (std::uint64_t{audio} < 2 * std::uint64_t{usb}) return Fail(DeviceError::InvalidInput);
    // Setting the values already in force succeeds without a notification.
    if (usb == usbBuffer_ && audio == audioBuffer_) return 0;
    usbBuffer_ = usb;
    audioBuffer_ = audio;
    // Clamped because the sample rate may have changed since the audio buffer was checked. A
    // registered stream keeps its own size; the owner has to register again to use the new one.
    bufferSize_ = std::clamp(MicrosecondsToSamples(audio, sampleRate_), kMinBufferSize, kMaxBufferSize);
    Trace(TraceBit::Settings, "buffers: USB " + std::to_string(usb) + " us, audio " + std::to_string(audio) + " us");
    Queue(Notification::BufferSizeChanged);
    return 0;
}

// The event says only that presence changed, not which way; the client reads that from the present
// field of the statistics.
void SimulatedDevice::SignalPresence() {
    for (auto& [id, connection] : connections_)
        Signal(connection.presenceEvent);
}

// The callback runs with lock_ held, so it must not call back into a method that takes the lock.
void SimulatedDevice::Trace(std::uint32_t bit, const std::string& line) const {
    if ((traceMask_ & bit) != 0 && config_.trace) config_.trace(line);
}

// Goes to connections with a registered notification event; the others get nothing, not even
// later.
void SimulatedDevice::Queue(Notification code) {
    Trace(TraceBit::Notifications, "notification " + std::to_string(static_cast<std::uint32_t>(code)));
    for (auto& [id, connection] : connections_) {
        if (connection.notificationEvent < 0) continue;
        // A full queue drops the newest code and keeps the older ones, yet the event is still
        // signalled so that the client comes to empty it.
        if (connection.notifications.size() < kMaxQueuedNotifications)
            connection.notifications.push_back(static_cast<std::uint32_t>(code));
        Signal(connection.notificationEvent);
    }
}

std::uint32_t SimulatedDevice::Simulate(std::unique_lock<std::mutex>& lock, const DeviceEvent& event) {
    switch (event.kind) {
    case DeviceEvent::Kind::SetBufferSize:
        if (event.value < kMinBufferSize || event.value > kMaxBufferSize) return Fail(DeviceError::InvalidInput);
        bufferSize_ = event.value;
        audioBuffer_ = SamplesToMicroseconds(bufferSize_, sampleRate_);
        Queue(Notification::BufferSizeChanged);
        return 0;
    case DeviceEvent::Kind::SetSampleRate:
        if (!Status().Supports(event.value)) return Fail(DeviceError::InvalidInput);
        sampleRate_ = event.value;
        Queue(Notification::SampleRateChanged);
        return 0;
    case DeviceEvent::Kind::Remove:
        if (!present_) return 0;
        // The stream stops, but its registration and buffers stay. The owner can still unregister
        // while the interface is away, or start again without new buffers once it has returned.
        StopStreaming(lock);
        present_ = false;
        Trace(TraceBit::Streaming, "removed");
        Queue(Notification::StreamStopped);
        SignalPresence();
        return 0;
    case DeviceEvent::Kind::Arrive:
        if (present_) return 0;
        present_ = true;
        Trace(TraceBit::Streaming, "arrived");
        Queue(Notification::DeviceReset);
        SignalPresence();
        return 0;
    case DeviceEvent::Kind::Loopback:
        loopback_ = event.value != 0;
        return 0;
    case DeviceEvent::Kind::TestTone:
        testTone_ = event.value != 0;
        return 0;
    }
    // Reached when the event holds a kind outside the cases above.
    return Fail(DeviceError::InvalidInput);
}

// One switch: called with the lock held while streaming.
void SimulatedDevice::RunSwitch() {
    Stream& s = stream_;
    const std::size_t frames = s.bufferSize;
    // The two halves take turns with the block number: block 5 uses half 1, which block 3 used
    // before it.
    const std::uint32_t half = static_cast<std::uint32_t>(s.block & 1);
    auto* page = static_cast<SharedSwitchPage*>(s.page.address);

    // The driver raises the counter once per served switch, to the number of the block it served. The output taken
    // now is block n - 2: a counter below that means blocks the driver never served (lost); one above n - 1 means a
    // switch served twice (repeated). A driver that is late but done in time loses nothing and is not counted.
    const auto counter =
        static_cast<std::int64_t>(std::atomic_ref<std::uint32_t>(page->switchCounter).load(std::memory_order_acquire));
    const auto block = static_cast<std::int64_t>(s.block);
    // At block 10 a counter of 9 or 8 is in time. A counter of 5 gives behind = 3, so three blocks
    // are lost; if the next switch finds 6 at block 11, behind is still 3 and nothing is counted
    // twice. A counter of 12 at block 10 gives ahead = 3 repeats.
    const std::int64_t behind = block - 2 - counter;
    const std::int64_t ahead = counter - (block - 1);
    std::uint64_t lostNow = 0;
    std::uint64_t repeatedNow = 0;
    if (behind > s.lostSeen) {
        lostNow = static_cast<std::uint64_t>(behind - s.lostSeen);
        s.lostSeen = behind;
    }
    if (ahead > s.repeatedSeen) {
        repeatedNow = static_cast<std::uint64_t>(ahead - s.repeatedSeen);
        s.repeatedSeen = ahead;
    }
    statistics_.lostBuffers += lostNow;
    statistics_.repeatedBuffers += repeatedNow;
    CountSwitch(lostNow, repeatedNow);

    // The block's half in a channel's buffer, or null when the channel has no buffer or is not
    // enabled.
    auto halfOf = [&](std::uint32_t channel) -> std::int32_t* {
        const auto found = s.buffers.find(channel);
        if (found == s.buffers.end() || !enabled_.contains(channel)) return nullptr;
        return static_cast<std::int32_t*>(found->second.address) + half * frames;
    };

    // The half about to be handed out again holds the block the driver filled two switches ago.
    const std::uint64_t playedStart = (s.block - 2) * frames;
    for (std::uint32_t out = 0; out < config_.outputs; ++out) {
        const std::int32_t* samples = halfOf(kFirstOutputId + out);
        auto& ring = s.played[out];
        // An output without samples is written as silence; skipping it would let loopback return
        // old audio once the ring comes round. Outputs go before inputs because, with no latency
        // set, the loopback below reads the very block stored here.
        for (std::size_t i = 0; i < frames; ++i)
            ring[(playedStart + i) & s.ringMask] = samples != nullptr ? samples[i] : 0;
    }

    const std::uint64_t inputStart = s.block * frames;
    const std::size_t roundTrip = RoundTripSamples();
    const double toneStep = 2 * std::numbers::pi * kTestToneHz / sampleRate_;
    for (std::uint32_t in = 0; in < config_.inputs; ++in) {
        std::int32_t* samples = halfOf(kFirstInputId + in);
        if (samples == nullptr) continue;
        // Inputs beyond the number of outputs start over: with 2 outputs, input index 2 hears
        // output index 0. The emptiness test also keeps the remainder from dividing by 0 when
        // there are no outputs.
        const auto& ring = s.played.empty() ? std::vector<std::int32_t>() : s.played[in % config_.outputs];
        for (std::size_t i = 0; i < frames; ++i) {
            const std::uint64_t position = inputStart + i;
            std::int64_t value = 0;
            // Before one round trip has passed nothing can have come back, and the unsigned
            // subtraction would wrap. With a round trip of 612, positions 512 to 611 of block 2
            // are silent and 612 reads the first sample played.
            if (loopback_ && !ring.empty() && position >= roundTrip) value = ring[(position - roundTrip) & s.ringMask];
            if (testTone_)
                value += static_cast<std::int64_t>(std::sin(s.tonePhase + toneStep * static_cast<double>(i)) *
                                                   kTestToneLevel * 2147483647.0);
            // Loopback and tone are added in 64 bits and limited here, so a loud sum clips at full
            // scale instead of wrapping to the opposite sign.
            samples[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
        }
    }
    // Carrying the phase over joins the tone across blocks without a click, and reducing it to one
    // turn keeps the sine's argument small in a long stream.
    s.tonePhase = std::fmod(s.tonePhase + toneStep * static_cast<double>(frames), 2 * std::numbers::pi);

    // Stored after the input samples with release order, so a driver that loads the index with
    // acquire order sees those samples. The event is signalled last, once the index is in place.
    std::atomic_ref<std::uint32_t>(page->halfIndex).store(half, std::memory_order_release);
    ++s.block;
    ++statistics_.switches;
    Signal(s.switchEvent);
}

void SimulatedDevice::ClockThread() {
    // The clock keeps real time best at a real-time priority; without the right to one it runs on as it is.
    sched_param parameter{};
    parameter.sched_priority = kClockPriority; // above the driver's streaming thread, as the hardware's clock is
    const bool realTime = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameter) == 0;
    pthread_setname_np(::pthread_self(), "device clock");

    std::unique_lock lock(lock_);
    // Set only under the lock, because the ASIO statistics read it; 0 reports that the real-time
    // priority was not granted.
    clockPriority_ = realTime ? kClockPriority : 0;
    auto next = std::chrono::steady_clock::now();
    while (!clockStop_ && stream_.running) {
        // Worked out anew for each switch, so a rate change takes effect at the next one: 480
        // samples at 48000 Hz last 10 ms.
        const auto period = std::chrono::nanoseconds(
            static_cast<std::int64_t>(1e9 * stream_.bufferSize / static_cast<double>(sampleRate_)));
        // Deadlines are added up from the start rather than taken from the current time, so late
        // wake-ups do not build up into drift. After a long delay the missed switches follow at
        // once until the clock has caught up.
        next += period;
        // The wait gives up the lock, which is when requests get their turn. It returns true only
        // for a stop, so no switch runs after one.
        if (clockWake_.wait_until(lock, next, [this] { return clockStop_ || !stream_.running; })) break;
        RunSwitch();
    }
}

// The statistics' share of one switch, with the lock held: its interval, its packets, what the driver missed.
void SimulatedDevice::CountSwitch(std::uint64_t lostNow, std::uint64_t repeatedNow) {
    Counters& c = counters_;
    const auto now = std::chrono::steady_clock::now();
    // An interval needs two switches, so the first one after a start or a reset records none.
    if (c.lastSwitch) {
        const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(now - *c.lastSwitch).count();
        const std::uint32_t interval = Saturate(static_cast<std::uint64_t>(std::max<std::int64_t>(micro, 0)));
        // The first interval is taken as it is; compared with the initial value, the minimum could
        // stay at a time that was never measured.
        c.minInterval = c.timed ? std::min(c.minInterval, interval) : interval;
        c.timed = true;
        c.maxInterval = std::max(c.maxInterval, interval);
        c.lastInterval = interval;
    }
    c.lastSwitch = now;
    ++c.switches;
    const std::uint32_t frames = stream_.bufferSize;
    c.samples += frames;
    c.lost += lostNow;
    c.repeated += repeatedNow;
    // One packet per millisecond of audio: frames x 1000 / rate, the remainder carried to the next switch.
    const std::uint64_t scaled = std::uint64_t{frames} * 1000 + c.packetRemainder;
    const std::uint64_t packets = scaled / sampleRate_;
    c.packetRemainder = static_cast<std::uint32_t>(scaled % sampleRate_);
    c.packets += packets;
    // Only an enabled input with a buffer counts, the same condition under which RunSwitch fills
    // it.
    const bool inputsOn = std::any_of(enabled_.begin(), enabled_.end(), [this](std::uint32_t channel) {
        bool isInput = false;
        return IsChannel(channel, &isInput) && isInput && stream_.buffers.contains(channel);
    });
    if (inputsOn) c.dataPackets += packets;
    // A block the driver never served went out as silence: a block's worth of empty packets.
    c.lostPackets += lostNow * (std::uint64_t{frames} * 1000 / sampleRate_);
}

// Expects lock_ held. Both directions run from the one clock, so they share packet totals,
// intervals and gaps; only packet sizes and the split into data and empty packets differ.
StreamStatistics SimulatedDevice::StreamStatisticsLocked() const {
    const Counters& c = counters_;
    // Whole frames per 1 ms packet: 44 or 45 at 44.1 kHz, always 48 at 48 kHz.
    const std::uint32_t fewest = sampleRate_ / 1000;
    // Rounded up, where the line above rounds down.
    const std::uint32_t most = (sampleRate_ + 999) / 1000;
    const std::uint32_t pending = stream_.running ? 2 : 0; // the two halves of the double buffer
    StreamStatistics s;
    ReceiveStatistics& in = s.receive;
    in.endpoint = kReceiveEndpoint;
    in.totalPackets = Saturate(c.packets);
    in.dataPackets = Saturate(c.dataPackets);
    in.emptyPackets = Saturate(c.packets - c.dataPackets);
    in.dataBlocksProcessed = c.dataPackets > 0 ? Saturate(c.samples) : 0;
    in.minCallbackInterval = c.minInterval;
    in.maxCallbackInterval = c.maxInterval;
    in.currentCallbackInterval = c.lastInterval;
    // Bytes per packet: frames times channels times 4 bytes a sample, so 48 frames of 2 inputs
    // make 384.
    in.minPacketSize = fewest * config_.inputs * 4;
    in.maxPacketSize = most * config_.inputs * 4;
    in.minDataBlocksPerPacket = fewest;
    in.maxDataBlocksPerPacket = most;
    in.pendingBuffers = pending;
    in.streamGap = Saturate(c.lost);
    SendStatistics& out = s.send;
    out.endpoint = kSendEndpoint;
    out.totalPackets = Saturate(c.packets);
    // Limited to the total: the lost blocks may reach back to before the counters were reset, and
    // the unsigned subtraction in the next line would wrap if they exceeded it.
    out.emptyPackets = Saturate(std::min(c.lostPackets, c.packets));
    out.dataPackets = Saturate(c.packets - std::min(c.lostPackets, c.packets));
    out.minCallbackInterval = c.minInterval;
    out.maxCallbackInterval = c.maxInterval;
    out.currentCallbackInterval = c.lastInterval;
    out.minPacketSize = fewest * config_.outputs * 4;
    out.maxPacketSize = most * config_.outputs * 4;
    out.minDataBlocksPerPacket = fewest;
    out.maxDataBlocksPerPacket = most;
    out.pendingBuffers = pending;
    out.streamGap = Saturate(c.lost);
    return s;
}

// Expects lock_ held. Current values read 0 while no stream runs, but totals and extreme intervals
// stay until ResetStatistics.
AsioStatistics SimulatedDevice::AsioStatisticsLocked() const {
    const Counters& c = counters_;
    AsioStatistics a;
    a.sampleRate = sampleRate_;
    // The registered size when there is a stream, otherwise the size the device would offer.
    const std::uint32_t size = stream_.owner != 0 ? stream_.bufferSize : bufferSize_;
    a.refClockIntervalSamples = size;
    a.refClockIntervalMicroseconds = SamplesToMicroseconds(size, sampleRate_);
    a.currentSwitchIntervalSamples = stream_.running ? size : 0;
    a.currentSwitchIntervalMicroseconds = stream_.running ? c.lastInterval : 0;
    a.numberOfAsioInstances = static_cast<std::uint32_t>(std::count_if(
        connections_.begin(), connections_.end(), [](const auto& entry) { return entry.second.attached; }));
    a.channelsAcquired = static_cast<std::uint32_t>(stream_.buffers.size());
    a.channelsEnabled = static_cast<std::uint32_t>(enabled_.size());
    a.workerThreadPriority = stream_.running ? static_cast<std::uint32_t>(clockPriority_) : 0;
    a.totalBufferSwitches = Saturate(c.switches);
    a.totalSamplesTransferred = Saturate(c.samples);
    a.minBufferSwitchIntervalMicroseconds = c.minInterval;
    a.maxBufferSwitchIntervalMicroseconds = c.maxInterval;
    a.threadMissedEvents = Saturate(c.repeated);
    a.eventsMissed = Saturate(c.lost);
    return a;
}

} // namespace MV::DEVICE
