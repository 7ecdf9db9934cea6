#include "driver/device/SimulatedDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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

void Signal(int event) {
    if (event < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof(one));
}

// Maps a received memory descriptor of at least `bytes` bytes, read and write; the descriptor is closed.
bool MapShared(int fd, std::size_t bytes, void*& address, std::size_t& mapped) {
    struct stat info {};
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
    if (fd >= 0) ::close(fd);
    return ok;
}

bool IsEventDescriptor(int fd) {
    // An eventfd reads as an anonymous inode; a plain file or socket is refused.
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISSOCK(info.st_mode) &&
           !S_ISDIR(info.st_mode);
}

std::size_t NextPowerOfTwo(std::size_t value) {
    std::size_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

} // namespace

void SimulatedDevice::Mapping::Release() {
    if (address != nullptr) ::munmap(address, bytes);
    address = nullptr;
    bytes = 0;
}

SimulatedDevice::SimulatedDevice(DeviceConfig config)
    : config_(std::move(config))
    , sampleRate_(config_.sampleRate)
    , bufferSize_(config_.bufferSize)
    , monitorState_(config_.monitorState)
    , loopback_(config_.loopback)
    , testTone_(config_.testTone) {
    config_.inputs = std::min<std::uint32_t>(config_.inputs, kMaxChannelsPerDirection);
    config_.outputs = std::min<std::uint32_t>(config_.outputs, kMaxChannelsPerDirection);
    if (config_.rates.size() > kMaxRates) config_.rates.resize(kMaxRates);
    statistics_.present = 1;
}

SimulatedDevice::~SimulatedDevice() {
    std::unique_lock lock(lock_);
    ReleaseStream(lock);
    for (auto& [id, connection] : connections_)
        if (connection.notificationEvent >= 0) ::close(connection.notificationEvent);
}

SimulatedDevice::ConnectionId SimulatedDevice::Connect() {
    std::lock_guard guard(lock_);
    const ConnectionId id = nextConnection_++;
    connections_.emplace(id, Connection{});
    return id;
}

void SimulatedDevice::Disconnect(ConnectionId connection) {
    std::unique_lock lock(lock_);
    if (stream_.owner == connection) ReleaseStream(lock);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return;
    if (found->second.notificationEvent >= 0) ::close(found->second.notificationEvent);
    connections_.erase(found);
}

DeviceStatistics SimulatedDevice::Statistics() const {
    std::lock_guard guard(lock_);
    return StatisticsLocked();
}

DeviceStatistics SimulatedDevice::StatisticsLocked() const {
    DeviceStatistics statistics = statistics_;
    statistics.sampleRate = sampleRate_;
    statistics.bufferSize = bufferSize_;
    statistics.registeredBufferSize = stream_.owner != 0 ? stream_.bufferSize : 0;
    statistics.streaming = stream_.running ? 1 : 0;
    statistics.present = present_ ? 1 : 0;
    return statistics;
}

DeviceStatus SimulatedDevice::Status() const {
    DeviceStatus status;
    status.sampleRate = sampleRate_;
    status.rateCount = static_cast<std::uint32_t>(config_.rates.size());
    std::copy(config_.rates.begin(), config_.rates.end(), status.rates.begin());
    status.bufferSize = bufferSize_;
    return status;
}

bool SimulatedDevice::IsChannel(std::uint32_t id, bool* isInput) const {
    const bool input = id >= kFirstInputId && id < kFirstInputId + config_.inputs;
    const bool output = id >= kFirstOutputId && id < kFirstOutputId + config_.outputs;
    if (isInput != nullptr) *isInput = input;
    return input || output;
}

std::size_t SimulatedDevice::RoundTripSamples() const {
    return 2 * std::size_t{stream_.bufferSize} + MicrosecondsToSamples(config_.inputLatencyMicroseconds, sampleRate_) +
           MicrosecondsToSamples(config_.outputLatencyMicroseconds, sampleRate_);
}

std::uint32_t SimulatedDevice::Handle(ConnectionId connection, const RequestView& request, ReceivedDescriptors& fds,
                                      std::vector<std::uint8_t>& output) {
    output.clear();
    std::unique_lock lock(lock_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return Fail(DeviceError::NoConnection);
    const std::uint32_t result = HandleLocked(lock, connection, found->second, request, fds, output);
    fds.CloseAll();
    if (result != 0) output.clear();
    if (output.size() > request.outputRoom) {
        output.clear();
        return Fail(DeviceError::OutputTooSmall);
    }
    return result;
}

std::uint32_t SimulatedDevice::HandleLocked(std::unique_lock<std::mutex>& lock, ConnectionId id, Connection& connection,
                                            const RequestView& request, ReceivedDescriptors& fds,
                                            std::vector<std::uint8_t>& output) {
    const auto input = request.input;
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
        if (config_.clock != ClockMode::Stepped || steps > kMaxStepsPerRequest) return Fail(DeviceError::InvalidInput);
        if (!stream_.running) return Fail(DeviceError::NotRegistered);
        for (std::uint32_t i = 0; i < steps; ++i)
            RunSwitch();
        return 0;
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
    case Request::SetSampleRate: {
        if (input.size() != 4) return Fail(DeviceError::InvalidInput);
        const std::uint32_t rate = GetU32(input, 0);
        if (!Status().Supports(rate)) return Fail(DeviceError::InvalidInput);
        sampleRate_ = rate;
        Queue(Notification::SampleRateChanged);
        return 0;
    }
    case Request::RegisterNotificationEvent: {
        // The event's handle-sized token: 4 bytes from a 32-bit program, 8 from a 64-bit one.
        if ((input.size() != 4 && input.size() != 8) || fds.size() != 1) return Fail(DeviceError::BadDescriptor);
        const int event = fds.Take(0);
        if (!IsEventDescriptor(event)) {
            if (event >= 0) ::close(event);
            return Fail(DeviceError::BadDescriptor);
        }
        if (connection.notificationEvent >= 0) ::close(connection.notificationEvent);
        connection.notificationEvent = event;
        connection.notifications.clear();
        return 0;
    }
    case Request::UnregisterNotificationEvent:
        if (connection.notificationEvent < 0) return Fail(DeviceError::NotRegistered);
        ::close(connection.notificationEvent);
        connection.notificationEvent = -1;
        connection.notifications.clear();
        return 0;
    case Request::GetNextNotification:
        if (connection.notifications.empty()) return Fail(DeviceError::NothingQueued);
        DriverNotification{connection.notifications.front()}.Write(
            reply(DriverNotification::kBytes).first<DriverNotification::kBytes>());
        connection.notifications.pop_front();
        return 0;
    default:
        return Fail(DeviceError::InvalidRequest);
    }
}

std::uint32_t SimulatedDevice::RegisterSwitch(std::unique_lock<std::mutex>& lock, ConnectionId id,
                                              std::span<const std::uint8_t> input, ReceivedDescriptors& fds) {
    const auto registration = BufferSwitchRegistration::Read(input);
    if (!registration) return Fail(DeviceError::InvalidInput);
    if (stream_.owner != 0 && stream_.owner != id) return Fail(DeviceError::Busy);
    if (registration->bufferSize < kMinBufferSize || registration->bufferSize > kMaxBufferSize)
        return Fail(DeviceError::InvalidInput);
    if (fds.size() != 2) return Fail(DeviceError::BadDescriptor);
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
    if (stream_.owner == id) ReleaseStream(lock);
    stream_.owner = id;
    stream_.page = page;
    stream_.switchEvent = event;
    stream_.bufferSize = registration->bufferSize;
    return 0;
}

std::uint32_t SimulatedDevice::SetChannelBuffer(ConnectionId id, std::span<const std::uint8_t> input,
                                                ReceivedDescriptors& fds) {
    const auto setup = ChannelBufferSetup::Read(input);
    if (!setup) return Fail(DeviceError::InvalidInput);
    if (stream_.owner != id) return Fail(DeviceError::NotRegistered);
    if (!IsChannel(setup->channelId)) return Fail(DeviceError::NoSuchChannel);
    if (setup->bytesPerSample != 4 || setup->bytesPerHalf != stream_.bufferSize * 4)
        return Fail(DeviceError::InvalidInput);
    if (fds.size() != 1) return Fail(DeviceError::BadDescriptor);
    Mapping buffer;
    if (!MapShared(fds.Take(0), std::size_t{setup->bytesPerHalf} * 2, buffer.address, buffer.bytes))
        return Fail(DeviceError::BadDescriptor);
    auto& slot = stream_.buffers[setup->channelId];
    slot.Release();
    slot = buffer;
    return 0;
}

std::uint32_t SimulatedDevice::StartStreaming(ConnectionId id) {
    if (stream_.owner != id) return Fail(DeviceError::NotRegistered);
    if (stream_.running) return 0;
    stream_.running = true;
    stream_.block = 2; // the driver pre-filled blocks 0 and 1
    stream_.lostSeen = 0;
    stream_.repeatedSeen = 0;
    stream_.tonePhase = 0;
    // Room for the round trip at the highest rate and two blocks more.
    const std::uint32_t highest = *std::max_element(config_.rates.begin(), config_.rates.end());
    const std::size_t longest = 4 * std::size_t{stream_.bufferSize} +
                                MicrosecondsToSamples(config_.inputLatencyMicroseconds, highest) +
                                MicrosecondsToSamples(config_.outputLatencyMicroseconds, highest);
    const std::size_t ring = NextPowerOfTwo(longest);
    stream_.played.assign(config_.outputs, std::vector<std::int32_t>(ring, 0));
    stream_.ringMask = ring - 1;
    ++statistics_.streamStarts;
    if (config_.clock == ClockMode::FreeRunning) {
        clockStop_ = false;
        clock_ = std::thread([this] { ClockThread(); });
    }
    return 0;
}

void SimulatedDevice::StopStreaming(std::unique_lock<std::mutex>& lock) {
    stream_.running = false;
    if (clock_.joinable()) {
        clockStop_ = true;
        clockWake_.notify_all();
        std::thread clock = std::move(clock_);
        lock.unlock();
        clock.join();
        lock.lock();
    }
}

void SimulatedDevice::ReleaseStream(std::unique_lock<std::mutex>& lock) {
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

void SimulatedDevice::Queue(Notification code) {
    for (auto& [id, connection] : connections_) {
        if (connection.notificationEvent < 0) continue;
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
        Queue(Notification::BufferSizeChanged);
        return 0;
    case DeviceEvent::Kind::SetSampleRate:
        if (!Status().Supports(event.value)) return Fail(DeviceError::InvalidInput);
        sampleRate_ = event.value;
        Queue(Notification::SampleRateChanged);
        return 0;
    case DeviceEvent::Kind::Remove:
        if (!present_) return 0;
        StopStreaming(lock);
        present_ = false;
        Queue(Notification::StreamStopped);
        return 0;
    case DeviceEvent::Kind::Arrive:
        if (present_) return 0;
        present_ = true;
        Queue(Notification::DeviceReset);
        return 0;
    case DeviceEvent::Kind::Loopback:
        loopback_ = event.value != 0;
        return 0;
    case DeviceEvent::Kind::TestTone:
        testTone_ = event.value != 0;
        return 0;
    }
    return Fail(DeviceError::InvalidInput);
}

// One switch: called with the lock held while streaming.
void SimulatedDevice::RunSwitch() {
    Stream& s = stream_;
    const std::size_t frames = s.bufferSize;
    const std::uint32_t half = static_cast<std::uint32_t>(s.block & 1);
    auto* page = static_cast<SharedSwitchPage*>(s.page.address);

    // The driver raises the counter once per served switch, to the number of the block it served. The output taken
    // now is block n - 2: a counter below that means blocks the driver never served (lost); one above n - 1 means a
    // switch served twice (repeated). A driver that is late but done in time loses nothing and is not counted.
    const auto counter =
        static_cast<std::int64_t>(std::atomic_ref<std::uint32_t>(page->switchCounter).load(std::memory_order_acquire));
    const auto block = static_cast<std::int64_t>(s.block);
    const std::int64_t behind = block - 2 - counter;
    const std::int64_t ahead = counter - (block - 1);
    if (behind > s.lostSeen) {
        statistics_.lostBuffers += static_cast<std::uint64_t>(behind - s.lostSeen);
        s.lostSeen = behind;
    }
    if (ahead > s.repeatedSeen) {
        statistics_.repeatedBuffers += static_cast<std::uint64_t>(ahead - s.repeatedSeen);
        s.repeatedSeen = ahead;
    }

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
        for (std::size_t i = 0; i < frames; ++i)
            ring[(playedStart + i) & s.ringMask] = samples != nullptr ? samples[i] : 0;
    }

    const std::uint64_t inputStart = s.block * frames;
    const std::size_t roundTrip = RoundTripSamples();
    const double toneStep = 2 * std::numbers::pi * kTestToneHz / sampleRate_;
    for (std::uint32_t in = 0; in < config_.inputs; ++in) {
        std::int32_t* samples = halfOf(kFirstInputId + in);
        if (samples == nullptr) continue;
        const auto& ring = s.played.empty() ? std::vector<std::int32_t>() : s.played[in % config_.outputs];
        for (std::size_t i = 0; i < frames; ++i) {
            const std::uint64_t position = inputStart + i;
            std::int64_t value = 0;
            if (loopback_ && !ring.empty() && position >= roundTrip) value = ring[(position - roundTrip) & s.ringMask];
            if (testTone_)
                value += static_cast<std::int64_t>(std::sin(s.tonePhase + toneStep * static_cast<double>(i)) *
                                                   kTestToneLevel * 2147483647.0);
            samples[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
        }
    }
    s.tonePhase = std::fmod(s.tonePhase + toneStep * static_cast<double>(frames), 2 * std::numbers::pi);

    std::atomic_ref<std::uint32_t>(page->halfIndex).store(half, std::memory_order_release);
    ++s.block;
    ++statistics_.switches;
    Signal(s.switchEvent);
}

void SimulatedDevice::ClockThread() {
    // The clock keeps real time best at a real-time priority; without the right to one it runs on as it is.
    sched_param parameter{};
    parameter.sched_priority = 75; // above the driver's streaming thread, as the hardware's clock is
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameter);
    pthread_setname_np(::pthread_self(), "device clock");

    std::unique_lock lock(lock_);
    auto next = std::chrono::steady_clock::now();
    while (!clockStop_ && stream_.running) {
        const auto period = std::chrono::nanoseconds(
            static_cast<std::int64_t>(1e9 * stream_.bufferSize / static_cast<double>(sampleRate_)));
        next += period;
        if (clockWake_.wait_until(lock, next, [this] { return clockStop_ || !stream_.running; })) break;
        RunSwitch();
    }
}

} // namespace MV::DEVICE
