#pragma once
// The driver object a host makes through the class factory: the audio-driver interface for the build's audio
// interface, on top of the device's control requests. It opens the device, reports channels, rates, buffer size
// and latencies, offers one clock source, switches the input monitor of the model that has one and starts the
// control-panel program. Between start and stop one time-critical thread turns the device's buffer switches into
// the host's buffer-switch callbacks and its notifications into the host's reset, buffer-size and rate messages.
//
// Threads: host threads call the interface; the streaming thread runs beside them. The device lock (recursive)
// serialises every request on the streaming connection and every change of the status copy; the position lock
// guards the sample position and time handed to the host. No code holds both, and neither is held across a host
// callback.

#include "driver/asio/AsioChannelTable.h"
#include "driver/asio/AsioInterface.h"
#include "driver/asio/ComServer.h"
#include "driver/device/DeviceConnection.h"
#include "driver/device/DeviceProtocol.h"
#include "driver/device/SharedMemory.h"

#include "gp/threads/Thread.h"

#include <atomic>
#include <mutex>
#include <string>

namespace MV::ASIO {

constexpr const char* kNoDeviceMessage = "No sound device is connected to the PC.";
// The largest buffer the host may ask for, in samples per channel and half.
constexpr std::int32_t kMaxBufferSize = 8192;

class AsioUsb final : public IASIO, public COM::CUnknown, public GP::Thread {
public:
    explicit AsioUsb(COM::IUnknown* outer);
    ~AsioUsb() override;

    // IUnknown, forwarded to the outer unknown.
    COM::Result QueryInterface(const COM::Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    COM::Result NonDelegatingQueryInterface(const COM::Guid& iid, void** object) override;

    ASIOBool init(void* systemHandle) override;
    void getDriverName(char* name) override;
    std::int32_t getDriverVersion() override;
    void getErrorMessage(char* text) override;
    ASIOError start() override;
    ASIOError stop() override;
    ASIOError getChannels(std::int32_t* inputs, std::int32_t* outputs) override;
    ASIOError getLatencies(std::int32_t* input, std::int32_t* output) override;
    ASIOError getBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                            std::int32_t* granularity) override;
    ASIOError canSampleRate(ASIOSampleRate rate) override;
    ASIOError getSampleRate(ASIOSampleRate* rate) override;
    ASIOError setSampleRate(ASIOSampleRate rate) override;
    ASIOError getClockSources(ASIOClockSource* clocks, std::int32_t* count) override;
    ASIOError setClockSource(std::int32_t reference) override;
    ASIOError getSamplePosition(ASIOSamples* position, ASIOTimeStamp* stamp) override;
    ASIOError getChannelInfo(ASIOChannelInfo* info) override;
    ASIOError createBuffers(ASIOBufferInfo* infos, std::int32_t count, std::int32_t bufferSize,
                            ASIOCallbacks* callbacks) override;
    ASIOError disposeBuffers() override;
    ASIOError controlPanel() override;
    ASIOError future(std::int32_t selector, void* parameter) override;
    ASIOError outputReady() override;

    // The streaming thread's body.
    void Run() override;

private:
    [[nodiscard]] bool OpenDevice();
    void CloseStreaming();
    [[nodiscard]] bool ReadChannels();
    // Reads the status into the copy; false (the copy unchanged) when the device does not answer.
    bool RefreshStatus();
    void OpenVendorInterface();
    [[nodiscard]] bool GetInputMonitor(std::uint8_t& state);
    [[nodiscard]] bool SetInputMonitor(std::uint8_t state);
    [[nodiscard]] ASIOError SwitchInputMonitor(const ASIOInputMonitor& request);
    [[nodiscard]] bool HasChannels() const { return inputs_.Count() != 0 || outputs_.Count() != 0; }
    [[nodiscard]] std::uint32_t SendLocked(DEVICE::Request code, std::span<const std::uint8_t> input = {},
                                           std::span<std::uint8_t> output = {}, std::size_t* outLength = nullptr,
                                           std::span<const int> fds = {});
    void AskHostAboutCapabilities();
    void OnBufferSwitch(std::int32_t half);
    void DrainNotifications();
    void RequestReset();
    [[nodiscard]] DEVICE::SharedSwitchPage* Page() const {
        return static_cast<DEVICE::SharedSwitchPage*>(switchPage_.data());
    }

    ASIOCallbacks* callbacks_ = nullptr;
    std::recursive_mutex deviceLock_;
    std::mutex positionLock_;
    ASIOTime timeInfo_{};
    DEVICE::DeviceStatus status_{};
    std::int32_t deviceBufferSize_ = 0;
    double sampleRate_ = 0;
    std::int32_t bufferSizeInUse_ = 0;
    bool initialised_ = false;
    bool running_ = false;
    bool buffersCreated_ = false;
    bool hostSupportsReset_ = false;
    bool hostSupportsBufferSizeChange_ = false;
    bool hostSupportsTimeInfo_ = false;
    std::uint64_t lastSwitchTime_ = 0; // nanoseconds of the monotonic clock
    std::uint64_t samplePosition_ = 0;
    DEVICE::DeviceConnection streaming_;
    DEVICE::SharedMemory switchPage_;
    int switchEvent_ = -1;
    int notificationEvent_ = -1;
    AsioChannelTable inputs_;
    AsioChannelTable outputs_;
    DEVICE::DeviceConnection vendor_;
    std::int32_t monitoredInput_ = -1;
    std::int32_t monitoredOutput_ = -1;
    std::uint16_t productId_ = 0;
    std::atomic<bool> stopFlag_{false};
    std::string errorText_;
};

// The factory table's create function: starts the driver's libraries for the first object; null when they do not
// start.
COM::INonDelegatingUnknown* CreateAsioUsb(COM::IUnknown* outer, COM::Result* result);

} // namespace MV::ASIO
