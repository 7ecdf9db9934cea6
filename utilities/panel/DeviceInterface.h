#pragma once
// The control panel's device layer: one connection to the interface behind a lock, and one operation per request.
// The panel counts as connected exactly while its device is open. Every operation returns 0 or a code: the device's
// own result, or one of the codes below.

#include "driver/device/DeviceConnection.h"
#include "driver/device/DeviceProtocol.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace MV::PANEL {

namespace ResultCode {
constexpr std::uint32_t NotOpen = 0xE0000013;
constexpr std::uint32_t WrongInterfaceVersion = 0xE0000014; // the interface's major version is not 1
constexpr std::uint32_t ThreadFailed = 0xE0000001;          // the notification thread did not start or stop
} // namespace ResultCode

// The only interface major version this panel speaks.
constexpr std::uint8_t kInterfaceMajorVersion = 1;

class CMvStaticDrvIntf {
public:
    explicit CMvStaticDrvIntf(std::string_view interfaceText);
    virtual ~CMvStaticDrvIntf();
    CMvStaticDrvIntf(const CMvStaticDrvIntf&) = delete;
    CMvStaticDrvIntf& operator=(const CMvStaticDrvIntf&) = delete;

    // 0 when already open. Otherwise connects and asks the driver's versions: a failed question or an interface
    // major version other than 1 closes the device again.
    [[nodiscard]] std::uint32_t Open();
    void Close();
    [[nodiscard]] bool IsOpen() const;

    // The common form of every request: NotOpen without a device, else the device's result. A reply that does not
    // fit its record fails with the device layer's MalformedReply.
    [[nodiscard]] std::uint32_t Control(DEVICE::Request code, std::span<const std::uint8_t> input,
                                        std::span<std::uint8_t> output, std::span<const int> fds = {});

    [[nodiscard]] std::uint32_t GetDriverInfo(DEVICE::DriverVersionInfo& info);
    [[nodiscard]] std::uint32_t RegisterNotifyEvent(int event);
    [[nodiscard]] std::uint32_t UnregisterNotifyEvent();
    [[nodiscard]] std::uint32_t GetSampleRates(DEVICE::SampleRateList& list);
    [[nodiscard]] std::uint32_t SetSampleRate(std::uint32_t rate);
    [[nodiscard]] std::uint32_t BeginBufferChange();
    [[nodiscard]] std::uint32_t EndBufferChange();
    [[nodiscard]] std::uint32_t GetUsbBufferParams(DEVICE::StreamingParameters& parameters);
    [[nodiscard]] std::uint32_t SetUsbBufferParams(const DEVICE::StreamingParameters& parameters);
    [[nodiscard]] std::uint32_t GetAudioBufferParams(DEVICE::StreamingParameters& parameters);
    [[nodiscard]] std::uint32_t SetAudioBufferParams(const DEVICE::StreamingParameters& parameters);
    [[nodiscard]] std::uint32_t GetAudioBufferParams2(DEVICE::StreamingParameters& parameters);
    [[nodiscard]] std::uint32_t SetAudioBufferParams2(const DEVICE::StreamingParameters& parameters);
    [[nodiscard]] std::uint32_t GetFirmwareInfo(DEVICE::FirmwareInfo& info);

protected:
    // Recursive: Open asks the driver's versions through Control.
    mutable std::recursive_mutex lock_;

private:
    template <class Record>
    std::uint32_t Query(DEVICE::Request code, Record& record);
    template <class Record>
    std::uint32_t Submit(DEVICE::Request code, const Record& record);

    std::string interface_;
    DEVICE::DeviceConnection connection_;
};

} // namespace MV::PANEL
