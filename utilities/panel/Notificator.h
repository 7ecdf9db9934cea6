#pragma once
// Turns the driver's notification event into a call on the panel's UI side. It has a device connection of its own,
// registers an event with the driver there, and a worker thread waits on that event and on its stop event; each
// wake-up posts the target once. The worker reads nothing: several signals may become one post, so the receiver
// drains the queue with ReadNotification on its own thread.

#include "utilities/panel/DeviceInterface.h"

#include <functional>
#include <future>
#include <thread>

namespace MV::PANEL {

class CMVNotificator final : public CMvStaticDrvIntf {
public:
    // How long Stop waits for the worker before leaving it to itself.
    static constexpr int kStopTimeoutMilliseconds = 10000;

    explicit CMVNotificator(std::string_view interfaceText);
    // Does not stop a running worker; its owner stops it first.
    ~CMVNotificator() override;

    // Any thread may be the one the post runs on: the target must be safe to call from the worker (a post to the
    // UI thread's queue). An empty target posts nothing.
    void SetTarget(std::function<void()> post);
    // Opens the own connection and registers the event, then starts the worker; 0 when it already runs.
    [[nodiscard]] std::uint32_t Start();
    // Ends the worker and closes the own connection; 0 also when nothing ran, ThreadFailed after the time-out.
    [[nodiscard]] std::uint32_t Stop();
    [[nodiscard]] bool IsRunning() const;
    // The next queued notification; fails when none is queued or the connection is closed.
    [[nodiscard]] std::uint32_t ReadNotification(DEVICE::DriverNotification& notification);

private:
    void ThreadProc();

    std::function<void()> post_;
    std::thread worker_;
    std::future<void> finished_;
    int stopEvent_ = -1;   // signalled by Stop; stays signalled until the next Start
    int notifyEvent_ = -1; // signalled by the driver when it has queued a notification
};

} // namespace MV::PANEL
