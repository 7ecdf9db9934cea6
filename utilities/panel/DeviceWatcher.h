#pragma once
// Tells the panel when its interface arrives or is removed, as the system tells a program of device-interface
// arrival and removal. A thread of its own keeps a connection to the device service with a presence event registered
// there; a service that goes away counts as a removal, and one that comes back (tried twice a second) as an arrival
// when its interface is present. Only changes are reported, from the watcher's thread.

#include "driver/device/DeviceConnection.h"

#include <functional>
#include <string>
#include <thread>

namespace MV::PANEL {

class DeviceWatcher {
public:
    static constexpr int kRetryMilliseconds = 500;

    // present: the interface is there now. Called on the watcher's thread; must only post.
    using Listener = std::function<void(bool present)>;

    DeviceWatcher() = default;
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;
    ~DeviceWatcher();

    // Starts watching with the presence as it is now taken as known (no report for it); false when no thread starts.
    [[nodiscard]] bool Start(std::string_view interfaceText, bool presentNow, Listener listener);
    void Stop();

private:
    void Run();
    // Connects and registers the presence event; the interface's presence, or false when the service is not there.
    bool Attach();
    [[nodiscard]] bool AskPresent();

    std::string interface_;
    Listener listener_;
    DEVICE::DeviceConnection connection_;
    std::thread thread_;
    int stop_ = -1;
    int presence_ = -1;
    bool present_ = false;
};

} // namespace MV::PANEL
