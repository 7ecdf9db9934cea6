/*
 * Start empties both events, opens the connection, registers the notify event and only then runs
 * the worker. The worker sleeps in poll until the driver or Stop signals one of its two eventfds.
 * The lock guards the target and the thread handle, which the worker and the callers' threads
 * share. Stop may be followed by another Start, since the events live as long as the object.
 */
#include "utilities/panel/Notificator.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace MV::PANEL {

namespace {

// Reading an eventfd sets its count back to zero. The descriptors are non-blocking, so draining
// one that is not signalled returns at once, and that failure is of no interest here.
void Drain(int event) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(event, &count, sizeof(count));
}

// A failed wait is retried after this pause rather than spinning.
constexpr auto kWaitErrorPause = std::chrono::milliseconds(20);

} // namespace

CMVNotificator::CMVNotificator(std::string_view interfaceText)
    : CMvStaticDrvIntf(interfaceText)
    , stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , notifyEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CMVNotificator::~CMVNotificator() {
    if (worker_.joinable()) worker_.detach(); // left to itself, as Stop's time-out leaves it
    if (stopEvent_ >= 0) ::close(stopEvent_);
    if (notifyEvent_ >= 0) ::close(notifyEvent_);
}

void CMVNotificator::SetTarget(std::function<void()> post) {
    std::lock_guard guard(lock_);
    post_ = std::move(post);
}

bool CMVNotificator::IsRunning() const {
    std::lock_guard guard(lock_);
    return worker_.joinable();
}

std::uint32_t CMVNotificator::Start() {
    std::lock_guard guard(lock_);
    if (worker_.joinable()) return 0;
    if (stopEvent_ < 0 || notifyEvent_ < 0) return ResultCode::ThreadFailed;
    // Stop leaves its event signalled. Without this drain a new worker would return from
    // ThreadProc at its first poll.
    Drain(stopEvent_);
    Drain(notifyEvent_);
    if (const std::uint32_t result = Open(); result != 0) return result;
    if (const std::uint32_t result = RegisterNotifyEvent(notifyEvent_); result != 0) {
        Close();
        return result;
    }
    try {
        std::promise<void> done;
        finished_ = done.get_future();
        worker_ = std::thread([this, done = std::move(done)]() mutable {
            pthread_setname_np(pthread_self(), "notificator");
            ThreadProc();
            // Set as the thread's last step, so Stop can wait on the future with a time limit,
            // which join does not offer.
            done.set_value();
        });
    } catch (const std::exception&) {
        Close();
        return ResultCode::ThreadFailed;
    }
    return 0;
}

std::uint32_t CMVNotificator::Stop() {
    std::thread worker;
    {
        std::lock_guard guard(lock_);
        // Moving the handle out makes IsRunning false at once and leaves a second Stop nothing to
        // join.
        worker = std::move(worker_);
    }
    if (!worker.joinable()) {
        Close();
        return 0;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof(one));
    // Not under the lock: the worker takes it to post.
    const bool ended =
        finished_.wait_for(std::chrono::milliseconds(kStopTimeoutMilliseconds)) == std::future_status::ready;
    if (ended)
        worker.join();
    else
        worker.detach();
    Close(); // ends the driver's registration of the event as well
    return ended ? 0 : ResultCode::ThreadFailed;
}

std::uint32_t CMVNotificator::ReadNotification(DEVICE::DriverNotification& notification) {
    std::uint8_t bytes[DEVICE::DriverNotification::kBytes] = {};
    const std::uint32_t result = Control(DEVICE::Request::GetNextNotification, {}, bytes);
    if (result != 0) return result;
    notification = *DEVICE::DriverNotification::Read(bytes);
    return 0;
}

void CMVNotificator::ThreadProc() {
    for (;;) {
        pollfd waits[2] = {{stopEvent_, POLLIN, 0}, {notifyEvent_, POLLIN, 0}};
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0) {
            if (errno != EINTR) std::this_thread::sleep_for(kWaitErrorPause);
            continue;
        }
        // Looked at before the notify event, so once a stop is seen no further post is made, even
        // when both are signalled.
        if ((waits[0].revents & POLLIN) != 0) return;
        if ((waits[1].revents & POLLIN) != 0) {
            Drain(notifyEvent_); // auto-reset: signals up to now become this one post
            std::lock_guard guard(lock_);
            // Called with the lock held: SetTarget on another thread waits for a running post, and
            // the old target is not called after it returns.
            if (post_) post_();
        }
    }
}

} // namespace MV::PANEL
