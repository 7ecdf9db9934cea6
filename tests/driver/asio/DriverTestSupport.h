#pragma once
// What the driver tests share: a private runtime folder and settings folders for the process, the simulated devices
// served in the test process (on a stepped clock) or by the service program, a client for the device's own requests,
// and a bounded wait.

#include "driver/device/DeviceConnection.h"
#include "driver/device/DeviceInterfaces.h"
#include "driver/device/DeviceServer.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace MV::ASIO::TEST {

constexpr const char* kStompelLibrary = TOLVAR_STOMPEL_DRIVER;
constexpr const char* kBrindleLibrary = TOLVAR_BRINDLE_DRIVER;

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

// Configurations of the two simulated interfaces: the first is the monitor-capable model, the second is not.
DEVICE::DeviceConfig StompelDevice(DEVICE::ClockMode clock = DEVICE::ClockMode::Stepped);
DEVICE::DeviceConfig BrindleDevice(DEVICE::ClockMode clock = DEVICE::ClockMode::Stepped);

// The device's own requests, as its tools send them.
class DeviceClient {
public:
    explicit DeviceClient(std::string_view interfaceText);
    [[nodiscard]] bool IsOpen() const { return connection_.IsOpen(); }
    [[nodiscard]] std::uint32_t Step(std::uint32_t switches = 1);
    [[nodiscard]] std::uint32_t Simulate(DEVICE::DeviceEvent::Kind kind, std::uint32_t value = 0);
    [[nodiscard]] std::optional<DEVICE::DeviceStatistics> Statistics();

private:
    DEVICE::DeviceConnection connection_;
};

// The service program as a process of its own; killed (SIGKILL) or ended (SIGTERM) by the test.
class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> arguments = {});
    ~ServiceProcess();
    [[nodiscard]] bool IsReady() const { return ready_; }
    void Kill();
    void End();

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Runs a program to its end with a bound; its exit code (or -1) and what it printed.
struct ProgramResult {
    int exitCode = -1;
    std::string output;
};
ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::seconds bound);

// Sets an environment variable for the programs a test runs; the old value (or none) comes back at the end.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        Set(value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void Set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

} // namespace MV::ASIO::TEST
