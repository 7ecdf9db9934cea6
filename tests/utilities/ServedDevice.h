#pragma once
// One simulated interface served in the test process on a stepped clock, with a connection of the test's own for the
// device's tools: what the hardware does by itself, and a stream a driver would run.

#include "driver/device/DeviceConnection.h"
#include "driver/device/DeviceServer.h"
#include "driver/device/SharedMemory.h"

#include "tests/support/PrivateRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace MV::TEST {

// Waits for the condition, at most the bound; true when it came.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ServedDevice {
public:
    explicit ServedDevice(std::string_view interfaceText, std::function<void(DEVICE::DeviceConfig&)> adjust = {}) {
        (void)UsePrivateRuntime();
        DEVICE::DeviceConfig config;
        config.interfaceText = std::string(interfaceText);
        config.clock = DEVICE::ClockMode::Stepped;
        if (adjust) adjust(config);
        started_ = server_.Start({config});
        if (started_) started_ = tools_.Open(interfaceText);
    }
    ~ServedDevice() { Stop(); }

    [[nodiscard]] bool IsStarted() const { return started_; }
    [[nodiscard]] DEVICE::SimulatedDevice& Device() { return server_.Device(0); }
    // The service goes away: every connection sees it hang up.
    void Stop() {
        tools_.Close();
        if (started_) server_.Stop();
        started_ = false;
        if (event_ >= 0) ::close(event_);
        event_ = -1;
    }

    std::uint32_t Simulate(DEVICE::DeviceEvent::Kind kind, std::uint32_t value = 0) {
        std::uint8_t bytes[DEVICE::DeviceEvent::kBytes];
        DEVICE::DeviceEvent{kind, value}.Write(bytes);
        return tools_.Send(DEVICE::Request::SimulateEvent, bytes);
    }
    // A stream of the given size on the test's connection, as a driver would start it; no channels.
    void StartStream(std::uint32_t samples) {
        ASSERT_TRUE(page_.Create(DEVICE::SharedSwitchPage::kBytes, "page"));
        event_ = ::eventfd(0, EFD_CLOEXEC);
        std::uint8_t registration[DEVICE::BufferSwitchRegistration::kBytes];
        DEVICE::BufferSwitchRegistration{1, 2, samples}.Write(registration);
        const int fds[] = {page_.fd(), event_};
        ASSERT_EQ(tools_.Send(DEVICE::Request::RegisterBufferSwitch, registration, fds), 0u);
        std::atomic_ref<std::uint32_t>(static_cast<DEVICE::SharedSwitchPage*>(page_.data())->switchCounter).store(1);
        ASSERT_EQ(tools_.Send(DEVICE::Request::StartStreaming), 0u);
    }
    // Switches of the stepped clock, each served by the driver in time.
    void Step(std::uint32_t switches) {
        auto counter =
            std::atomic_ref<std::uint32_t>(static_cast<DEVICE::SharedSwitchPage*>(page_.data())->switchCounter);
        for (std::uint32_t i = 0; i < switches; ++i) {
            std::uint8_t one[4];
            DEVICE::PutU32(one, 0, 1);
            ASSERT_EQ(tools_.Send(DEVICE::Request::StepClock, one), 0u);
            counter.fetch_add(1);
        }
    }

private:
    DEVICE::DeviceServer server_;
    DEVICE::DeviceConnection tools_;
    DEVICE::SharedMemory page_;
    int event_ = -1;
    bool started_ = false;
};

} // namespace MV::TEST
