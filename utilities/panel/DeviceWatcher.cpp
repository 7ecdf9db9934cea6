/*
 * Watches for the interface on a thread that sleeps in poll on a stop event, a presence event and
 * the service's socket. Start sets up the shared fields before the thread exists and Stop joins it
 * before closing anything, so they need no lock.
 */
#include "utilities/panel/DeviceWatcher.h"

#include "driver/device/DeviceProtocol.h"

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace MV::PANEL {

namespace {

// One read resets the event's counter, so several signals collapse into one. The events are
// non-blocking, so draining an unsignalled one returns at once.
void Drain(int event) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(event, &count, sizeof(count));
}

} // namespace

DeviceWatcher::~DeviceWatcher() {
    Stop();
}

bool DeviceWatcher::Start(std::string_view interfaceText, bool presentNow, Listener listener) {
    // Ends an earlier watch first, as its thread reads the fields set below.
    Stop();
    interface_ = interfaceText;
    listener_ = std::move(listener);
    present_ = presentNow;
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    presence_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_ < 0 || presence_ < 0) {
        Stop();
        return false;
    }
    try {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "device watcher");
            Run();
        });
    } catch (const std::exception&) {
        Stop();
        return false;
    }
    return true;
}

// The thread must be gone before its descriptors are closed. It cannot join itself, so the
// listener must not call this.
void DeviceWatcher::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof(one));
        thread_.join();
    }
    connection_.Close();
    if (stop_ >= 0) ::close(stop_);
    if (presence_ >= 0) ::close(presence_);
    stop_ = presence_ = -1;
}

// A failed registration closes the connection, so for Run an open connection means a registered
// event.
bool DeviceWatcher::Attach() {
    if (!connection_.Open(interface_)) return false;
    std::uint8_t token[4];
    DEVICE::PutU32(token, 0, static_cast<std::uint32_t>(presence_));
    const int fds[] = {presence_};
    if (connection_.Send(DEVICE::Request::RegisterPresenceEvent, token, fds) != 0) {
        connection_.Close();
        return false;
    }
    return true;
}

// A failed request or an unreadable reply also counts as not present.
bool DeviceWatcher::AskPresent() {
    std::uint8_t bytes[DEVICE::DeviceStatistics::kBytes] = {};
    std::size_t length = 0;
    if (connection_.Send(DEVICE::Request::GetStatistics, {}, bytes, length) != 0) return false;
    const auto statistics = DEVICE::DeviceStatistics::Read(std::span(bytes, length));
    return statistics && statistics->present != 0;
}

void DeviceWatcher::Run() {
    const auto report = [this](bool present) {
        if (present == present_) return;
        present_ = present;
        listener_(present);
    };
    for (;;) {
        if (!connection_.IsOpen()) {
            // Stale signals are dropped before registering. Asking only after registering means
            // that a change in between still leaves the event signalled.
            Drain(presence_);
            if (Attach()) report(AskPresent());
        }
        // The socket is watched for hang-up only, and left out while there is no connection; poll
        // then wakes after 500 ms to try again.
        pollfd waits[3] = {{stop_, POLLIN, 0}, {presence_, POLLIN, 0}, {connection_.Socket(), POLLRDHUP, 0}};
        const int count = connection_.IsOpen() ? 3 : 2;
        const int ready = ::poll(waits, count, connection_.IsOpen() ? -1 : kRetryMilliseconds);
        // After EINTR all revents are still zero, so the loop simply goes round.
        if (ready < 0 && errno != EINTR) return;
        if ((waits[0].revents & POLLIN) != 0) return;
        if (count == 3 && (waits[2].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            connection_.Close(); // the service went: the interface with it
            report(false);
            continue;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            Drain(presence_);
            const bool present = AskPresent();
            if (!connection_.IsOpen()) {
                report(false);
                continue;
            }
            report(present);
        }
    }
}

} // namespace MV::PANEL
