// The driver object's streaming: the channels' double buffers and their registration with the device, the page and
// the two events the device signals, and the time-critical thread between start and stop.

#include "driver/asio/AsioUsb.h"

#include <atomic>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

namespace MV::ASIO {

using DEVICE::Request;

namespace {

std::uint64_t MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

// The streaming thread's real-time priority, where the system grants one.
constexpr int kStreamingPriority = 70;

void Signal(int event) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof(one));
}

// Takes the event's signal, so that the next wait waits for a new one.
void Reset(int event) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(event, &count, sizeof(count));
}

} // namespace

ASIOError AsioUsb::createBuffers(ASIOBufferInfo* infos, std::int32_t count, std::int32_t bufferSize,
                                 ASIOCallbacks* callbacks) {
    if (!initialised_ || running_ || buffersCreated_) return ASE_NotPresent;
    if (callbacks == nullptr || (count > 0 && infos == nullptr) || count < 0) return ASE_InvalidParameter;
    if (bufferSize < 1 || bufferSize > kMaxBufferSize) return ASE_NoMemory;
    bufferSizeInUse_ = bufferSize;
    callbacks_ = callbacks;
    const auto size = static_cast<std::uint32_t>(bufferSize);

    // Whatever fails from here on is undone at once, so that a host may simply try again.
    auto fail = [this](ASIOError error) {
        disposeBuffers();
        return error;
    };
    if (!switchPage_.Create(DEVICE::SharedSwitchPage::kBytes, "switch page")) return fail(ASE_NoMemory);
    switchEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    notificationEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (switchEvent_ < 0 || notificationEvent_ < 0) return fail(ASE_NoMemory);

    std::uint8_t registration[DEVICE::BufferSwitchRegistration::kBytes];
    DEVICE::BufferSwitchRegistration{static_cast<std::uint64_t>(switchPage_.fd()),
                                     static_cast<std::uint64_t>(switchEvent_), size}
        .Write(registration);
    const int switchFds[] = {switchPage_.fd(), switchEvent_};
    if (SendLocked(Request::RegisterBufferSwitch, registration, {}, nullptr, switchFds) != 0) return fail(ASE_NoMemory);
    std::uint8_t token[8];
    DEVICE::PutU64(token, 0, static_cast<std::uint64_t>(notificationEvent_));
    if (SendLocked(Request::RegisterNotificationEvent, token, {}, nullptr, {&notificationEvent_, 1}) != 0)
        return fail(ASE_NoMemory);

    for (std::int32_t i = 0; i < count; ++i) {
        ASIOBufferInfo& info = infos[i];
        AsioChannelTable& table = info.isInput != 0 ? inputs_ : outputs_;
        if (info.channelNum < 0 || static_cast<std::uint32_t>(info.channelNum) >= table.Count())
            return fail(ASE_InvalidMode);
        AsioChannel& channel = table[static_cast<std::uint32_t>(info.channelNum)];
        // A channel named twice would share one buffer between two of the host's streams.
        if (channel.active) return fail(ASE_InvalidMode);
        if (!table.Activate(static_cast<std::uint32_t>(info.channelNum), size)) return fail(ASE_NoMemory);
        std::uint8_t id[4];
        DEVICE::PutU32(id, 0, channel.id);
        std::uint8_t setup[DEVICE::ChannelBufferSetup::kBytes];
        DEVICE::ChannelBufferSetup{channel.id, size * 4, 4, static_cast<std::uint64_t>(channel.block.fd())}.Write(
            setup);
        const int blockFd = channel.block.fd();
        if (SendLocked(Request::EnableChannel, id) != 0 ||
            SendLocked(Request::SetChannelBuffer, setup, {}, nullptr, {&blockFd, 1}) != 0) {
            info.buffers[0] = info.buffers[1] = nullptr;
            return fail(ASE_HWMalfunction);
        }
        auto* block = static_cast<std::uint8_t*>(channel.block.data());
        info.buffers[0] = block;
        info.buffers[1] = block + std::size_t{size} * 4;
    }
    buffersCreated_ = true;
    AskHostAboutCapabilities();
    RefreshStatus();
    return ASE_OK;
}

void AsioUsb::AskHostAboutCapabilities() {
    auto message = callbacks_->asioMessage;
    auto ask = [message](std::int32_t selector, std::int32_t value) {
        return message != nullptr ? message(selector, value, nullptr, nullptr) : 0;
    };
    hostSupportsTimeInfo_ = ask(kAsioSupportsTimeInfo, 0) != 0;
    {
        std::lock_guard guard(positionLock_);
        timeInfo_ = ASIOTime{};
        if (hostSupportsTimeInfo_) {
            timeInfo_.timeInfo.speed = 1.0;
            timeInfo_.timeInfo.flags = kTimeInfoSystemTimeValid | kTimeInfoSamplePositionValid |
                                       kTimeInfoSampleRateValid | kTimeInfoSpeedValid;
            std::lock_guard device(deviceLock_);
            timeInfo_.timeInfo.sampleRate = sampleRate_;
        }
    }
    if (ask(kAsioSelectorSupported, kAsioEngineVersion) != 0) ask(kAsioEngineVersion, 0);
    hostSupportsReset_ = ask(kAsioSelectorSupported, kAsioResetRequest) != 0;
    hostSupportsBufferSizeChange_ = ask(kAsioSelectorSupported, kAsioBufferSizeChange) != 0;
    ask(kAsioSelectorSupported, kAsioResyncRequest);
    ask(kAsioSelectorSupported, kAsioLatenciesChanged);
}

ASIOError AsioUsb::disposeBuffers() {
    stop();
    callbacks_ = nullptr;
    for (AsioChannelTable* table : {&inputs_, &outputs_}) {
        for (const AsioChannel* channel : table->ActiveList()) {
            std::uint8_t id[4];
            DEVICE::PutU32(id, 0, channel->id);
            (void)SendLocked(Request::DisableChannel, id);
        }
        table->DeactivateAll();
    }
    (void)SendLocked(Request::UnregisterBufferSwitch);
    (void)SendLocked(Request::UnregisterNotificationEvent);
    if (notificationEvent_ >= 0) ::close(notificationEvent_);
    if (switchEvent_ >= 0) ::close(switchEvent_);
    notificationEvent_ = switchEvent_ = -1;
    switchPage_.Release();
    buffersCreated_ = false;
    return ASE_OK;
}

ASIOError AsioUsb::start() {
    if (running_) return ASE_OK;
    if (!buffersCreated_ || callbacks_ == nullptr) return ASE_NotPresent;
    stopFlag_.store(false);
    SetName("ASIO");
    if (handle().IsSet()) return ASE_NotPresent;
    running_ = true;
    if (!Start("ASIO", GP::ThreadPriority(0))) {
        running_ = false;
        return ASE_NotPresent;
    }
    return ASE_OK;
}

ASIOError AsioUsb::stop() {
    if (!running_) return ASE_OK;
    stopFlag_.store(true);
    Signal(notificationEvent_);
    handle().Join();
    handle().Close();
    running_ = false;
    return ASE_OK;
}

void AsioUsb::OnBufferSwitch(std::int32_t half) {
    ASIOCallbacks* callbacks = callbacks_;
    if (!running_ || callbacks == nullptr) return;
    const std::uint64_t now = MonotonicNanoseconds();
    lastSwitchTime_ = now;
    {
        std::lock_guard guard(positionLock_);
        timeInfo_.timeInfo.samplePosition = FromU64(samplePosition_);
        timeInfo_.timeInfo.systemTime = FromU64(now);
    }
    if (hostSupportsTimeInfo_ && callbacks->bufferSwitchTimeInfo != nullptr)
        callbacks->bufferSwitchTimeInfo(&timeInfo_, half, ASIOTrue);
    else if (callbacks->bufferSwitch != nullptr)
        callbacks->bufferSwitch(half, ASIOTrue);
    std::lock_guard guard(positionLock_);
    samplePosition_ += static_cast<std::uint64_t>(bufferSizeInUse_);
}

void AsioUsb::RequestReset() {
    if (hostSupportsReset_ && callbacks_->asioMessage != nullptr)
        callbacks_->asioMessage(kAsioResetRequest, 0, nullptr, nullptr);
}

void AsioUsb::DrainNotifications() {
    for (;;) {
        std::uint8_t reply[DEVICE::DriverNotification::kBytes];
        std::size_t length = 0;
        if (SendLocked(Request::GetNextNotification, {}, reply, &length) != 0) return;
        const auto notification = DEVICE::DriverNotification::Read({reply, length});
        if (!notification) return;
        switch (static_cast<DEVICE::Notification>(notification->code)) {
        case DEVICE::Notification::StreamStopped:
        case DEVICE::Notification::DeviceReset:
            RefreshStatus();
            RequestReset();
            break;
        case DEVICE::Notification::BufferSizeChanged: {
            std::int32_t answer = 0;
            if (hostSupportsBufferSizeChange_ && callbacks_->asioMessage != nullptr)
                answer = callbacks_->asioMessage(kAsioBufferSizeChange, 0, nullptr, nullptr);
            if (answer == 0) RequestReset();
            break;
        }
        case DEVICE::Notification::SampleRateChanged: {
            RefreshStatus();
            ASIOSampleRate rate = 0;
            getSampleRate(&rate);
            {
                // The host's next time info carries the new rate.
                std::lock_guard guard(positionLock_);
                if (hostSupportsTimeInfo_) timeInfo_.timeInfo.sampleRate = rate;
            }
            if (callbacks_->sampleRateDidChange != nullptr) callbacks_->sampleRateDidChange(rate);
            break;
        }
        }
    }
}

void AsioUsb::Run() {
    // The host's deadline is one buffer: real-time priority when the system grants it, else the thread runs on.
    if (GP::ApplyThreadPriority(GP::GetCurrentThreadId(), GP::ThreadPriority(3))) {
        // Within the real-time class, above the audio servers and their clients that may run beside the host.
        sched_param parameter{};
        parameter.sched_priority = kStreamingPriority;
        ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameter);
    }
    {
        std::lock_guard guard(positionLock_);
        samplePosition_ = 0;
    }
    lastSwitchTime_ = 0;
    for (AsioChannel* channel : inputs_.ActiveList())
        std::fill_n(static_cast<std::uint8_t*>(channel->block.data()), channel->block.size(), std::uint8_t{0});

    DEVICE::SharedSwitchPage* page = Page();
    std::atomic_ref<std::uint32_t> half(page->halfIndex);
    std::atomic_ref<std::uint32_t> counter(page->switchCounter);
    half.store(0);
    OnBufferSwitch(0);
    half.store(1);
    OnBufferSwitch(1);
    counter.store(1);
    Reset(switchEvent_);

    if (SendLocked(Request::StartStreaming) != 0) {
        // The host would otherwise wait for switches that never come.
        RequestReset();
        return;
    }

    // The device's hang-up counts as its removal; it is reported once.
    int device = streaming_.Socket();
    for (;;) {
        pollfd waits[3] = {{switchEvent_, POLLIN, 0}, {notificationEvent_, POLLIN, 0}, {device, POLLRDHUP, 0}};
        const nfds_t count = device >= 0 ? 3 : 2;
        if (::poll(waits, count, -1) < 0) continue;
        if (stopFlag_.load()) break;
        if ((waits[0].revents & POLLIN) != 0) {
            Reset(switchEvent_);
            OnBufferSwitch(static_cast<std::int32_t>(half.load(std::memory_order_acquire) & 1));
            counter.fetch_add(1, std::memory_order_acq_rel);
            continue; // the switch is served first; the notifications are still signalled
        }
        if ((waits[1].revents & POLLIN) != 0) {
            Reset(notificationEvent_);
            DrainNotifications();
        }
        if (count == 3 && waits[2].revents != 0) {
            device = -1;
            RefreshStatus();
            RequestReset();
        }
    }
    (void)SendLocked(Request::StopStreaming);
}

} // namespace MV::ASIO
